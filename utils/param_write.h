// SPDX-License-Identifier: MIT
// The write-back of one parameter into the request in progress, for the library's own callers that
// write one path many times and keep where it stands (a walk of the request's list each time grows
// with the list).
#ifndef VOZIRORUZ_UTILS_PARAM_WRITE_H
#define VOZIRORUZ_UTILS_PARAM_WRITE_H

#include <stdint.h>

#include "utils/list_entries.h"

namespace paramwrite {

// utils_updateParamValueinDB with a hint of the path in the request's list (null: none), which it
// keeps up to date.
int update(char *pcPath, const char *pcParamName, int16_t paramId, const char *pcParamValue, uint32_t objFlags,
           listentries::PathHint *hint);

} // namespace paramwrite

#endif
