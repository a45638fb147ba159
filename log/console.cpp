// SPDX-License-Identifier: MIT
// The two sinks of the log families: the system log, and the console entry in the frame the host
// shares (framework/console_frame.h).
#include <stdarg.h>

#include "log/line.h"
#include "log/log.h"

extern "C" {
uint16_t unvoziroruzLogLevel = 5;
uint16_t unvoziroruzLogType = 1;
}
SL_EXPORT_OBJECT(unvoziroruzLogLevel)
SL_EXPORT_OBJECT(unvoziroruzLogType)

void sl_logToSyslog(int nPriority, const char *pcFormat, ...)
{
    char sLine[logline::kLineLen];
    va_list args;
    va_start(args, pcFormat);
    logline::format(sLine, pcFormat, args);
    va_end(args);
    syslog(nPriority, "%s", sLine);
}

void sl_logToConsole(const char *pcColour, const char *pcWord, const char *pcFormat, ...)
{
    char sPrefix[SL_CONSOLE_PREFIX_LEN];
    sl_consolePrefix(sPrefix, pcColour, pcWord);

    char sLine[logline::kLineLen];
    va_list args;
    va_start(args, pcFormat);
    size_t len = logline::format(sLine, pcFormat, args);
    va_end(args);
    sl_consoleWrite(sPrefix, sLine, len);
}
