// SPDX-License-Identifier: MIT
// The colours of the library's console lines reach a terminal only. The library writes its lines
// with printf to the daemon's standard output, frame and colours as they are; where that output is
// no terminal (a file, a pipe) or NO_COLOR asks for none, the daemon's standard output stream
// leaves out every colour sequence on its way to the descriptor. The programs the library starts
// write to the descriptor itself: they see what the daemon sees and choose for themselves.
#ifndef VOZIRORUZ_SERVD_CONSOLE_COLOUR_H
#define VOZIRORUZ_SERVD_CONSOLE_COLOUR_H

#include <stddef.h>

#include <string>

#include "commands/option_table.h"

namespace servd {

// Whether the daemon's output keeps its colours: auto looks at standard output and NO_COLOR.
bool keepsColours(Colours colours);

// From here on, standard output (the stdio stream every printf of the process writes to, the
// library's included) writes its bytes to descriptor 1 without colour sequences. Whatever descriptor
// 1 stands for at the time of a write gets them, so a held block (OutputBlock) holds them filtered.
// False when the stream cannot be made; standard output stays as it was.
bool leaveOutColours();

// The filter itself, for the stream and its tests: bytes go in as they come (a sequence may be
// split between two writes), and what is no colour sequence comes out. It has nothing to destroy:
// the stream stays in use until the process has flushed it at its very end.
class ColourFilter {
public:
    std::string pass(const char *data, size_t size);
    // What is held of a sequence begun but never ended, as it came.
    std::string rest();

private:
    void hold(char c);

    // ESC, "[" and parameter bytes so far; a longer sequence than any colour goes out as it came.
    char held_[32] = {};
    size_t size_ = 0;
};

} // namespace servd

#endif
