/* SPDX-License-Identifier: MIT */
/* The daemon's callback table, handed to the library on every call. */
#ifndef VOZIRORUZ_FRAMEWORK_SL_CALLBACKS_H
#define VOZIRORUZ_FRAMEWORK_SL_CALLBACKS_H

#include <stddef.h>
#include <stdint.h>

#include <voziroruz/framework/abi_layout.h>
#include <voziroruz/framework/help_objlist.h>

#ifdef __cplusplus
extern "C" {
#endif

/* getObjList query options */
enum {
    GET_OPT_SUBTREE = 4,     /* every object below the path with all its parameters */
    GET_OPT_BY_PARAM = 0x100 /* objects selected by a parameter name and "__st__" or a value */
};

#define GET_BY_PATH_MARK "__st__"

enum {
    GET_BLOCK_LEN = 260
};

typedef void (*SlReservedFn)(void);

typedef struct SlToCall {
    SlReservedFn reserved0;
    SlReservedFn reserved1;
    /* Hands the error list over to the daemon with the library's name; the result is not used. */
    int (*reportErrObj)(ObjList *pxErrList, const char *pcSlName);
    SlReservedFn reserved3;
    /* Log setting for the service: 0 for none, else level * 10 + type. */
    uint32_t (*getLogSetting)(uint16_t sid);
    /* Fills the empty list with the answer; 0 on success. Option 4: (list, block, path, 4, NULL).
       Option 0x100: (list, block, path, 0x100, name, "__st__" or a value, NULL). */
    int (*getObjList)(ObjList *pxList, void *pvBlock, const char *pcPath, uint32_t option, ...);
} SlToCall;

ABI_PIN32(offsetof(SlToCall, reportErrObj) == 8, "reportErrObj is word 2");
ABI_PIN32(offsetof(SlToCall, getLogSetting) == 16, "getLogSetting is word 4");
ABI_PIN32(offsetof(SlToCall, getObjList) == 20, "getObjList is word 5");

#ifdef __cplusplus
}
#endif

#endif
