/* SPDX-License-Identifier: MIT */
/* A program built against an installed voziroruz the way a daemon or a test harness is: every
   installed header by its <voziroruz/...> path, a walk of the model table (parameters with their
   enumerations, objects with their keys) and a handle of the entry point's type. */
#include <voziroruz/framework/abi_layout.h>
#include <voziroruz/framework/data_model.h>
#include <voziroruz/framework/export.h>
#include <voziroruz/framework/help_objlist.h>
#include <voziroruz/framework/scapi.h>
#include <voziroruz/framework/sl_callbacks.h>
#include <voziroruz/framework/sl_data.h>
#include <voziroruz/framework/sl_id.h>
#include <voziroruz/log/log_setting.h>
#include <voziroruz/sl/sl_dyndns.h>
#include <voziroruz/utils/call_state.h>
#include <voziroruz/utils/utils.h>

#include <stdio.h>

/* What a daemon keeps the entry point in once it has looked it up in the loaded library. */
typedef void (*SlHandlerFn)(SlToCall *pxCallbacks, SlData *pxSlData);

/* The model's ids are constant expressions in both languages: a daemon sizes tables by them. */
typedef char ClientVendorIds[DM_CLIENT_X_PID - DM_CLIENT_X_SERVER + 1];

int main(void)
{
    SlHandlerFn handler = NULL;
    unsigned i, served = 0, values = 0, keys = 0;
    const char *const *value;
    const DmUniqueKey *key;
    for (i = 0; i < DM_PARAM_COUNT; ++i) {
        served += (DM_PARAMS[i].flags & DM_OWN) != 0;
        for (value = DM_PARAMS[i].values; value && *value; ++value)
            ++values;
    }
    for (i = 0; i < DM_OBJECT_COUNT; ++i)
        for (key = DM_OBJECTS[i].keys; key && key->params; ++key)
            ++keys;
    switch (DM_PARAMS[0].id) {
    case DM_DYNAMIC_DNS_CLIENT_NUMBER_OF_ENTRIES:
        break;
    default:
        return 1;
    }
    printf("%u model parameters, %u served by the library, %u vendor ids of Client\n", (unsigned)DM_PARAM_COUNT, served,
           (unsigned)sizeof(ClientVendorIds));
    printf("%s within %s: %u objects with %u unique keys, %u enumeration values\n", DM_MODEL, DM_ROOT_MODEL,
           (unsigned)DM_OBJECT_COUNT, keys, values);
    /* The two sides of ?: agree only when the entry point has the handle's type; sizeof evaluates
       nothing, so nothing is linked. */
    (void)sizeof(handler != NULL ? handler : sl_dyndns_handler);
    printf("ObjList %u, ParamList %u, SlData %u, SlToCall %u, SlId %u bytes\n", (unsigned)sizeof(ObjList),
           (unsigned)sizeof(ParamList), (unsigned)sizeof(SlData), (unsigned)sizeof(SlToCall), (unsigned)sizeof(SlId));
    return handler == NULL ? 0 : 1;
}
