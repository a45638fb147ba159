// SPDX-License-Identifier: MIT
// What the daemon stores, by the table's rows: only what a configuration may write, and only values
// of the parameter's type. What the library checks itself (booleans, the supported lists, the
// references) is left to it, so that its refusals show.
#ifndef VOZIRORUZ_SERVD_STORE_RULES_H
#define VOZIRORUZ_SERVD_STORE_RULES_H

#include <string>

#include "framework/data_model.h"

namespace servd {

// The type as TR-181 writes it: "boolean", "string(256)", "unsignedInt[0:65535]".
std::string typeName(const DmParam &row);
// Who writes a parameter, in words: "configuration, library".
std::string writersOf(const DmParam &row);

// "" when value is one of the parameter's type, else what it takes instead ("takes an unsignedInt,
// not \"abc\""). An empty string is a string of any size; an unsignedInt needs digits.
std::string typeProblem(const DmParam &row, const std::string &value);
// "" when a configuration may set the parameter, else why not ("is read-only: the library writes it").
std::string accessProblem(const DmParam &row);
// "" when a configuration may delete an object of the kind, else why not.
std::string deleteProblem(uint16_t oid);

} // namespace servd

#endif
