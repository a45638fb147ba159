// SPDX-License-Identifier: MIT
// A clock the tests hold still: while a FixedClock lives, gettimeofday() answers its second and the
// local zone is its zone; before and after, the real clock and the program's own zone.
#ifndef VOZIRORUZ_TESTS_FIXED_CLOCK_H
#define VOZIRORUZ_TESTS_FIXED_CLOCK_H

#include <time.h>

#include <string>

namespace testsupport {

class FixedClock {
public:
    explicit FixedClock(time_t seconds = 0, const char *zone = "UTC0");
    ~FixedClock();
    FixedClock(const FixedClock &) = delete;
    FixedClock &operator=(const FixedClock &) = delete;

    // Another zone for the same second (a TZ value such as "EAST-3").
    void setZone(const char *zone);

private:
    bool hadZone_;
    std::string savedZone_;
};

} // namespace testsupport

#endif
