// SPDX-License-Identifier: MIT
// The sender of a request, from the peer credentials of its connection: the kernel gives the
// peer's pid as the daemon's PID namespace sees it, 0 for a process outside it.
#include "sender.h"

#include <sys/socket.h>

#include <fstream>

#include "model/model_store.h"
#include "commands/requests.h"

namespace servd {

std::string startedProgramOf(int fd)
{
    struct ucred peer = {};
    socklen_t size = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid <= 0)
        return "";
    // The sandbox has its own /proc: the name is that of the program in the sandbox.
    std::string name;
    std::ifstream comm("/proc/" + std::to_string(peer.pid) + "/comm");
    if (!std::getline(comm, name) || name.empty())
        name = "a started program";
    return shownBytes(name) + " pid " + std::to_string(peer.pid);
}

bool isStatusReport(const std::vector<std::string> &words)
{
    return words.size() > 2 && words[0] == "notify" && words[1] == "status";
}

std::string reportHeading(const std::string &program, const std::vector<std::string> &words)
{
    const bool status = isStatusReport(words);
    std::string told;
    for (size_t i = status ? 2 : 0; i < words.size(); ++i) {
        if (status && (words[i].rfind("obj_name=", 0) == 0 || words[i].rfind("Pid=", 0) == 0))
            continue;
        told += (told.empty() ? "" : " ") + shownBytes(maskedAssignment(words[i]));
    }
    return "report from " + program + ": " + told;
}

} // namespace servd
