// Console sink of the log families: colour, local time, family word, then the message.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>

#include "log/log.h"

extern "C" {
uint16_t unvoziroruzLogLevel = 5;
uint16_t unvoziroruzLogType = 1;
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
    if (localtime_r(&seconds, &local))
        strftime(sTime, sizeof sTime, "%d-%m-%Y %T", &local);

    snprintf(sPrefix, sizeof sPrefix, "%s<%s> [%s] ", pcColour, sTime, pcWord);

    va_list args;
    va_start(args, pcFormat);
    printf("%s", sPrefix);
    vprintf(pcFormat, args);
    printf(SL_LOG_COLOUR_RESET);
    va_end(args);
    fflush(stdout);
}
