// SPDX-License-Identifier: MIT
// What a clean-up leaves a Client whose server or interface went away, as tables of write-backs
// into the request (writerows::writeTable).
#ifndef VOZIRORUZ_UTILS_CLEAN_UPS_H
#define VOZIRORUZ_UTILS_CLEAN_UPS_H

#include "utils/model_ids.h"
#include "utils/write_rows.h"

namespace cleanups {

// A Server deleted under it: no server, either way it is named.
inline constexpr writerows::Row kServerGone[] = {
    {"X_QUORVA_COM_Server", model::kClientXServerId, "", "Status"},
    {"Server", model::kClientServerId, "", "Status"},
    {"Status", model::kClientStatusId, "Error_Misconfigured"},
};

// Its WAN interface deleted: no interface, either way it is named.
inline constexpr writerows::Row kInterfaceGone[] = {
    {"X_QUORVA_COM_Interface", model::kClientXInterfaceId, "", "Status"},
    {"Interface", model::kClientInterfaceId, "", "Status"},
    {"Status", model::kClientStatusId, "Error_Misconfigured"},
};

} // namespace cleanups

#endif
