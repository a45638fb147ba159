/* SPDX-License-Identifier: MIT */
/* The state of the call in progress, shared by every routine of the library and seen by the daemon.
   One thread, calls never overlap: the words are plain and unlocked. */
#ifndef VOZIRORUZ_UTILS_CALL_STATE_H
#define VOZIRORUZ_UTILS_CALL_STATE_H

#include <stdint.h>

#include <voziroruz/framework/export.h>
#include <voziroruz/framework/help_objlist.h>
#include <voziroruz/framework/sl_callbacks.h>
#include <voziroruz/framework/sl_data.h>

#ifdef __cplusplus
extern "C" {
#endif

SL_EXPORT extern SlToCall *pxSlToCall; /* callbacks of the call in progress */
SL_EXPORT extern SlData *gpxSlData;    /* request of the init, modify or notify in progress */
SL_EXPORT extern uint32_t gunSid;      /* sid of the last init, modify, notify or uninit */
SL_EXPORT extern ObjList *gpxErrObj;   /* per-parameter errors of the modify in progress */

/* Inside the library, its own uses of these names are bound to its own definitions (framework/export.h). */
SL_BIND_OWN(pxSlToCall)
SL_BIND_OWN(gpxSlData)
SL_BIND_OWN(gunSid)
SL_BIND_OWN(gpxErrObj)

#ifdef __cplusplus
}
#endif

#endif
