// SPDX-License-Identifier: MIT
// Another local user for the tests of what one user can do to the daemon of another: uid 54321 (no
// account needed) through setpriv, running /usr/bin/python3 or a program of the system, its files
// in a private folder under /tmp (a build tree may lie below a home of mode 0700, which would stop
// that user before any check of the host's could).
#ifndef VOZIRORUZ_TESTS_E2E_SECOND_USER_H
#define VOZIRORUZ_TESTS_E2E_SECOND_USER_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "host_runner.h"

namespace e2e {

class SecondUser {
public:
    static constexpr uid_t kUid = 54321;

    // Makes the folder (root's, 0755) with "shared" in it, writable by everyone as /tmp is.
    SecondUser();
    // Removes the folder unless the test failed.
    ~SecondUser();
    SecondUser(const SecondUser &) = delete;
    SecondUser &operator=(const SecondUser &) = delete;

    // Why this machine cannot switch users, or "" when it can.
    const std::string &unavailable() const { return unavailable_; }
    std::string file(const std::string &name) const { return folder_ + "/" + name; }
    std::string shared(const std::string &name) const { return folder_ + "/shared/" + name; }

    // argv as that user; its output in files of the folder named after tag.
    pid_t start(const std::vector<std::string> &argv, const std::string &tag);
    RunResult finish(pid_t pid, const std::string &tag, int timeoutSeconds = 30);
    RunResult run(const std::vector<std::string> &argv, const std::string &tag = "run");
    // A Python program of that user's, with its arguments.
    pid_t python(const std::string &program, const std::vector<std::string> &args, const std::string &tag);

private:
    std::string folder_;
    std::string unavailable_;
};

// A /tmp of the test's own, in place of the machine's for the test's process and whatever it starts
// (a mount namespace of its own, left again when the object goes): the test can make the names
// another user would make in /tmp, /tmp/noip among them, without touching the machine's. What of
// the machine's /tmp holds the build and the source tree comes along.
class PrivateTmp {
public:
    PrivateTmp();
    ~PrivateTmp();
    PrivateTmp(const PrivateTmp &) = delete;
    PrivateTmp &operator=(const PrivateTmp &) = delete;

    // Why there is none, or "" when /tmp is the test's own.
    const std::string &unavailable() const { return unavailable_; }

private:
    int outer_ = -1; // the mount namespace to return to
    int cwd_ = -1;
    std::string unavailable_;
};

// Waits until path exists (a program's "ready" mark); false when timeoutSeconds pass first.
bool awaitFile(const std::string &path, int timeoutSeconds = 10);

} // namespace e2e

#endif
