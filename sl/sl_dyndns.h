/* SPDX-License-Identifier: MIT */
/* The library's entry point, descriptor and process-wide state as the daemon sees them. */
#ifndef VOZIRORUZ_SL_SL_DYNDNS_H
#define VOZIRORUZ_SL_SL_DYNDNS_H

#include <stdint.h>

#include <voziroruz/framework/help_objlist.h>
#include <voziroruz/framework/sl_callbacks.h>
#include <voziroruz/framework/sl_data.h>
#include <voziroruz/framework/sl_id.h>
#include <voziroruz/log/log_setting.h>
#include <voziroruz/utils/call_state.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Performs the one operation the request's ops select; the outcome goes into pxSlData->result. */
SL_EXPORT void sl_dyndns_handler(SlToCall *pxCallbacks, SlData *pxSlData);

SL_EXPORT extern const SlId _sl_id;
SL_EXPORT extern const char *supported[4];
SL_EXPORT extern const uint32_t notify[4];
SL_EXPORT extern const char *depends[];

/* Inside the library, its own uses of these names are bound to its own definitions (framework/export.h). */
SL_BIND_OWN(sl_dyndns_handler)
SL_BIND_OWN(_sl_id)
SL_BIND_OWN(supported)
SL_BIND_OWN(notify)
SL_BIND_OWN(depends)

#ifdef __cplusplus
}
#endif

#endif
