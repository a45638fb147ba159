// SPDX-License-Identifier: MIT
// The processes of a daemon's sandbox, seen from outside: those in the PID namespace of the daemon
// whose pid file is given.
#ifndef VOZIRORUZ_TESTS_E2E_SANDBOX_PROCESSES_H
#define VOZIRORUZ_TESTS_E2E_SANDBOX_PROCESSES_H

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

struct SandboxProcess {
    pid_t outer; // as this process sees it
    pid_t inner; // inside the sandbox
    std::string name;
    std::vector<std::string> args; // the command line, argv[0] first
};

// The daemon's pid from "<model>.pid"; 0 when there is none or it is not a whole line of digits.
pid_t daemonPid(const std::string &model);
// The parent of a live process from /proc; 0 when it cannot be read.
pid_t parentOf(pid_t pid);
// Every live (not yet ended) process of the sandbox of that daemon but the daemon itself, by name
// when name is not empty. Empty when the daemon is gone.
std::vector<SandboxProcess> sandboxProcesses(pid_t daemon, const std::string &name = "");
// The daemon's resident memory in KiB from /proc; -1 when it cannot be read.
long residentKiB(pid_t pid);

} // namespace e2e

#endif
