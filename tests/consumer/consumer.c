/* SPDX-License-Identifier: MIT */
/* A program built against an installed voziroruz the way a daemon or a test harness is: every
   installed header by its <voziroruz/...> path, and a handle of the entry point's type. */
#include <voziroruz/framework/abi_layout.h>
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

int main(void)
{
    SlHandlerFn handler = NULL;
    /* The two sides of ?: agree only when the entry point has the handle's type; sizeof evaluates
       nothing, so nothing is linked. */
    (void)sizeof(handler != NULL ? handler : sl_dyndns_handler);
    printf("ObjList %u, ParamList %u, SlData %u, SlToCall %u, SlId %u bytes\n", (unsigned)sizeof(ObjList),
           (unsigned)sizeof(ParamList), (unsigned)sizeof(SlData), (unsigned)sizeof(SlToCall), (unsigned)sizeof(SlId));
    return handler == NULL ? 0 : 1;
}
