// SPDX-License-Identifier: MIT
// The library's four log families. The level is tested before any argument is evaluated, so a
// statement held back costs one comparison. Control bytes the values bring in are shown as \xHH.
#ifndef VOZIRORUZ_LOG_LOG_H
#define VOZIRORUZ_LOG_LOG_H

#include <stdint.h>
#include <syslog.h>

#include "framework/console_frame.h"
#include "log/log_setting.h"

// Writes one coloured, time-stamped entry to standard output.
void sl_logToConsole(const char *pcColour, const char *pcWord, const char *pcFormat, ...)
    __attribute__((format(printf, 3, 4)));
// Writes one entry to the system log with the priority.
void sl_logToSyslog(int nPriority, const char *pcFormat, ...) __attribute__((format(printf, 2, 3)));

#define SL_LOG_PREFIX "voziroruz{%s, %d}:"

enum {
    SL_LOG_TO_SYSLOG = 1,
    SL_LOG_TO_CONSOLE = 2
};

// True when a statement of the given level would be written; for work done only to feed one.
#define SL_LOG_ON(threshold) (unvoziroruzLogLevel >= (threshold))

#define SL_LOG_EMIT_(threshold, colour, word, name, fmt, ...)                                                          \
    do {                                                                                                               \
        if (SL_LOG_ON(threshold)) {                                                                                    \
            if (unvoziroruzLogType & SL_LOG_TO_SYSLOG)                                                                 \
                sl_logToSyslog((threshold), SL_LOG_PREFIX fmt, (name), __LINE__, ##__VA_ARGS__);                       \
            if (unvoziroruzLogType & SL_LOG_TO_CONSOLE)                                                                \
                sl_logToConsole(colour, word, SL_LOG_PREFIX fmt, (name), __LINE__, ##__VA_ARGS__);                     \
        }                                                                                                              \
    } while (0)

#define SL_LOG_CRITICAL_AS(name, fmt, ...)                                                                             \
    SL_LOG_EMIT_(LOG_CRIT, SL_CONSOLE_CRITICAL_COLOUR, SL_CONSOLE_CRITICAL_WORD, name, fmt, ##__VA_ARGS__)
#define SL_LOG_ERROR_AS(name, fmt, ...)                                                                                \
    SL_LOG_EMIT_(LOG_ERR, SL_CONSOLE_ERROR_COLOUR, SL_CONSOLE_ERROR_WORD, name, fmt, ##__VA_ARGS__)
#define SL_LOG_INFO_AS(name, fmt, ...)                                                                                 \
    SL_LOG_EMIT_(LOG_INFO, SL_CONSOLE_INFO_COLOUR, SL_CONSOLE_INFO_WORD, name, fmt, ##__VA_ARGS__)
#define SL_LOG_DEBUG_AS(name, fmt, ...)                                                                                \
    SL_LOG_EMIT_(LOG_DEBUG, SL_CONSOLE_DEBUG_COLOUR, SL_CONSOLE_DEBUG_WORD, name, fmt, ##__VA_ARGS__)

// The prefix names a routine. The plain forms name the enclosing function; a statement that is a
// step of another routine names that one at the call with the _AS forms (a helper shared by several
// routines takes its caller's name as an argument for them).
#define SL_LOG_CRITICAL(fmt, ...) SL_LOG_CRITICAL_AS(__func__, fmt, ##__VA_ARGS__)
#define SL_LOG_ERROR(fmt, ...) SL_LOG_ERROR_AS(__func__, fmt, ##__VA_ARGS__)
#define SL_LOG_INFO(fmt, ...) SL_LOG_INFO_AS(__func__, fmt, ##__VA_ARGS__)
#define SL_LOG_DEBUG(fmt, ...) SL_LOG_DEBUG_AS(__func__, fmt, ##__VA_ARGS__)

#endif
