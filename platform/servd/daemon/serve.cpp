// SPDX-License-Identifier: MIT
// servd-host serve: the resident daemon. It loads the library once, holds the model's lock, enters
// its sandbox, calls init and then serves the commands that arrive on its sockets one at a time, in
// the order they arrive, until shutdown or a signal; then uninit, save, and its files go. No caller
// can hold it: every connection has a deadline for its request and for its answer, and the
// connections held at once are capped.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <map>
#include <optional>

#include "commands/command_table.h"
#include "commands/host.h"
#include "commands/host_paths.h"
#include "console_colour.h"
#include "model/model_file.h"
#include "platform/environment.h"
#include "output_block.h"
#include "protocol/peer.h"
#include "protocol/protocol.h"
#include "sandbox.h"
#include "sender.h"

namespace servd {
namespace {

constexpr const char *kSocketSetting = environment::named("SERVD_HOST_SOCKET");
constexpr const char *kLogSetting = environment::named("VOZIRORUZ_CLIENT_LOG");
constexpr const char *kLogFdSetting = environment::named("VOZIRORUZ_CLIENT_LOG_FD");
constexpr const char *kConnectionsSetting = environment::named("SERVD_HOST_MAX_CONNECTIONS");
constexpr const char *kRequestBytesSetting = environment::named("SERVD_HOST_MAX_REQUEST_BYTES");
constexpr const char *kRequestSecondsSetting = environment::named("SERVD_HOST_REQUEST_SECONDS");
constexpr const char *kAnswerSecondsSetting = environment::named("SERVD_HOST_ANSWER_SECONDS");

int gSignalPipe = -1;

void noteSignal(int sig)
{
    int saved = errno;
    char byte = static_cast<char>(sig);
    ssize_t n = write(gSignalPipe, &byte, 1);
    (void)n; // a full pipe already holds a note
    errno = saved;
}

void print(const Reply &reply)
{
    fputs((resultLine(reply) + reply.out).c_str(), stdout);
    fflush(stdout);
    fputs(reply.err.c_str(), stderr);
    fflush(stderr);
}

std::string folderOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// How much the daemon takes from its callers. The defaults suit every use of the host; the
// environment may lower them (the tests do, to see each limit reached within seconds).
struct Limits {
    double connections = 128; // held at once, parked waits included
    double requestBytes = kMaxRequestBytes;
    double requestSeconds = 10; // from the connection to the whole request
    double answerSeconds = 10;  // from the answer's start to its last byte
};

bool readLimits(Limits &limits, std::string &error)
{
    struct Setting {
        const char *name;
        double &value;
        bool whole;
    } settings[] = {
        {kConnectionsSetting, limits.connections, true},
        {kRequestBytesSetting, limits.requestBytes, true},
        {kRequestSecondsSetting, limits.requestSeconds, false},
        {kAnswerSecondsSetting, limits.answerSeconds, false},
    };
    for (Setting &setting : settings) {
        const char *text = getenv(setting.name);
        if (!text || !*text)
            continue;
        char *end = nullptr;
        double value = strtod(text, &end);
        if (*end != '\0' || !(value > 0) || value > setting.value ||
            (setting.whole && value != static_cast<long>(value))) {
            char most[32];
            snprintf(most, sizeof most, "%g", setting.value);
            error = std::string(setting.name) + " may only lower the daemon's limit: " +
                    (setting.whole ? "a whole number from 1 to " : "a number of seconds above 0, at most ") + most +
                    ", not " + quoted(text);
            return false;
        }
        setting.value = value;
    }
    return true;
}

// What the started programs see: where the daemon listens, so that a client can report back, and
// (only when asked) the stand-ins first on the PATH with a record folder checked before the sandbox
// could hide where it lies. The records hold passwords: the folder is the daemon user's own. It
// stays open for the daemon's life and every program inherits it (VOZIRORUZ_CLIENT_LOG_FD): the
// stand-ins write below that descriptor, never through a path someone may have changed since.
bool prepareEnvironment(const HostOptions &options, std::string &error)
{
    setenv(kSocketSetting, abstractAddressOf(options.model).c_str(), 1);
    unsetenv(kLogFdSetting);
    if (!options.standInClients)
        return true;
    const char *path = getenv("PATH");
    std::string newPath = hostPaths().clientsDir + (path && *path ? std::string(":") + path : "");
    setenv("PATH", newPath.c_str(), 1);
    const char *log = getenv(kLogSetting);
    if (!log || !*log)
        setenv(kLogSetting, (folderOf(options.model) + "/client-log").c_str(), 1);
    const std::string records = getenv(kLogSetting);
    const size_t slash = records.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : records.substr(0, slash);
    int parentFd = ::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    int fd = -1;
    bool ok = parentFd >= 0 && openOwnFolder(parentFd, records.substr(slash + 1), shownBytes(records), 0700, fd, error);
    if (parentFd < 0)
        error = "cannot open " + shownBytes(parent) + " for the stand-ins' records: " + strerror(errno);
    if (parentFd >= 0)
        close(parentFd);
    if (ok && fcntl(fd, F_SETFD, 0) != 0) {
        error = "cannot hand " + shownBytes(records) + " on to the stand-ins: " + strerror(errno);
        ok = false;
    }
    if (ok)
        setenv(kLogFdSetting, std::to_string(fd).c_str(), 1);
    else if (fd >= 0)
        close(fd);
    return ok;
}

// The abstract name, taken before the sandbox, where the process that holds it can be named; the
// daemon listens on it, so that its clients see the daemon's credentials. Nothing falls back to
// the socket file alone, which a client inside the sandbox cannot reach.
int bindAbstract(const ModelFolder &folder, std::string &error)
{
    const std::string address = abstractAddressOf(folder.modelPath());
    int fd = bindAt(address, error);
    if (fd >= 0)
        return fd;
    const bool inUse = errno == EADDRINUSE;
    error = shownBytes(error);
    Peer holder;
    if (!inUse || !holderOf(address, holder))
        return -1;
    if (holder.uid == geteuid())
        error += ": a daemon serves " + folder.path() +
                 (holder.pid > 0 ? " (pid " + std::to_string(holder.pid) + ")" : "") +
                 ": stop it with `servd-host --model " + folder.path() + " shutdown`, then serve again";
    else
        error += ": it is held by " + describe(holder) + ", not by user " + std::to_string(geteuid()) +
                 " who serves: serve does not start while another user holds the name";
    return -1;
}

class Daemon {
public:
    // abstractName: bound already, listened on by open().
    Daemon(Host &host, const ModelFolder &folder, const Limits &limits, int abstractName)
        : host_(host), folder_(folder), limits_(limits)
    {
        listeners_[1] = abstractName;
    }
    ~Daemon();

