// SPDX-License-Identifier: MIT
// One order for everything the test doubles record: every recorded stop, start and log line takes
// the next mark, so what the log says can be checked against what was done, and in which order.
#ifndef VOZIRORUZ_TESTS_TIMELINE_H
#define VOZIRORUZ_TESTS_TIMELINE_H

namespace testsupport {

inline long gTimelineMarks = 0;

// The mark of what is being recorded now: larger than every mark before it.
inline long nextTimelineMark()
{
    return ++gTimelineMarks;
}

} // namespace testsupport

#endif
