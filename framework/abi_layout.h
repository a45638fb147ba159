/* Compile-time pins of the daemon's record layout; they only bite where pointers are 4 bytes. */
#ifndef VOZIRORUZ_FRAMEWORK_ABI_LAYOUT_H
#define VOZIRORUZ_FRAMEWORK_ABI_LAYOUT_H

#include <stddef.h>

#ifdef __cplusplus
#define ABI_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define ABI_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* Holds on a 32-bit target, vacuous on a 64-bit one (natural layout there). */
#define ABI_PIN32(cond, msg) ABI_STATIC_ASSERT(sizeof(void *) != 4 || (cond), msg)

#endif
