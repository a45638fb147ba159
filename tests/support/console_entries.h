// SPDX-License-Identifier: MIT
// Console output read back by the console frame's own definition (framework/console_frame.h): the
// entries it holds, each with its family, its time and its line.
#ifndef VOZIRORUZ_TESTS_CONSOLE_ENTRIES_H
#define VOZIRORUZ_TESTS_CONSOLE_ENTRIES_H

#include <string>
#include <vector>

namespace testsupport {

struct ConsoleEntry {
    std::string colour, time, word;
    std::string line; // the text behind the opening, up to its reset
    bool reset;       // the reset follows it
};

// Whether time is a whole time as the frame writes it (SL_CONSOLE_TIME_FORMAT).
bool isConsoleTime(const std::string &time);

// The entries of text in order: each opens with a family's colour, a time in angle brackets that
// the frame's format reads whole, and the family's word, as the frame writes them.
std::vector<ConsoleEntry> consoleEntries(const std::string &text);

} // namespace testsupport

#endif