    // Sockets and signals; false with the reason.
    bool open(std::string &error);
    // The pid file, once init is done: who finds it finds the daemon serving.
    bool announce(pid_t outerPid, std::string &error);
    // Serves until shutdown or a signal; returns the exit status of serve.
    int run();

private:
    struct Connection {
        Connection(int socket, uint32_t maxBytes, double requestDeadline)
            : fd(socket), reader(maxBytes), deadline(requestDeadline)
        {
        }
        int fd;
        RequestReader reader;
        // Monotonic: of the whole request while it comes in, of the whole answer while it goes
        // out; none (0) while the request waits, parked or queued.
        double deadline;
        bool parked = false; // the request is whole: nothing more is read
        bool answering = false;
        std::string out; // the answer, of which sent bytes are gone
        size_t sent = 0;
    };
    // Connections taken from a listener before the requests are served again: a flood of callers
    // never keeps those already taken waiting.
    static constexpr int kAcceptBatch = 16;

    void serveQueue();
    void answer(uint64_t ticket, const Reply &reply);
    void writeTo(uint64_t ticket);
    void accept(int listener);
    void refuse(int fd, const std::string &why);
    void readFrom(uint64_t ticket);
    void drop(uint64_t ticket);
    void expire();
    void reap();
    int timeout() const;
    bool awaitEvents();
    void flush();
    void removeFiles();

