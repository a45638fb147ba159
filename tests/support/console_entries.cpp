// SPDX-License-Identifier: MIT
// Finding console entries by the frame's colours, time format and opening.
#include "console_entries.h"

#include <stdio.h>
#include <time.h>

#include "framework/console_frame.h"

namespace testsupport {
namespace {

struct Family {
    const char *colour, *word;
};

const Family kFamilies[] = {
    {SL_CONSOLE_CRITICAL_COLOUR, SL_CONSOLE_CRITICAL_WORD},
    {SL_CONSOLE_ERROR_COLOUR, SL_CONSOLE_ERROR_WORD},
    {SL_CONSOLE_INFO_COLOUR, SL_CONSOLE_INFO_WORD},
    {SL_CONSOLE_DEBUG_COLOUR, SL_CONSOLE_DEBUG_WORD},
};

std::string opening(const std::string &colour, const std::string &time, const std::string &word)
{
    char text[SL_CONSOLE_PREFIX_LEN];
    snprintf(text, sizeof text, SL_CONSOLE_OPENING_FORMAT, colour.c_str(), time.c_str(), word.c_str());
    return text;
}

// The entry that opens at at, if one does: its opening's length, else 0.
size_t openingAt(const std::string &text, size_t at, ConsoleEntry &entry)
{
    for (const Family &family : kFamilies) {
        const std::string before = opening(family.colour, "", family.word);
        const size_t timeAt = before.find("<>") + 1;
        if (text.compare(at, timeAt, before, 0, timeAt) != 0)
            continue;
        const size_t close = text.find('>', at + timeAt);
        if (close == std::string::npos)
            continue;
        const std::string time = text.substr(at + timeAt, close - at - timeAt);
        const std::string whole = opening(family.colour, time, family.word);
        if (!isConsoleTime(time) || text.compare(at, whole.size(), whole) != 0)
            continue;
        entry.colour = family.colour;
        entry.time = time;
        entry.word = family.word;
        return whole.size();
    }
    return 0;
}

} // namespace

bool isConsoleTime(const std::string &time)
{
    struct tm parsed = {};
    const char *end = strptime(time.c_str(), SL_CONSOLE_TIME_FORMAT, &parsed);
    return end && *end == '\0';
}

std::vector<ConsoleEntry> consoleEntries(const std::string &text)
{
    // The library shows every control byte of a message as \xHH, so the first escape after an
    // opening is the reset that closes its entry.
    const std::string reset = SL_CONSOLE_RESET;
    std::vector<ConsoleEntry> entries;
    for (size_t at = text.find('\033'); at != std::string::npos; at = text.find('\033', at)) {
        ConsoleEntry entry;
        const size_t length = openingAt(text, at, entry);
        if (length == 0) {
            ++at;
            continue;
        }
        const size_t end = text.find('\033', at + length);
        entry.line = text.substr(at + length, end == std::string::npos ? end : end - at - length);
        entry.reset = end != std::string::npos && text.compare(end, reset.size(), reset) == 0;
        entries.push_back(entry);
        at = entry.reset ? end + reset.size() : at + length;
    }
    return entries;
}

} // namespace testsupport
