// SPDX-License-Identifier: MIT
// Socket credentials from the kernel (SO_PEERCRED), and the holder of an abstract name found through
// a connection or, for a socket that does not listen, through /proc.
#include "peer.h"

#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "protocol.h"

namespace servd {
namespace {

// The inode of the socket bound to the abstract name, from /proc/net/unix ("@" stands for the
// leading NUL there): the listening one when there are several (accepted sockets show the name too).
unsigned long inodeOf(const std::string &address)
{
    std::ifstream table("/proc/net/unix");
    std::string line;
    std::getline(table, line); // the heading
    unsigned long found = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, refs, protocol, flags, type, state, path;
        unsigned long inode = 0;
        if (!(fields >> slot >> refs >> protocol >> flags >> type >> state >> inode))
            continue;
        std::getline(fields, path);
        if (path.empty() || path.substr(1) != address)
            continue;
        const unsigned long kListening = 0x10000;
        if (!found || (strtoul(flags.c_str(), nullptr, 16) & kListening))
            found = inode;
    }
    return found;
}

// The first process with a descriptor of that socket, among those this user may look into.
bool ownerOfSocket(unsigned long inode, Peer &peer)
{
    const std::string link = "socket:[" + std::to_string(inode) + "]";
    DIR *proc = opendir("/proc");
    if (!proc)
        return false;
    bool found = false;
    while (struct dirent *entry = readdir(proc)) {
        char *end = nullptr;
        long pid = strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        const std::string fds = std::string("/proc/") + entry->d_name + "/fd";
        DIR *dir = opendir(fds.c_str());
        if (!dir)
            continue;
        while (struct dirent *fd = readdir(dir)) {
            char target[64] = {};
            std::string path = fds + "/" + fd->d_name;
            ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
            if (n > 0 && link == std::string(target, static_cast<size_t>(n))) {
                struct stat st;
                found = stat(("/proc/" + std::string(entry->d_name)).c_str(), &st) == 0;
                peer.pid = static_cast<pid_t>(pid);
                peer.uid = st.st_uid;
                break;
            }
        }
        closedir(dir);
        if (found)
            break;
    }
    closedir(proc);
    return found;
}

} // namespace

bool peerOf(int fd, Peer &peer)
{
    struct ucred cred = {};
    socklen_t size = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
        return false;
    peer.pid = cred.pid;
    peer.uid = cred.uid;
    return true;
}

std::string describe(const Peer &peer)
{
    std::string text = "user " + std::to_string(peer.uid);
    return peer.pid > 0 ? text + " (pid " + std::to_string(peer.pid) + ")" : text;
}

bool holderOf(const std::string &address, Peer &peer)
{
    std::string error;
    int fd = connectTo(address, error);
    if (fd >= 0) {
        bool known = peerOf(fd, peer);
        close(fd);
        return known;
    }
    unsigned long inode = inodeOf(address);
    return inode && ownerOfSocket(inode, peer);
}

} // namespace servd
