/* SPDX-License-Identifier: MIT */
/* The log setting: level and sinks, refreshed from the daemon at the start of every call. */
#ifndef VOZIRORUZ_LOG_LOG_SETTING_H
#define VOZIRORUZ_LOG_LOG_SETTING_H

#include <stdint.h>

#include <voziroruz/framework/export.h>

#ifdef __cplusplus
extern "C" {
#endif

SL_EXPORT extern uint16_t unvoziroruzLogLevel; /* syslog scale; initially 5 */
SL_EXPORT extern uint16_t unvoziroruzLogType;  /* bit 0 system log, bit 1 console; initially 1 */

/* Inside the library, its own uses of these names are bound to its own definitions (framework/export.h). */
SL_BIND_OWN(unvoziroruzLogLevel)
SL_BIND_OWN(unvoziroruzLogType)

#ifdef __cplusplus
}
#endif

#endif
