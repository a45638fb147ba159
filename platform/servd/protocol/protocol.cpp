// SPDX-License-Identifier: MIT
// The wire form: every message is a 32-bit length and that many bytes. A request holds a count and
// the words, each with its length; a reply the exit code, the output and the errors. Both ends are
// on one machine, so numbers travel in the host's byte order.
#include "protocol.h"

#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "peer.h"
#include "model/put_all.h"

namespace servd {
namespace {

// Carries one request and one reply over a Unix stream socket. A client's exchange() connects,
// checks who answers, then sends, reads and closes in exchangeOn. On the daemon's side bindAt and
// listenOn make the socket, RequestReader::add collects the request's bytes and sendReply answers.
// Writers and readers share no description of the layout, so a change to what putU32 and the
// payload functions write needs the same change where takeU32 and takeText read. Connection errors
// leave both a reason and errno, which is why errno is saved around clean-up calls.
const char kAbstractPrefix[] = "servd-host:";

void putU32(std::string &out, uint32_t value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

// at must not lie beyond the end of in, or the subtraction wraps; it moves only on success. The
// copy by memcpy allows any alignment.
bool takeU32(const std::string &in, size_t &at, uint32_t &value)
{
    if (in.size() - at < sizeof value)
        return false;
    memcpy(&value, in.data() + at, sizeof value);
    at += sizeof value;
    return true;
}

bool takeText(const std::string &in, size_t &at, std::string &text)
{
    uint32_t size;
    // The size is compared with what is left instead of being added to at, so a huge length fails
    // without overflowing. After a failure at may already be past the length, so callers give up
    // rather than try again.
    if (!takeU32(in, at, size) || in.size() - at < size)
        return false;
    text.assign(in, at, size);
    at += size;
    return true;
}

// A peer that went away is an error to report, not a SIGPIPE.
bool sendAll(int fd, const std::string &bytes)
{
    return putAll(bytes, [fd](const char *data, size_t size) { return send(fd, data, size, MSG_NOSIGNAL); });
}

std::string framed(const std::string &payload)
{
    std::string out;
    // The length does not count its own 4 bytes: a payload of 17 bytes travels as 21.
    putU32(out, static_cast<uint32_t>(payload.size()));
    return out + payload;
}

uint64_t fnv1a(const std::string &text)
{
    uint64_t hash = 1469598103934665603ull;
    // The unsigned type keeps bytes above 0x7f from being sign-extended. The result becomes part
    // of a socket name, so a client and a daemon that compute it differently do not find each
    // other.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Fills addr for the address; a path too long for sun_path is reached through its folder's
// descriptor (folderFd, to be closed by the caller). False when even that does not fit.
bool makeAddress(const std::string &address, sockaddr_un &addr, socklen_t &length, int &folderFd)
{
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    folderFd = -1;
    std::string path = address;
    // The first byte of sun_path stays the NUL set by memset, in place of the "@". An abstract
    // name is as long as length says, with no terminator, so it may fill sun_path, and counting
    // one byte more would make it another name.
    if (!address.empty() && address[0] == '@') {
        if (address.size() > sizeof addr.sun_path)
            return false;
        memcpy(addr.sun_path + 1, address.data() + 1, address.size() - 1);
        length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size());
        return true;
    }
    if (path.size() >= sizeof addr.sun_path) {
        // A short path through /proc/self/fd stands in for the long one, so folderFd has to stay
        // open until connect or bind has used the address.
        size_t slash = path.rfind('/');
        std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        folderFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folderFd < 0)
            return false;
        // Without a slash, npos + 1 wraps to 0 and the whole path is the file name.
        path = "/proc/self/fd/" + std::to_string(folderFd) + "/" + path.substr(slash + 1);
        if (path.size() >= sizeof addr.sun_path)
            return false;
    }
    memcpy(addr.sun_path, path.data(), path.size());
    // The 1 is for the terminating NUL, which the memset already put there.
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

std::string shown(const std::string &address)
{
    return address[0] == '@' ? "the abstract socket " + address : address;
}

} // namespace

std::string socketPathOf(const std::string &modelPath)
{
    return modelPath + ".sock";
}

std::string abstractAddressOf(const std::string &absoluteModelPath)
{
    std::string name = std::string("@") + kAbstractPrefix + absoluteModelPath;
    // The "@" counts for the leading NUL, so the size is exactly what sun_path must hold, the same
    // limit as in makeAddress. With the 108 bytes of Linux, model paths of up to 96 bytes are used
    // as they are.
    if (name.size() <= sizeof(sockaddr_un::sun_path))
        return name;
    char hex[17];
    uint64_t hash = fnv1a(absoluteModelPath);
    // Filled from the last digit backwards, 4 bits at a time, so leading zeros stay and there are
    // always 16 digits. The "#" before them keeps a hashed name apart from an absolute path, which
    // starts with "/".
    for (int i = 15; i >= 0; --i, hash >>= 4)
        hex[i] = "0123456789abcdef"[hash & 0xf];
    hex[16] = '\0';
    return std::string("@") + kAbstractPrefix + "#" + hex;
}

int connectTo(const std::string &address, std::string &error)
{
    sockaddr_un addr;
    socklen_t length;
    int folderFd;
    if (address.empty() || !makeAddress(address, addr, length, folderFd)) {
        errno = ENAMETOOLONG;
        error = "cannot reach " + shown(address) + ": the address is too long";
        return -1;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int rc = fd < 0 ? -1 : connect(fd, reinterpret_cast<sockaddr *>(&addr), length);
    // Taken before the close calls, which may change errno; a failed socket() is reported through
    // the same branch as a failed connect.
    int saved = errno;
    if (folderFd >= 0)
        close(folderFd);
    if (rc != 0) {
        error = "cannot reach " + shown(address) + ": " + strerror(saved);
        if (fd >= 0)
            close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

int connectToDaemon(const std::string &address, uid_t owner, std::string &error)
{
    uid_t uid;
    pid_t pid;
    return connectToDaemon(address, owner, error, uid, pid);
}

int connectToDaemon(const std::string &address, uid_t owner, std::string &error, uid_t &uid, pid_t &pid)
{
    int fd = connectTo(address, error);
    if (fd < 0)
        return -1;
    Peer peer;
    const bool known = peerOf(fd, peer);
    // Set before the decision, so the caller learns them from a refusal too; when the connection
    // itself fails they are left untouched.
    uid = peer.uid;
    pid = peer.pid;
    // Both conditions count: a peer whose credentials cannot be read is refused, whatever uid
    // stands in peer. Root is accepted for any owner.
    if (known && (peer.uid == owner || peer.uid == 0))
        return fd;
    close(fd);
    error = "refusing to send anything to " + shown(address) + ": it is answered by " + describe(peer) +
            (owner == 0 ? ", not by root" : ", not by the model's owner (user " + std::to_string(owner) + ") or root");
    // Set after close and the message, so that neither can replace it.
    errno = EPERM;
    return -1;
}

// Gives a socket that holds the name but accepts no connection until listenOn is called on it.
int bindAt(const std::string &address, std::string &error)
{
    sockaddr_un addr;
    socklen_t length;
    int folderFd;
    if (address.empty() || !makeAddress(address, addr, length, folderFd)) {
        error = "cannot listen at " + shown(address) + ": the address is too long";
        errno = ENAMETOOLONG;
        return -1;
    }
    // Non-blocking, so an accept on it returns at once when nobody waits. The sockets of connectTo
    // block instead, and readReply relies on that: it takes EAGAIN for a failure.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // Only the owner may talk to the daemon: the file is made 0600 and never exists wider (bind
    // takes the mode from the umask; a chmod by name afterwards could follow a link put there).
    mode_t old = umask(0177);
    int rc = fd < 0 ? -1 : bind(fd, reinterpret_cast<sockaddr *>(&addr), length);
    // The umask belongs to the whole process, so it is put back right after bind, before any
    // return. The call cannot fail and leaves bind's errno for the next line.
    umask(old);
    int saved = errno;
    if (folderFd >= 0)
        close(folderFd);
    if (rc != 0) {
        error = "cannot listen at " + shown(address) + ": " + strerror(saved);
        if (fd >= 0)
            close(fd);
        errno = saved; // for a caller that tells a name in use apart
        return -1;
    }
    return fd;
}

// On failure fd stays open and errno is that of listen; closing is up to the caller, as listenAt
// does.
bool listenOn(int fd, const std::string &address, std::string &error)
{
    if (listen(fd, SOMAXCONN) == 0)
        return true;
    error = "cannot listen at " + shown(address) + ": " + strerror(errno);
    return false;
}

int listenAt(const std::string &address, std::string &error)
{
    int fd = bindAt(address, error);
    if (fd >= 0 && !listenOn(fd, address, error)) {
        int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

namespace {

std::string requestPayload(const std::vector<std::string> &words)
{
    std::string payload;
    putU32(payload, static_cast<uint32_t>(words.size()));
    for (const std::string &word : words) {
        putU32(payload, static_cast<uint32_t>(word.size()));
        payload += word;
    }
    return payload;
}

// The size of requestPayload(words), without making it.
size_t requestBytes(const std::vector<std::string> &words)
{
    // Starts with the 4 bytes of the count. The words "show" and "x" give 4 + 8 + 5 = 17, and this
    // has to stay in step with requestPayload, since the size limit is checked against it.
    size_t bytes = 4;
    for (const std::string &word : words)
        bytes += 4 + word.size();
    return bytes;
}

} // namespace

std::string requestRefusal(const std::vector<std::string> &words)
{
    if (requestBytes(words) <= kMaxRequestBytes)
        return "";
    return "the command is longer than the " + std::to_string(kMaxRequestBytes) + " bytes a daemon takes";
}

bool sendRequest(int fd, const std::vector<std::string> &words)
{
    if (requestBytes(words) > kMaxRequestBytes) {
        // exchangeOn recognises by this value that not a single byte was sent.
        errno = EMSGSIZE;
        return false;
    }
    return sendAll(fd, framed(requestPayload(words)));
}

std::string encodeReply(const Reply &reply)
{
    std::string payload;
    // A negative code survives the trip: -1 travels as 0xffffffff and readReply casts it back.
    putU32(payload, static_cast<uint32_t>(reply.code));
    putU32(payload, static_cast<uint32_t>(reply.out.size()));
    payload += reply.out;
    putU32(payload, static_cast<uint32_t>(reply.err.size()));
    payload += reply.err;
    // After what every reader takes: the operation and its result.
    putU32(payload, static_cast<uint32_t>(reply.op.size()));
    payload += reply.op;
    putU32(payload, static_cast<uint32_t>(reply.result));
    return framed(payload);
}

bool sendReply(int fd, const Reply &reply)
{
    return sendAll(fd, encodeReply(reply));
}

bool readReply(int fd, Reply &reply, std::string &error)
{
    std::string in;
    char buf[65536];
    uint32_t size = 0;
    for (;;) {
        size_t at = 0;
        // Parsed from the start on each pass, because even the length may arrive in pieces. Bytes
        // beyond the frame do not hold up the end of the loop.
        if (takeU32(in, at, size) && in.size() - at >= size)
            break;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        // The end of the stream is an error here even when part of the answer has arrived.
        if (n <= 0) {
            error = n == 0 ? "the daemon closed the connection before it answered"
                           : std::string("reading the daemon's answer failed: ") + strerror(errno);
            return false;
        }
        in.append(buf, static_cast<size_t>(n));
    }
    in.resize(sizeof(uint32_t) + size); // what follows the answer is none of it
    size_t at = sizeof(uint32_t);
    uint32_t code;
    if (!takeU32(in, at, code) || !takeText(in, at, reply.out) || !takeText(in, at, reply.err)) {
        error = "the daemon's answer is malformed";
        return false;
    }
    reply.code = static_cast<int>(code);
    reply.op.clear();
    reply.result = 0;
    uint32_t result = 0;
    // A reply that ends after the errors is accepted, with an empty op and result 0. If anything
    // follows, it must be an operation and a result that fill the frame to its last byte.
    if (at < in.size() && (!takeText(in, at, reply.op) || !takeU32(in, at, result) || at != in.size())) {
        error = "the daemon's answer is malformed";
        return false;
    }
    reply.result = static_cast<int32_t>(result);
    // resultLine puts op into a line of text; with these limits it cannot bring in a line break or
    // a control character. An empty op passes.
    if (reply.op.size() > 32 || reply.op.find_first_not_of("abcdefghijklmnopqrstuvwxyz -") != std::string::npos) {
        error = "the daemon's answer is malformed: it names no operation of the library";
        return false;
    }
    return true;
}

std::string resultLine(const Reply &reply)
{
    return reply.op.empty() ? "" : "servd-host: " + reply.op + ": result " + std::to_string(reply.result) + "\n";
}

RequestReader::State RequestReader::add(const char *data, size_t size)
{
    // Every call parses the buffer from its start, so a request may be cut anywhere, even within
    // the length.
    buffer_.append(data, size);
    size_t at = 0;
    uint32_t total;
    if (!takeU32(buffer_, at, total))
        return kIncomplete;
    // Checked as soon as the length is there, so a request that is too long is turned down without
    // waiting for its body.
    if (total > maxBytes_)
        return kBroken;
    if (buffer_.size() - at < total)
        return kIncomplete;
    if (buffer_.size() - at > total)
        return kBroken; // one request per connection
    uint32_t count;
    // Each word takes at least the 4 bytes of its length, so a total of 17 allows a count of 4 at
    // most; a larger one is refused before the loop.
    if (!takeU32(buffer_, at, count) || count > total / sizeof(uint32_t))
        return kBroken;
    // words() is meaningful only after kComplete: a request that breaks off in the loop leaves the
    // words read so far.
    words_.clear();
    for (uint32_t i = 0; i < count; ++i) {
        std::string word;
        if (!takeText(buffer_, at, word))
            return kBroken;
        words_.push_back(word);
    }
    // Bytes left over within the frame mean that the count and the total disagree.
    return at == buffer_.size() ? kComplete : kBroken;
}

bool exchange(const std::string &address, const std::vector<std::string> &words, Reply &reply, std::string &error)
{
    // Without a named owner, the daemon has to run as this process's effective user or as root.
    return exchange(address, words, reply, error, geteuid());
}

bool exchange(const std::string &address, const std::vector<std::string> &words, Reply &reply, std::string &error,
              uid_t owner)
{
    int fd = connectToDaemon(address, owner, error);
    // exchangeOn closes fd in every case, and connectToDaemon has closed its own when it fails, so
    // nothing is left to close here.
    return fd >= 0 && exchangeOn(fd, words, reply, error);
}

bool exchangeOn(int fd, const std::vector<std::string> &words, Reply &reply, std::string &error)
{
    bool sent = sendRequest(fd, words);
    // Kept before readReply can change errno. With EMSGSIZE the daemon got nothing to answer, and
    // reading would wait for a reply that does not come.
    const int why = sent ? 0 : errno;
    // A daemon that turns the connection away answers why and closes, maybe before the whole
    // request is sent: its answer is read all the same.
    bool ok = why != EMSGSIZE && readReply(fd, reply, error);
    // When sending failed and no answer came either, the reason for the failed send replaces the
    // one from readReply. If an answer did come, the exchange counts as done although the request
    // was not fully sent.
    if (!ok && !sent)
        error = why == EMSGSIZE ? requestRefusal(words) : std::string("sending the command failed: ") + strerror(why);
    close(fd);
    return ok;
}

} // namespace servd
