// SPDX-License-Identifier: MIT
// The shells a command line of the library must mean the same thing in: dash (Debian's /bin/sh)
// and busybox's sh (most gateways' /bin/sh).
#ifndef VOZIRORUZ_TESTS_SHELLS_H
#define VOZIRORUZ_TESTS_SHELLS_H

#include <string>
#include <vector>

namespace testsupport {

struct Shell {
    const char *name;    // for messages
    const char *program; // run as "sh"
};

const std::vector<Shell> &gatewayShells();

// Empty when the shell's program is there; else why it cannot run.
std::string shellMissing(const Shell &shell);

// Runs "sh -c line" with the shell and returns what it wrote to standard output, followed by
// "<exit N>" when it did not exit 0.
std::string runInShell(const Shell &shell, const std::string &line);

} // namespace testsupport

#endif
