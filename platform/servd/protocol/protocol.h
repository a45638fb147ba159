// SPDX-License-Identifier: MIT
// How a command reaches the running daemon: the addresses it listens on, one request (the command's
// words) per connection and one reply (exit code, output, errors) back.
#ifndef VOZIRORUZ_SERVD_PROTOCOL_H
#define VOZIRORUZ_SERVD_PROTOCOL_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace servd {

// The largest request a daemon takes: far more than any command of the host sends (a set of some
// 200 parameters with the longest path and a value of the full 1023 bytes each), small enough that
// the connections a daemon holds at once cannot make it hoard memory.
constexpr uint32_t kMaxRequestBytes = 256u << 10;

// What a command prints and its exit code, as the daemon answers it. A command that calls the
// library answers with the operation and its result as fields of their own: the client prints that
// line itself, before the output, so no text of an answer passes for it.
struct Reply {
    int code = 0;
    std::string out;
    std::string err;
    std::string op; // "modify", "notify wan-up"...; empty when no operation was called
    int32_t result = 0;
};

// "servd-host: modify: result 0" and a newline, or "" when the reply names no operation.
std::string resultLine(const Reply &reply);

// "<model>.sock", beside the model file.
std::string socketPathOf(const std::string &modelPath);
// "@servd-host:<absolute model path>" (a hash of the path when it is too long): an abstract socket,
// reachable from the daemon's sandbox, which may hide the model's folder.
std::string abstractAddressOf(const std::string &absoluteModelPath);

// Connects to a path or to "@name"; -1 with errno set and the reason in error.
int connectTo(const std::string &address, std::string &error);
// Connects as connectTo does, then looks at who listens there before anything is sent: the daemon
// of a model runs as the model's owner or as root. Anyone else gets nothing: -1 with errno EPERM
// and who answered in error.
int connectToDaemon(const std::string &address, uid_t owner, std::string &error);
// The same, telling who answered.
int connectToDaemon(const std::string &address, uid_t owner, std::string &error, uid_t &uid, pid_t &pid);
// A stream socket listening at the address; -1 with the reason (errno kept). A path socket gets
// mode 0600.
int listenAt(const std::string &address, std::string &error);
// The same in two steps: the address taken, then listened on. A client learns who answers from the
// credentials of the process that called listen.
int bindAt(const std::string &address, std::string &error);
bool listenOn(int fd, const std::string &address, std::string &error);

// False with errno EMSGSIZE for a request above kMaxRequestBytes, which no daemon takes.
bool sendRequest(int fd, const std::vector<std::string> &words);
// Why no daemon takes the words as a request (their size), or "" when one does.
std::string requestRefusal(const std::vector<std::string> &words);
bool sendReply(int fd, const Reply &reply);
// The reply as it goes over the wire, for a daemon that sends it piecewise.
std::string encodeReply(const Reply &reply);
// Blocks until the whole reply is there; false with the reason when the daemon went away or the
// answer is malformed (an operation named with anything but lower-case letters, spaces and "-").
bool readReply(int fd, Reply &reply, std::string &error);

// The daemon's side of a connection: bytes come in as they arrive, the request is taken once whole.
class RequestReader {
public:
    enum State {
        kIncomplete,
        kComplete,
        kBroken
    };
    explicit RequestReader(uint32_t maxBytes = kMaxRequestBytes) : maxBytes_(maxBytes) {}
    // Appends what was read; kBroken for a request no client sends (longer than maxBytes, counts
    // that lie).
    State add(const char *data, size_t size);
    const std::vector<std::string> &words() const { return words_; }

private:
    uint32_t maxBytes_;
    std::string buffer_;
    std::vector<std::string> words_;
};

// One request and its reply over a fresh connection to a daemon of owner (connectToDaemon), by
// default of this process's own user, or over fd (closed afterwards).
bool exchange(const std::string &address, const std::vector<std::string> &words, Reply &reply, std::string &error);
bool exchange(const std::string &address, const std::vector<std::string> &words, Reply &reply, std::string &error,
              uid_t owner);
bool exchangeOn(int fd, const std::vector<std::string> &words, Reply &reply, std::string &error);

} // namespace servd

#endif
