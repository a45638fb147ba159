// SPDX-License-Identifier: MIT
// Reading a boolean text without a word to the log, for walks that pass over what does not read.
#ifndef VOZIRORUZ_UTILS_BOOL_TEXT_H
#define VOZIRORUZ_UTILS_BOOL_TEXT_H

#include <stdint.h>

namespace utils {

// As utils_getBool, without its ERROR line: 0 with *out 0 or 1, or -217 for no boolean.
int readBool(const char *value, int32_t *out);

} // namespace utils

#endif
