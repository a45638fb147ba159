/* SPDX-License-Identifier: MIT */
/* Compile-time pins of the daemon's record layout; they only bite where pointers are 4 bytes. */
#ifndef VOZIRORUZ_FRAMEWORK_ABI_LAYOUT_H
#define VOZIRORUZ_FRAMEWORK_ABI_LAYOUT_H

#include <stddef.h>

#if defined(__cplusplus) && __cplusplus >= 201103L
#define ABI_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#elif !defined(__cplusplus) && defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define ABI_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#else
/* C99 and C++98 have no static assertion: a negative array size stops the build instead. */
#define ABI_PIN_NAME_(n) voziroruz_abi_pin_##n
#define ABI_PIN_NAME(n) ABI_PIN_NAME_(n)
#define ABI_STATIC_ASSERT(cond, msg) typedef char ABI_PIN_NAME(__COUNTER__)[(cond) ? 1 : -1]
#endif

/* Holds on a 32-bit target, vacuous on a 64-bit one (natural layout there). */
#define ABI_PIN32(cond, msg) ABI_STATIC_ASSERT(sizeof(void *) != 4 || (cond), msg)

#endif
