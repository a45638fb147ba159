/* SPDX-License-Identifier: MIT */
/* The descriptor through which the daemon learns what a service library serves. */
#ifndef VOZIRORUZ_FRAMEWORK_SL_ID_H
#define VOZIRORUZ_FRAMEWORK_SL_ID_H

#include <stddef.h>
#include <stdint.h>

#include <voziroruz/framework/abi_layout.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Describes one service library as a flat record of words: a name and three arrays, supported,
   depends and notify, each a pointer directly followed by its element count. The pinned offsets
   hold only where pointers take four bytes, so reordering or inserting a field moves everything
   behind it. */
typedef struct SlId {
    const char *name;
    uint32_t word1;
    uint32_t word2;
    const char *const *supported;
    uint32_t supportedCount;
    const char *const *depends;
    uint32_t dependsCount;
    uint32_t word7to10[4];
    const uint32_t *notify;
    uint32_t notifyCount;
    uint32_t word13;
} SlId;

ABI_PIN32(offsetof(SlId, supported) == 12, "SlId.supported is word 3");
ABI_PIN32(offsetof(SlId, depends) == 20, "SlId.depends is word 5");
ABI_PIN32(offsetof(SlId, word7to10) == 28, "SlId words 7 to 10 at 28");
ABI_PIN32(offsetof(SlId, notify) == 44, "SlId.notify is word 11");
ABI_PIN32(sizeof(SlId) == 56, "SlId is 14 words");

#ifdef __cplusplus
}
#endif

#endif
