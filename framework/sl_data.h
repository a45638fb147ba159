/* SPDX-License-Identifier: MIT */
/* The daemon's request record, its operation bits and the notification ids. */
#ifndef VOZIRORUZ_FRAMEWORK_SL_DATA_H
#define VOZIRORUZ_FRAMEWORK_SL_DATA_H

#include <stddef.h>
#include <stdint.h>

#include <voziroruz/framework/abi_layout.h>
#include <voziroruz/framework/help_objlist.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    SL_OP_GET = 0x1,
    SL_OP_MODIFY = 0x2,
    SL_OP_INIT = 0x4,
    SL_OP_UNINIT = 0x8,
    SL_OP_NOTIFY = 0x10,
    SL_OP_LOGLEVEL = 0x800
};

enum {
    NOTIFY_WAN_DEL = 58,
    NOTIFY_WAN_UP = 73,
    NOTIFY_WAN_DOWN = 74,
    NOTIFY_STATUS_UPDATE = 138
};

/* Built and owned by the daemon, lent for one call. The library touches nothing past result. */
typedef struct SlData {
    uint16_t sid;
    uint8_t reserved0[2];
    uint32_t ops;
    uint32_t reserved1;
    ObjList *objList; /* request list; write-backs go here; the error list after a failed modify */
    uint32_t reserved2;
    uint32_t notifyId;
    uint32_t reserved3;
    ParamList *notifyData; /* name/value pairs of a notification */
    int32_t result;
} SlData;

ABI_PIN32(offsetof(SlData, ops) == 4, "SlData.ops at 4");
ABI_PIN32(offsetof(SlData, objList) == 12, "SlData.objList at 12");
ABI_PIN32(offsetof(SlData, notifyId) == 20, "SlData.notifyId at 20");
ABI_PIN32(offsetof(SlData, notifyData) == 28, "SlData.notifyData at 28");
ABI_PIN32(offsetof(SlData, result) == 32, "SlData.result at 32");

#ifdef __cplusplus
}
#endif

#endif
