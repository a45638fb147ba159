/* SPDX-License-Identifier: MIT */
/* Test-only controls of the libkivhelper stand-in: fault injection and allocation accounting. */
#ifndef VOZIRORUZ_PLATFORM_KIVHELPER_TESTING_H
#define VOZIRORUZ_PLATFORM_KIVHELPER_TESTING_H

#ifdef __cplusplus
extern "C" {
#endif

#include <stddef.h>
#include <stdint.h>

typedef enum KivCall {
    KIV_CALL_CALLOC = 0,    /* help_calloc */
    KIV_CALL_ADD_OBJ = 1,   /* help_addObjList */
    KIV_CALL_ADD_PARAM = 2, /* help_addParamList */
    KIV_CALL_DEL_OBJ = 3    /* help_delObj; never fails */
} KivCall;

/* The arguments of one call other than the list, the entries and the texts it copies. */
typedef struct KivArgs {
    KivCall call;
    unsigned long first;  /* calloc: count; addObj: oid; addParam: reserved1; delObj: scope */
    unsigned long second; /* calloc: size; addObj: reserved; addParam: reserved2; delObj: depth */
    uint32_t flags;       /* addObj only */
    const char *file;     /* calloc only */
    int line;             /* calloc only */
} KivArgs;

/* The nth call of that kind from now on (1 = the next one) fails; 0 fails none. */
void kivhelper_failAt(KivCall call, long nth);

/* Calls of that kind since the last kivhelper_reset, failed ones included. */
long kivhelper_calls(KivCall call);

/* Blocks (list heads, objects, parameters) made and not yet freed by help_delObj. */
long kivhelper_liveBlocks(void);

/* Clears the call counts, pending faults and records; live blocks are not touched. */
void kivhelper_reset(void);

/* While on, every call's arguments are recorded (the first 4096 calls); returns the old state. */
int kivhelper_record(int on);

/* The records made since the last reset; *count is how many calls were recorded, kept or not. */
const KivArgs *kivhelper_records(long *count);

#ifdef __cplusplus
}
#endif

#endif
