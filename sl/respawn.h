// SPDX-License-Identifier: MIT
// The respawn cycle: brings the running update clients in line with the configuration.
#ifndef VOZIRORUZ_SL_RESPAWN_H
#define VOZIRORUZ_SL_RESPAWN_H

#include "framework/sl_data.h"

namespace respawn {

// Runs one cycle for the request in progress (gpxSlData and gunSid already set): 0 or a failure code.
int cycle(SlData *pxRequest);

} // namespace respawn

#endif
