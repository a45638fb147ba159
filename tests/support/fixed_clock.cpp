// SPDX-License-Identifier: MIT
// The interposed gettimeofday() behind FixedClock.
#include "fixed_clock.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <sys/time.h>

namespace testsupport {
namespace {
bool gHeld;
time_t gSeconds;
} // namespace

FixedClock::FixedClock(time_t seconds, const char *zone)
{
    const char *saved = getenv("TZ");
    hadZone_ = saved != nullptr;
    savedZone_ = saved ? saved : "";
    setZone(zone);
    gSeconds = seconds;
    gHeld = true;
}

FixedClock::~FixedClock()
{
    gHeld = false;
    if (hadZone_)
        setenv("TZ", savedZone_.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

void FixedClock::setZone(const char *zone)
{
    setenv("TZ", zone, 1);
    tzset();
}

} // namespace testsupport

// Replaces the C library's gettimeofday for the whole test program; the real one answers unless a
// FixedClock holds the time.
extern "C" int gettimeofday(struct timeval *tv, void *tz)
{
    if (testsupport::gHeld) {
        tv->tv_sec = testsupport::gSeconds;
        tv->tv_usec = 0;
        return 0;
    }
    using Real = int (*)(struct timeval *, void *);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "gettimeofday"));
    return real(tv, tz);
}
