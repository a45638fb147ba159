// SPDX-License-Identifier: MIT
// JSON as the host writes it for scripts (get --json, show --json, schema --json) and as the
// printed documents of docs/ write it: one encoder for every string, and the byte rule of the
// model file for what JSON cannot carry.
#ifndef VOZIRORUZ_SERVD_JSON_TEXT_H
#define VOZIRORUZ_SERVD_JSON_TEXT_H

#include <string>
#include <utility>
#include <vector>

namespace servd {

// A JSON string with its quotes. UTF-8 passes as it is; " and \ are escaped, every control
// character (C0, DEL, and C1 as code points U+0080 to U+009F) is \u00XX, and a byte that is no
// part of UTF-8 is written as the model file writes a byte, \xHH, inside the string (so the string
// holds a backslash, "x" and two hex digits there).
std::string jsonString(const std::string &text);

// A JSON object of members (name, value already JSON), in the order given, one member a line after
// the indent and two blanks; the closing brace at the indent. {} when there are none.
std::string jsonObject(const std::vector<std::pair<std::string, std::string>> &members, const std::string &indent = "");
// A JSON array of items (each already JSON) on one line: ["a", "b"].
std::string jsonArray(const std::vector<std::string> &items);

} // namespace servd

#endif
