// SPDX-License-Identifier: MIT
// One log line as it is emitted: formatted, with every control byte that is not the message's own
// final line end shown as \xHH, so no value can forge a line of its own or steer the terminal.
#ifndef VOZIRORUZ_LOG_LINE_H
#define VOZIRORUZ_LOG_LINE_H

#include <stdarg.h>
#include <stddef.h>

namespace logline {

// Room for the longest line the library writes (its values are bounded) with room to spare; a
// longer one is cut and ends in "...".
constexpr size_t kLineLen = 8192;

// Formats into out and returns the length of the text (always NUL-terminated in bounds).
size_t format(char (&out)[kLineLen], const char *pcFormat, va_list args) __attribute__((format(printf, 2, 0)));

} // namespace logline

#endif
