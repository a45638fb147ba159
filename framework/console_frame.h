/* SPDX-License-Identifier: MIT */
/* A log line on the console: the family's colour, the local time in angle brackets, the family's
   word in square brackets, the line and the colour reset. The library writes its console entries
   so, and a host that shows the library's system-log lines on its own console writes them so too. */
#ifndef VOZIRORUZ_FRAMEWORK_CONSOLE_FRAME_H
#define VOZIRORUZ_FRAMEWORK_CONSOLE_FRAME_H

#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <sys/time.h>
#include <syslog.h>
#include <time.h>

/* The four families' colours and words. */
#define SL_CONSOLE_CRITICAL_COLOUR "\033[31m"
#define SL_CONSOLE_CRITICAL_WORD "CRITICAL"
#define SL_CONSOLE_ERROR_COLOUR "\033[38;5;214m"
#define SL_CONSOLE_ERROR_WORD "ERROR"
#define SL_CONSOLE_INFO_COLOUR "\033[0m"
#define SL_CONSOLE_INFO_WORD "INFO"
#define SL_CONSOLE_DEBUG_COLOUR "\033[0m"
#define SL_CONSOLE_DEBUG_WORD "DEBUG"
/* Ends every entry, behind the line's own line end. */
#define SL_CONSOLE_RESET "\033[0m"
/* The local time of an entry, as strftime writes it, and the opening it stands in: the colour, the
   time and the word. */
#define SL_CONSOLE_TIME_FORMAT "%d-%m-%Y %T"
#define SL_CONSOLE_OPENING_FORMAT "%s<%s> [%s] "

typedef struct {
    const char *pcColour;
    const char *pcWord;
} SlConsoleFamily;

/* The family of a system-log priority (without facility): the one of the highest threshold (2, 3,
   6, 7) the priority reaches; CRITICAL below 2. */
static inline SlConsoleFamily sl_consoleFamily(int nPriority)
{
    SlConsoleFamily family = {SL_CONSOLE_DEBUG_COLOUR, SL_CONSOLE_DEBUG_WORD};
    if (nPriority <= LOG_CRIT) {
        family.pcColour = SL_CONSOLE_CRITICAL_COLOUR;
        family.pcWord = SL_CONSOLE_CRITICAL_WORD;
    } else if (nPriority <= LOG_NOTICE) {
        family.pcColour = SL_CONSOLE_ERROR_COLOUR;
        family.pcWord = SL_CONSOLE_ERROR_WORD;
    } else if (nPriority <= LOG_INFO) {
        family.pcColour = SL_CONSOLE_INFO_COLOUR;
        family.pcWord = SL_CONSOLE_INFO_WORD;
    }
    return family;
}

enum {
    SL_CONSOLE_PREFIX_LEN = 256
};

/* The opening of an entry, into pcPrefix (SL_CONSOLE_PREFIX_LEN bytes): the colour, the local time
   of now in angle brackets (empty when it does not convert), a blank, the word as "[word]" and a
   blank. */
static inline void sl_consolePrefix(char *pcPrefix, const char *pcColour, const char *pcWord)
{
    char sTime[50];
    struct timeval now;
    struct tm local;
    time_t seconds;
    memset(pcPrefix, 0, SL_CONSOLE_PREFIX_LEN);
    memset(sTime, 0, sizeof sTime);

    gettimeofday(&now, NULL);
    seconds = now.tv_sec;
    /* localtime_r, unlike localtime, need not read TZ: a zone changed meanwhile is taken here. */
    tzset();
    if (localtime_r(&seconds, &local))
        strftime(sTime, sizeof sTime, SL_CONSOLE_TIME_FORMAT, &local);
    snprintf(pcPrefix, SL_CONSOLE_PREFIX_LEN, SL_CONSOLE_OPENING_FORMAT, pcColour, sTime, pcWord);
}

/* Writes one entry to standard output and flushes it: the opening, the len bytes of the line as
   they are (its own line end included) and the reset. */
static inline void sl_consoleWrite(const char *pcPrefix, const char *pcLine, size_t len)
{
    printf("%s", pcPrefix);
    fwrite(pcLine, 1, len, stdout);
    printf(SL_CONSOLE_RESET);
    fflush(stdout);
}

#endif
