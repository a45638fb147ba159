// SPDX-License-Identifier: MIT
// Who sent the daemon a request: a caller outside its sandbox, or a program the library started
// there, whose request is a report that the daemon's output marks as such where it comes in.
#ifndef VOZIRORUZ_SERVD_SENDER_H
#define VOZIRORUZ_SERVD_SENDER_H

#include <string>
#include <vector>

namespace servd {

// "ez-ipupdate pid 7" for the started program at the other end of the connection fd; "" for a
// caller outside the sandbox, whose process the daemon's PID namespace does not see.
std::string startedProgramOf(int fd);

// "report from ez-ipupdate pid 7: Status=Updated": what a started program reported (the values of
// a status report but its object and pid; any other request as its words, passwords masked).
// A status report: the one request that starts no program, whose output may be held (OutputBlock).
bool isStatusReport(const std::vector<std::string> &words);

std::string reportHeading(const std::string &program, const std::vector<std::string> &words);

} // namespace servd

#endif
