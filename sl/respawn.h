// SPDX-License-Identifier: MIT
// The respawn cycle: brings the running update clients in line with the configuration.
#ifndef VOZIRORUZ_SL_RESPAWN_H
#define VOZIRORUZ_SL_RESPAWN_H

#include "framework/sl_data.h"
#include "log/log_names.h"

namespace respawn {

// The cycle's own name in its two files (respawn.cpp, respawn_values.cpp); everything else names
// logname::kRespawn.
constexpr const char *kLogAs = logname::kRespawn;

// Runs one cycle for the request in progress (gpxSlData and gunSid already set): 0 or a failure code.
int cycle(SlData *pxRequest);

} // namespace respawn

#endif
