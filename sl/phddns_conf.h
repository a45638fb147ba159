// SPDX-License-Identifier: MIT
// The configuration file of phddns, rewritten before each start; it holds the account password.
#ifndef VOZIRORUZ_SL_PHDDNS_CONF_H
#define VOZIRORUZ_SL_PHDDNS_CONF_H

#include <string_view>

namespace phddns {

// True when none of the values would break out of its line of the file (no CR or LF).
bool valuesFit(std::string_view userName, std::string_view password, std::string_view ifName);

// Removes the file and puts a new one in its place, readable by its owner only: 0, or -1 after
// reporting why.
int writeConf(std::string_view userName, std::string_view password, std::string_view ifName);

} // namespace phddns

#endif
