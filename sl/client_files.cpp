// SPDX-License-Identifier: MIT
// Paths of the client programs' configuration files, fixed when the library is built.
#include "sl/client_files.h"

const char *const kNoipConfPath = VOZIRORUZ_NOIP_CONF;
const char *const kPhddnsConfPath = VOZIRORUZ_PHDDNS_CONF;
