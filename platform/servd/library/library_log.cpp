// SPDX-License-Identifier: MIT
// servd-host's syslog(): the seam through which the library's system-log lines pass.
#include "library_log.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <syslog.h>

#include "framework/console_frame.h"

namespace servd {
namespace {

constexpr uint16_t kToSyslog = 1;
constexpr uint16_t kToConsole = 2;

struct Capture {
    LogView wanted;
    std::vector<LoggedLine> kept;
};

Capture *gCapture = nullptr;

// Lets the line through to the machine's system log.
void forward(int priority, const char *format, ...) __attribute__((format(printf, 2, 3)));
void forward(int priority, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsyslog(priority, format, args);
    va_end(args);
}

// The library is always given at least its error level and the system log.
bool libraryWritesConsole(const LogView &wanted)
{
    return (wanted.type & kToConsole) && wanted.level >= LOG_ERR;
}

void intercept(int priority, const char *format, va_list args)
{
    if (!gCapture) {
        vsyslog(priority, format, args);
        return;
    }
    char text[16384];
    vsnprintf(text, sizeof text, format, args);
    std::string line = text;
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    const int level = priority & LOG_PRIMASK;
    const LogView &wanted = gCapture->wanted;
    if (level <= LOG_ERR)
        gCapture->kept.push_back(LoggedLine{level, line});
    if (level > wanted.level)
        return;
    if (wanted.type & kToSyslog)
        forward(priority, "%s", line.c_str());
    // Below its error level the library writes no console line of its own: the wanted ones are
    // written here, as the library's own entry, line end included.
    if ((wanted.type & kToConsole) && !libraryWritesConsole(wanted)) {
        const SlConsoleFamily family = sl_consoleFamily(level);
        char prefix[SL_CONSOLE_PREFIX_LEN];
        sl_consolePrefix(prefix, family.pcColour, family.pcWord);
        sl_consoleWrite(prefix, text, strlen(text));
    }
}

} // namespace

uint32_t settingForLibrary(const LogView &wanted)
{
    uint32_t level = wanted.level < LOG_ERR ? LOG_ERR : wanted.level;
    uint32_t type = kToSyslog | (libraryWritesConsole(wanted) ? kToConsole : 0);
    return level * 10 + type;
}

LogCapture::LogCapture(const LogView &wanted)
{
    gCapture = new Capture{wanted, {}};
}

LogCapture::~LogCapture()
{
    delete gCapture;
    gCapture = nullptr;
}

std::vector<LoggedLine> LogCapture::take()
{
    std::vector<LoggedLine> lines;
    lines.swap(gCapture->kept);
    return lines;
}

} // namespace servd

// The library calls this one: the executable's definition comes before the C library's.
extern "C" void syslog(int priority, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    servd::intercept(priority, format, args);
    va_end(args);
}
