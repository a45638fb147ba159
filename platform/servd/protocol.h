// SPDX-License-Identifier: MIT
// How a command reaches the running daemon: the addresses it listens on, one request (the command's
// words) per connection and one reply (exit code, output, errors) back.
#ifndef VOZIRORUZ_SERVD_PROTOCOL_H
#define VOZIRORUZ_SERVD_PROTOCOL_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace servd {

// What a command prints and its exit code, as the daemon answers it.
struct Reply {
    int code = 0;
    std::string out;
    std::string err;
};

// "<model>.sock", beside the model file.
std::string socketPathOf(const std::string &modelPath);
// "@servd-host:<absolute model path>" (a hash of the path when it is too long): an abstract socket,
// reachable from the daemon's sandbox, which may hide the model's folder.
std::string abstractAddressOf(const std::string &absoluteModelPath);

// Connects to a path or to "@name"; -1 with errno set and the reason in error.
int connectTo(const std::string &address, std::string &error);
// A stream socket listening at the address; -1 with the reason. A path socket gets mode 0600.
int listenAt(const std::string &address, std::string &error);

bool sendRequest(int fd, const std::vector<std::string> &words);
bool sendReply(int fd, const Reply &reply);
// Blocks until the whole reply is there; false with the reason when the daemon went away.
bool readReply(int fd, Reply &reply, std::string &error);

// The daemon's side of a connection: bytes come in as they arrive, the request is taken once whole.
class RequestReader {
public:
    enum State {
        kIncomplete,
        kComplete,
        kBroken
    };
    // Appends what was read; kBroken for a request no client sends (too long, counts that lie).
    State add(const char *data, size_t size);
    const std::vector<std::string> &words() const { return words_; }

private:
    std::string buffer_;
    std::vector<std::string> words_;
};

// One request and its reply over a fresh connection, or over fd (closed afterwards).
bool exchange(const std::string &address, const std::vector<std::string> &words, Reply &reply, std::string &error);
bool exchangeOn(int fd, const std::vector<std::string> &words, Reply &reply, std::string &error);

} // namespace servd

#endif
