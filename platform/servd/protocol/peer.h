// SPDX-License-Identifier: MIT
// Who is at the other end of the daemon's sockets. Any user can bind an abstract name, so a client
// looks at the credentials of what answers before it sends a byte, and serve names the process that
// holds the name it wants.
#ifndef VOZIRORUZ_SERVD_PEER_H
#define VOZIRORUZ_SERVD_PEER_H

#include <sys/types.h>

#include <string>

namespace servd {

struct Peer {
    pid_t pid = 0; // 0 when the process lies outside this process's PID namespace
    uid_t uid = static_cast<uid_t>(-1);
};

// The credentials of the process at the other end of a connected Unix socket.
bool peerOf(int fd, Peer &peer);
// "user 1000 (pid 4242)", the pid left out when unknown.
std::string describe(const Peer &peer);
// The process that holds the abstract name ("@name"): the listener's credentials when it listens,
// else what /proc shows of the socket's owner (as far as this user may look). False when neither
// tells.
bool holderOf(const std::string &address, Peer &peer);

} // namespace servd

#endif
