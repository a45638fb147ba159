// SPDX-License-Identifier: MIT
// The console entry as interface.md shows it, from the console frame's own definition
// (framework/console_frame.h) and the log's prefix (log/log.h).
#include <stdio.h>
#include <time.h>

#include <string>

#include "framework/console_frame.h"
#include "log/log.h"
#include "reference_pages.h"

namespace refpages {
namespace {

void replace(std::string &text, const std::string &mark, const std::string &with)
{
    const size_t at = text.find(mark);
    if (at != std::string::npos)
        text.replace(at, mark.size(), with);
}

} // namespace

std::string consoleFrame()
{
    char opening[SL_CONSOLE_PREFIX_LEN];
    snprintf(opening, sizeof opening, SL_CONSOLE_OPENING_FORMAT, "COLOUR", "TIME", "WORD");
    std::string prefix = SL_LOG_PREFIX;
    replace(prefix, "%s", "FUNCTION");
    replace(prefix, "%d", "LINE");
    // Christmas Eve 2026, 21:05:37: a day, a month and an hour that cannot be taken for each other.
    struct tm example = {};
    example.tm_year = 2026 - 1900;
    example.tm_mon = 11;
    example.tm_mday = 24;
    example.tm_hour = 21;
    example.tm_min = 5;
    example.tm_sec = 37;
    char time[64];
    strftime(time, sizeof time, SL_CONSOLE_TIME_FORMAT, &example);
    return "\n    " + std::string(opening) + prefix +
           "MESSAGE\\033[0m\n\nTIME is the local time as `strftime` writes it " +
           "with \"" SL_CONSOLE_TIME_FORMAT "\", such as " + time + ".\n\n";
}

} // namespace refpages
