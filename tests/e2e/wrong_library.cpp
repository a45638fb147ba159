// SPDX-License-Identifier: MIT
// Libraries the host must refuse: built once per fault (WRONG_NAME, WRONG_NOTIFY, WRONG_SUPPORTED,
// NO_DESCRIPTOR), each otherwise like a service library.
#include "framework/sl_callbacks.h"
#include "framework/sl_data.h"
#include "framework/sl_id.h"

// Exports a handler that reports success and an _sl_id descriptor naming the supported paths and
// notify numbers; a build macro changes one of these or leaves the descriptor out, so a refusal
// can be put down to that difference.
#define WRONG_EXPORT extern "C" __attribute__((visibility("default")))

WRONG_EXPORT void sl_dyndns_handler(SlToCall *callbacks, SlData *request);

#ifdef WRONG_SUPPORTED
// Just the third of four paths differs and the count stays 4, so comparing counts would not notice
// it.
#define WRONG_HOSTNAME_TABLE "Device.DynamicDNS.Hostname."
#else
#define WRONG_HOSTNAME_TABLE "Device.DynamicDNS.Client.Hostname."
#endif
#ifdef WRONG_NAME
#define WRONG_SL_NAME "sl_other"
#else
#define WRONG_SL_NAME "sl_dyndns"
#endif

#ifndef NO_DESCRIPTOR
extern "C" {
__attribute__((visibility("default"))) const char *wrong_supported[4] = {
    "Device.DynamicDNS.", "Device.DynamicDNS.Client.", WRONG_HOSTNAME_TABLE, "Device.DynamicDNS.Server."};
#ifdef WRONG_NOTIFY
// The same four numbers with the first two swapped: a comparison that ignores order would take
// them.
__attribute__((visibility("default"))) extern const uint32_t wrong_notify[4] = {74, 73, 58, 138};
#else
__attribute__((visibility("default"))) extern const uint32_t wrong_notify[4] = {73, 74, 58, 138};
#endif
// Without extern, a const object at namespace scope has internal linkage in C++ and could not be
// looked up by name.
__attribute__((visibility("default"))) extern const SlId _sl_id = {
    WRONG_SL_NAME, 22, 0, wrong_supported, 4, nullptr, 0, {0, 0, 0, 0}, wrong_notify, 4, 0};
}
#endif

WRONG_EXPORT void sl_dyndns_handler(SlToCall *callbacks, SlData *request)
{
    (void)callbacks;
    request->result = 0;
}
