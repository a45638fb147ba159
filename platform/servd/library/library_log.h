// SPDX-License-Identifier: MIT
// The library's system-log lines, taken at link time: servd-host is the executable the library is
// loaded into, so its own syslog() is the one the library calls. While a call runs, its ERROR and
// CRITICAL lines are kept for the answer, and only what the user's log setting asks for goes on to
// the system log. The library is given a level and sinks that let those lines through whatever
// the user asked for.
#ifndef VOZIRORUZ_SERVD_LIBRARY_LOG_H
#define VOZIRORUZ_SERVD_LIBRARY_LOG_H

#include <stdint.h>

#include <string>
#include <vector>

namespace servd {

// A log setting split into its level and sinks (bit 0 system log, bit 1 console).
struct LogView {
    uint16_t level;
    uint16_t type;
};

struct LoggedLine {
    int priority;
    std::string text; // as the library formatted it, without the final line end
};

// The setting the library is given for a call, so that its ERROR and CRITICAL lines reach the
// system log (and so this seam) at any setting the user chose.
uint32_t settingForLibrary(const LogView &wanted);

// Brackets one call of the library: lines logged meanwhile are passed on as wanted says, and those
// of ERROR and CRITICAL kept.
class LogCapture {
public:
    explicit LogCapture(const LogView &wanted);
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    std::vector<LoggedLine> take();
};

} // namespace servd

#endif
