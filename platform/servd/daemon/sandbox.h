// SPDX-License-Identifier: MIT
// The daemon's sandbox: a PID namespace (stop-by-name reaches only the daemon's programs) and a
// mount namespace in which "/etc" and "/tmp" are overlays whose writes land in the run folder
// "<model>.run/" ("/etc/phlinux.conf" becomes <model>.run/etc/phlinux.conf, "/tmp/noip"
// <model>.run/tmp/noip). The sandbox's /tmp is its own: nothing of the machine's shows there but
// the folders the daemon names (the model's and the stand-ins', when they lie below /tmp), each
// bound at its path once it is found to be the folder checked before. As root the namespaces need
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

    // In the caller, before enter: a folder that programs inside reach by its path (checked: its
    // descriptor as the daemon checked it, else it is opened now). One below the machine's /tmp is
    // bound into the sandbox's /tmp at that path; any other is there as it is.
    void reach(const std::string &path, int checked = -1);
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
    // folder is reached by its path there, and entered only when it is still the one prepared; so
    // is each folder bound into /tmp.
    bool mount(std::string &error);
    // In the caller: waits for the child, passing SIGTERM, SIGINT and SIGHUP on, and removes what a
    // child killed outright left of its files. Returns the exit status for the caller.
    int keep(pid_t child);

    std::string runFolder() const { return folder_.path(".run"); }
    // In the child: its pid as the caller sees it.
    pid_t outerPid() const { return outerPid_; }

private:
    // A folder of the machine's /tmp the sandbox keeps: its path, below /tmp, and the folder as the
    // caller found it.
    struct Kept {
        std::string path;
        std::string below; // the path after "/tmp/", lexically plain
        int fd;
    };
    bool keepFolders(std::string &error);

    const ModelFolder &folder_;
    std::vector<Kept> kept_;
    int runFd_ = -1;
    pid_t outerPid_ = 0;
};

} // namespace servd

#endif
