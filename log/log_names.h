// SPDX-License-Identifier: MIT
// The names the library's lines log under where a statement does not name the function it stands
// in: the operations of the entry point, and the routines whose steps lie in helpers (or in other
// files) that log under the routine's name. Every such statement names one of these.
#ifndef VOZIRORUZ_LOG_LOG_NAMES_H
#define VOZIRORUZ_LOG_LOG_NAMES_H

namespace logname {

// The operations, as the daemon's logs know them.
constexpr const char *kInit = "sl_dyndns_init";
constexpr const char *kModify = "sl_dyndns_modify";
constexpr const char *kNotify = "sl_dyndns_notify";
constexpr const char *kGet = "sl_dyndns_get";
constexpr const char *kUninit = "sl_dyndns_uninit";

// The respawn cycle, with its steps: the client launch and the phddns file.
constexpr const char *kRespawn = "sl_dyndns_respawn_daemon";
// Request validation, with reference resolution.
constexpr const char *kValidation = "utils_validateRequest";
// The exported utilities whose steps lie in helpers of their own.
constexpr const char *kParamWrite = "utils_updateParamValueinDB";
constexpr const char *kParamRead = "utils_getParamValue";
constexpr const char *kErrorReport = "utils_updateErrForParam";
// The list-head constructor of help_objlist.
constexpr const char *kCreateObj = "HELP_CREATE_OBJ";

} // namespace logname

#endif
