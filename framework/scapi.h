/* SPDX-License-Identifier: MIT */
/* Process services of libscapi.so. */
#ifndef VOZIRORUZ_FRAMEWORK_SCAPI_H
#define VOZIRORUZ_FRAMEWORK_SCAPI_H

#ifdef __cplusplus
extern "C" {
#endif

/* Runs the line with the shell (sh -c) and waits; 0 when it exited 0, else nonzero with the wait status in *pnChildStatus. flags: 0. */
int scapi_spawn(const char *pcCmdLine, int flags, int *pnChildStatus);

/* Sends signal nSignal to every process named exactly pcName, never to the caller; result not relied on. */
int scapi_killAll(const char *pcName, int nSignal);

#ifdef __cplusplus
}
#endif

#endif
