// SPDX-License-Identifier: MIT
// The two sinks of the log families: the system log, and the console entry with colour, local
// time, family word, the message and the reset.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>

#include "log/line.h"
#include "log/log.h"

extern "C" {
uint16_t unvoziroruzLogLevel = 5;
uint16_t unvoziroruzLogType = 1;
}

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
    char sPrefix[256];
    char sTime[50];
    memset(sPrefix, 0, sizeof sPrefix);
    memset(sTime, 0, sizeof sTime);

    struct timeval now;
    gettimeofday(&now, nullptr);
    time_t seconds = now.tv_sec;
    struct tm local;
    // localtime_r, unlike localtime, need not read TZ: a zone changed meanwhile is taken here.
    tzset();
    if (localtime_r(&seconds, &local))
        strftime(sTime, sizeof sTime, "%d-%m-%Y %T", &local);

    snprintf(sPrefix, sizeof sPrefix, "%s<%s> [%s] ", pcColour, sTime, pcWord);

    char sLine[logline::kLineLen];
    va_list args;
    va_start(args, pcFormat);
    size_t len = logline::format(sLine, pcFormat, args);
    va_end(args);
    printf("%s", sPrefix);
    fwrite(sLine, 1, len, stdout);
    printf(SL_LOG_COLOUR_RESET);
    fflush(stdout);
}
