// SPDX-License-Identifier: MIT
// The descriptor and tables through which the daemon learns what this library serves.
#include "sl/sl_dyndns.h"

extern "C" {

const char *supported[4] = {
    "Device.DynamicDNS.",
    "Device.DynamicDNS.Client.",
    "Device.DynamicDNS.Client.Hostname.",
    "Device.DynamicDNS.Server.",
};

const uint32_t notify[4] = {NOTIFY_WAN_UP, NOTIFY_WAN_DOWN, NOTIFY_WAN_DEL, NOTIFY_STATUS_UPDATE};

// No entries: the library depends on no other service library.
const char *depends[0] = {};

const SlId _sl_id = {
    "sl_dyndns", 22, 0, supported, 4, depends, 0, {0, 0, 0, 0}, notify, 4, 0,
};
}
SL_EXPORT_OBJECT(supported)
SL_EXPORT_OBJECT(notify)
SL_EXPORT_OBJECT(depends)
SL_EXPORT_OBJECT(_sl_id)
