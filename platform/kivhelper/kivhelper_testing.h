/* Test-only controls of the libkivhelper stand-in: fault injection and allocation accounting. */
#ifndef VOZIRORUZ_PLATFORM_KIVHELPER_TESTING_H
#define VOZIRORUZ_PLATFORM_KIVHELPER_TESTING_H

#ifdef __cplusplus
extern "C" {
#endif

typedef enum KivCall {
    KIV_CALL_CALLOC = 0,  /* help_calloc */
    KIV_CALL_ADD_OBJ = 1, /* help_addObjList */
    KIV_CALL_ADD_PARAM = 2 /* help_addParamList */
} KivCall;

/* The nth call of that kind from now on (1 = the next one) fails; 0 fails none. */
void kivhelper_failAt(KivCall call, long nth);

/* Calls of that kind since the last kivhelper_reset, failed ones included. */
long kivhelper_calls(KivCall call);

/* Blocks (list heads, objects, parameters) made and not yet freed by help_delObj. */
long kivhelper_liveBlocks(void);

/* Clears the call counts and pending faults; live blocks are not touched. */
void kivhelper_reset(void);

#ifdef __cplusplus
}
#endif

#endif
