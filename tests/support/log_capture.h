// SPDX-License-Identifier: MIT
// Captures both log sinks of the library: the system log through an interposed syslog(), the
// console by redirecting standard output into a file.
#ifndef VOZIRORUZ_TESTS_LOG_CAPTURE_H
#define VOZIRORUZ_TESTS_LOG_CAPTURE_H

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace testsupport {

struct SyslogEntry {
    int priority;
    std::string text;
    long consoleBytesBefore; // console output already written when the entry was logged
    long mark;               // its place in the timeline shared with the scapi recorder
};

class LogCapture {
public:
    // Sets the library's level and type for the capture's lifetime; the old ones come back after.
    explicit LogCapture(uint16_t level = 7, uint16_t type = 3);
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const std::vector<SyslogEntry> &syslog() const;
    std::string console();
    // The console output that reached the file without standard output being flushed first: what the
    // writer flushed itself.
    std::string consoleWritten() const;
    // Every system-log text and the console output, for "was this ever logged" questions.
    std::string all();
    bool contains(const std::string &needle);
    // System-log entries whose text contains needle.
    size_t syslogCount(const std::string &needle) const;
    void clear();

private:
    uint16_t savedLevel_;
    uint16_t savedType_;
    int savedStdout_;
    FILE *file_;
};

} // namespace testsupport

#endif