    Host &host_;
    const ModelFolder &folder_;
    const Limits limits_;
    int listeners_[2] = {-1, -1};
    int signals_[2] = {-1, -1};
    // Kept free so that a caller who comes when no descriptor is left can still be told.
    int reserve_ = -1;
    bool signalled_ = false;
    uint64_t nextTicket_ = 1;
    std::map<uint64_t, Connection> connections_;
    std::deque<std::pair<uint64_t, std::vector<std::string>>> queue_;
    uint64_t shutdownTicket_ = 0;
    Reply shutdownReply_;
};

Daemon::~Daemon()
{
    removeFiles();
    for (auto &c : connections_)
        close(c.second.fd);
    for (int fd : {signals_[0], signals_[1], reserve_})
        if (fd >= 0)
            close(fd);
}

bool Daemon::open(std::string &error)
{
    if (pipe2(signals_, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("cannot make the signal pipe: ") + strerror(errno);
        return false;
    }
    gSignalPipe = signals_[1];
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGCHLD})
        sigaction(sig, &action, nullptr);
    reserve_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

    // Holding the lock, any socket or pid file left is stale: a reader must not take a killed
    // daemon's pid for ours while init runs. The socket is reached through the folder's
    // descriptor: the sandbox may hide the folder itself.
    folder_.removeDaemonFiles();
    std::string viaFolder = "/proc/self/fd/" + std::to_string(folder_.fd()) + "/" + folder_.name(".sock");
    listeners_[0] = listenAt(viaFolder, error);
    if (listeners_[0] < 0) {
        error = "cannot listen at " + folder_.path(".sock") + error.substr(error.rfind(": "));
        return false;
    }
    if (!listenOn(listeners_[1], abstractAddressOf(folder_.modelPath()), error)) {
        error = shownBytes(error);
        return false;
    }
    return true;
}

bool Daemon::announce(pid_t outerPid, std::string &error)
{
    // Written aside and renamed in, so that a reader never sees it empty or half written.
    const std::string pidName = folder_.name(".pid"), aside = folder_.name(".pid.tmp");
    unlinkat(folder_.fd(), aside.c_str(), 0);
    int fd = openat(folder_.fd(), aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    std::string text = std::to_string(outerPid) + "\n";
    bool ok = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0)
        ok = close(fd) == 0 && ok;
    ok = ok && renameat(folder_.fd(), aside.c_str(), folder_.fd(), pidName.c_str()) == 0;
    if (!ok) {
        error = "cannot write " + folder_.path(".pid") + ": " + strerror(errno);
        unlinkat(folder_.fd(), aside.c_str(), 0);
        return false;
    }
    return true;
}

void Daemon::removeFiles()
{
    for (int &fd : listeners_)
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    folder_.removeDaemonFiles();
}

void Daemon::answer(uint64_t ticket, const Reply &reply)
{
    auto at = connections_.find(ticket);
    if (at == connections_.end() || at->second.answering)
        return;
    Connection &c = at->second;
    c.answering = true;
    c.out = encodeReply(reply);
    // A caller that stops reading is given up on rather than holding the daemon: the answer goes
    // out as the caller takes it, within its deadline.
    c.deadline = monotonicNow() + limits_.answerSeconds;
    writeTo(ticket);
}

void Daemon::writeTo(uint64_t ticket)
{
    Connection &c = connections_.at(ticket);
    while (c.sent < c.out.size()) {
        ssize_t n = send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return; // the rest once the caller has read some
        if (n <= 0)
            break; // gone
        c.sent += static_cast<size_t>(n);
    }
    close(c.fd);
    connections_.erase(ticket);
}

void Daemon::drop(uint64_t ticket)
{
    auto at = connections_.find(ticket);
    if (at == connections_.end())
        return;
    close(at->second.fd);
    connections_.erase(at);
    host_.forget(ticket);
}

void Daemon::refuse(int fd, const std::string &why)
{
    Reply reply;
    complain(reply, why);
    reply.code = kExitFailed;
    // A fresh connection takes a short answer at once; one that does not is not waited for.
    const std::string bytes = encodeReply(reply);
    ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    (void)n;
    close(fd);
}

void Daemon::accept(int listener)
{
    for (int taken = 0; taken < kAcceptBatch; ++taken) {
        int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        bool spare = false;
        if (fd < 0 && (errno == EMFILE || errno == ENFILE) && reserve_ >= 0) {
            // No descriptor left: the one kept free takes the caller, who is told, and is kept
            // free again. Waiting would leave the listener ready and the loop spinning on it.
            close(reserve_);
            fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            spare = true;
        }
        if (fd < 0) {
            if (spare)
                reserve_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (errno == EINTR)
                continue;
            return;
        }
        // The abstract socket has no file mode: only the daemon's own user is served, anyone
        // else closed at once, before any work.
        Peer peer;
        if (!peerOf(fd, peer) || peer.uid != geteuid())
            close(fd);
        else if (spare)
            refuse(fd, "the daemon of " + folder_.path() + " has no descriptor left for another connection; try again");
        else if (connections_.size() >= limits_.connections)
            refuse(fd, "the daemon of " + folder_.path() + " holds as many connections as it takes at once (" +
                           std::to_string(connections_.size()) + "); try again");
        else
            connections_.emplace(nextTicket_++, Connection(fd, static_cast<uint32_t>(limits_.requestBytes),
                                                           monotonicNow() + limits_.requestSeconds));
        if (spare) {
            reserve_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            return;
        }
    }
}

void Daemon::readFrom(uint64_t ticket)
{
    Connection &c = connections_.at(ticket);
    char buf[65536];
    ssize_t n = read(c.fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0 || c.parked) {
        drop(ticket); // gone, or talking out of turn while its wait is parked
        return;
    }
    switch (c.reader.add(buf, static_cast<size_t>(n))) {
    case RequestReader::kIncomplete:
        break;
    case RequestReader::kComplete:
        c.parked = true; // nothing more is read from it
        c.deadline = 0;  // what it waits for now is the daemon
        queue_.emplace_back(ticket, c.reader.words());
        break;
    case RequestReader::kBroken:
        drop(ticket);
        break;
    }
}

void Daemon::expire()
{
    const double now = monotonicNow();
    std::vector<uint64_t> late;
    for (const auto &c : connections_)
        if (c.second.deadline > 0 && c.second.deadline <= now)
            late.push_back(c.first);
    for (uint64_t ticket : late)
        drop(ticket);
}

void Daemon::serveQueue()
{
    while (!queue_.empty()) {
        auto request = queue_.front();
        queue_.pop_front();
        Reply reply;
        if (host_.stopping()) {
            complain(reply, "the daemon of " + folder_.path() + " is shutting down");
            reply.code = kExitFailed;
            answer(request.first, reply);
            continue;
        }
        auto from = connections_.find(request.first);
        std::string program = from != connections_.end() ? startedProgramOf(from->second.fd) : "";
        // A report comes in whenever its program sends it: its heading and the library's lines go
        // out as one block, so a scenario's heading printed meanwhile never splits them, and wait
        // for the wait announced for them (Host::showReport). Only a status report is held, since
        // it starts no program that would inherit the held output.
        std::optional<OutputBlock> block;
        if (!program.empty()) {
            if (isStatusReport(request.second))
                block.emplace();
            fputs(("\n" + reportHeading(program, request.second) + "\n").c_str(), stdout);
            fflush(stdout);
        }
        bool answered = host_.execute(request.second, reply, request.first);
        if (block)
            host_.showReport(block->release());
        if (host_.stopping() && !shutdownTicket_) {
            // Answered once the files are gone, so the caller finds the model free.
            shutdownTicket_ = request.first;
            shutdownReply_ = reply;
        } else if (answered) {
            answer(request.first, reply);
        }
        for (const Host::Answer &a : host_.settled())
            answer(a.ticket, a.reply);
    }
}

void Daemon::reap()
{
    // The daemon is PID 1 of its namespace: the programs left behind by the ones the library
    // started are its children.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

int Daemon::timeout() const
{
    double next = host_.nextDeadline();
    for (const auto &c : connections_)
        if (c.second.deadline > 0 && (next < 0 || c.second.deadline < next))
            next = c.second.deadline;
    if (next < 0)
        return -1;
    double left = next - monotonicNow();
    return left <= 0 ? 0 : static_cast<int>(left * 1000) + 1;
}

bool Daemon::awaitEvents()
{
    std::vector<pollfd> fds = {{signals_[0], POLLIN, 0}, {listeners_[0], POLLIN, 0}, {listeners_[1], POLLIN, 0}};
    std::vector<uint64_t> tickets;
    for (const auto &c : connections_) {
        fds.push_back({c.second.fd, static_cast<short>(c.second.answering ? POLLOUT : POLLIN), 0});
        tickets.push_back(c.first);
    }
    if (poll(fds.data(), fds.size(), timeout()) < 0)
        return errno == EINTR;
    if (fds[0].revents) {
        char notes[64];
        ssize_t n;
        while ((n = read(signals_[0], notes, sizeof notes)) > 0)
            for (ssize_t i = 0; i < n; ++i)
                if (notes[i] != SIGCHLD)
                    signalled_ = true;
        reap();
    }
    for (int i = 1; i <= 2; ++i)
        if (fds[i].revents)
            accept(fds[i].fd);
    for (size_t i = 0; i < tickets.size(); ++i) {
        auto at = connections_.find(tickets[i]);
        if (!fds[3 + i].revents || at == connections_.end())
            continue;
        if (at->second.answering)
            writeTo(tickets[i]);
        else
            readFrom(tickets[i]);
    }
    // Read first: a request that came whole while the daemon was busy is not late.
    expire();
    return true;
}

void Daemon::flush()
{
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<uint64_t> tickets;
        for (const auto &c : connections_)
            if (c.second.answering) {
                fds.push_back({c.second.fd, POLLOUT, 0});
                tickets.push_back(c.first);
            }
        if (fds.empty())
            return;
        if (poll(fds.data(), fds.size(), timeout()) < 0 && errno != EINTR)
            return;
        for (size_t i = 0; i < tickets.size(); ++i)
            if (fds[i].revents && connections_.count(tickets[i]))
                writeTo(tickets[i]);
        expire();
    }
}

int Daemon::run()
{
    while (!signalled_ && !host_.stopping()) {
        serveQueue();
        for (const Host::Answer &a : host_.expired(monotonicNow()))
            answer(a.ticket, a.reply);
        if (host_.stopping() || !awaitEvents())
            break;
    }
    if (!host_.stopping()) {
        Reply reply;
        reply.code = host_.shutdown({}, reply);
        print(reply);
        shutdownReply_ = reply;
    }
    removeFiles();
    // Whatever still waits learns that the daemon is gone.
    for (auto &c : std::map<uint64_t, Connection>(connections_)) {
        if (c.first == shutdownTicket_)
            continue;
        Reply gone;
        complain(gone, "the daemon of " + folder_.path() + " shut down");
        gone.code = kExitFailed;
        answer(c.first, gone);
    }
    int rc = shutdownReply_.code;
    if (shutdownTicket_)
        answer(shutdownTicket_, shutdownReply_);
    flush();
    return rc == kExitOk ? kExitOk : kExitFailed;
}

// Served all the same (a copy made to be shared, say), but said: saves keep the file's mode.
void warnIfOthersRead(const ModelFolder &folder, const ModelStore &store)
{
    struct stat st;
    if (fstatat(folder.fd(), folder.name().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !(st.st_mode & (S_IRGRP | S_IROTH)))
        return;
    for (const Object &obj : store.objects())
        for (const Param &p : obj.params)
            if (p.name == "Password" && !p.value.empty()) {
                fprintf(stderr,
                        "servd-host: warning: %s holds a password and is readable by %s (mode %04o), as the daemon's "
                        "saves keep it: chmod 600 %s\n",
                        folder.modelPath().c_str(), st.st_mode & S_IROTH ? "every user" : "its group",
                        static_cast<unsigned>(st.st_mode & 07777), folder.modelPath().c_str());
                return;
            }
}

int fail(const std::string &error, int code = kExitFailed)
{
    fflush(stdout);
    fprintf(stderr, "servd-host: %s\n", error.c_str());
    return code;
}

} // namespace

int serveCommand(const HostOptions &options, const Args &args)
{
    if (!args.empty())
        return fail("serve takes no arguments", kExitUsage);
    std::string error;
    Limits limits;
    if (!readLimits(limits, error))
        return fail(error, kExitUsage);
    ModelFolder folder;
    if (!folder.open(options.model, error))
        return fail(error);
    ModelStore store;
    ModelFile file(folder);
    auto takeModel = [&] {
        if (!file.load(store, error, !options.force))
            return false;
        if (!file.exists() && !options.create) {
            error = "there is no model file " + folder.path() +
                    "; give --create to start from an empty one (servd-host --model " + folder.path() +
                    " --create serve)";
            return false;
        }
        // A save gives the new file the old one's owner, which only root can give another user's.
        if (file.exists() && geteuid() != 0 && file.owner() != geteuid()) {
            error = folder.path() + " belongs to user " + std::to_string(file.owner()) + ", and a save as user " +
                    std::to_string(geteuid()) + " could not keep that owner: serve it as its owner or as root";
            return false;
        }
        return true;
    };
    // Looked at before anything is made beside it, so a model refused leaves its folder as it was;
    // read again once the lock is held, since only then is it the daemon's.
    ModelLock lock;
    if (!takeModel() || !lock.take(folder, error))
        return fail(error);
    // Holding the lock, a temporary file of the model can only be what a save cut short left.
    if (int removed = ModelFile::removeLeftovers(folder))
        fprintf(stderr, "servd-host: removed %d temporary file%s a cut-short save left beside %s\n", removed,
                removed == 1 ? "" : "s", folder.path().c_str());
    if (!takeModel())
        return fail(error);
    warnIfOthersRead(folder, store);
    Library library;
    if (!library.load(options.lib, error) || !prepareEnvironment(options, error))
        return fail(error);
    int abstractName = bindAbstract(folder, error);
    if (abstractName < 0)
        return fail(error);
    Sandbox sandbox(folder);
    // What the started programs find by path: the model's folder (a program's own files beside it,
    // valgrind's logs in tests/memcheck) and the stand-ins.
    sandbox.reach(folderOf(folder.modelPath()), folder.fd());
    sandbox.reach(hostPaths().clientsDir);
    fflush(stdout);
    fflush(stderr);
    pid_t child = sandbox.prepare(error) ? sandbox.enter(options.argv, error) : -1;
    if (child != 0)
        close(abstractName); // the daemon's copy listens
    if (child < 0)
        return fail(error);
    if (child > 0) {
        lock.drop(); // the daemon's copy holds it
        return sandbox.keep(child);
    }

    if (!sandbox.mount(error))
        return fail(error);
    // Before init: every line the library writes from here on, to its uninit at the end, passes it.
    if (!keepsColours(options.colours) && !leaveOutColours())
        return fail("cannot make the output stream that leaves the colours out");
    // Made only once the sandbox stands: a serve refused on the way leaves no model behind.
    if (!file.exists() && !file.create(error))
        return fail(error);
    Host host(library, store, file, options.logSetting);
    Daemon daemon(host, folder, limits, abstractName);
    // Listening before init: the programs init starts report back at once.
    if (!daemon.open(error))
        return fail(error);
    if (options.init) {
        Reply reply;
        host.init({}, reply);
        print(reply);
    }
    if (!daemon.announce(sandbox.outerPid(), error))
        return fail(error);
    printf("servd-host: serving %s (pid %d)\n", folder.path().c_str(), static_cast<int>(sandbox.outerPid()));
    fflush(stdout);
    return daemon.run();
}

} // namespace servd
