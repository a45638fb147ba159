// SPDX-License-Identifier: MIT
// The daemon's sandbox: a PID namespace (stop-by-name reaches only the daemon's programs) and a
// mount namespace in which "/etc" and "/tmp" are overlays whose writes land in the run folder
// "<model>.run/" ("/etc/phlinux.conf" becomes <model>.run/etc/phlinux.conf, "/tmp/noip"
// <model>.run/tmp/noip). Every folder of the machine's /tmp stays the real one, so paths below
// them (the build tree, a record folder) read and write as outside. As root the namespaces need
// nothing more; otherwise a user namespace maps the caller to root inside.
#ifndef VOZIRORUZ_SERVD_SANDBOX_H
#define VOZIRORUZ_SERVD_SANDBOX_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "model/model_file.h"

namespace servd {

class Sandbox {
public:
    explicit Sandbox(const ModelFolder &folder) : folder_(folder) {}
    ~Sandbox();
    Sandbox(const Sandbox &) = delete;
    Sandbox &operator=(const Sandbox &) = delete;

    // In the caller, holding the lock: the run folder with its layer folders and a fresh scratch
    // space for the overlays (".work", which stays after the daemon until the next start clears
    // it). Each is made by the daemon's user or refused unless it is that user's own and no one
    // else may write it; the run folder is made the owner's only (0700).
    bool prepare(std::string &error);
    // Starts a child in a new PID namespace (and user namespace when needed); the caller stays in
    // its own. Returns 0 in the child, which is PID 1 of the namespace, the child's pid in the
    // caller, -1 with the reason (and the command that would work, made from argv) when the
    // namespaces cannot be had.
    pid_t enter(const std::vector<std::string> &argv, std::string &error);
    // In the child: its mount namespace with the private /etc and /tmp and its own /proc. The run
    // folder is reached by its path there, and entered only when it is still the one prepared.
    bool mount(std::string &error);
    // In the caller: waits for the child, passing SIGTERM, SIGINT and SIGHUP on, and removes what a
    // child killed outright left of its files. Returns the exit status for the caller.
    int keep(pid_t child);

    std::string runFolder() const { return folder_.path(".run"); }
    // In the child: its pid as the caller sees it.
    pid_t outerPid() const { return outerPid_; }

private:
    const ModelFolder &folder_;
    int runFd_ = -1;
    pid_t outerPid_ = 0;
};

} // namespace servd

#endif
