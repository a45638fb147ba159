// SPDX-License-Identifier: MIT
// Stand-in for the update programs of the library's program table (one source, built under each
// name): it records how it was started and, like the real programs, goes to the background when
// asked; the ez-ipupdate stand-in then reports its status to the daemon through its socket.
//
// Records. Every start claims a free folder $VOZIRORUZ_CLIENT_LOG/<n>/ (n = 1, 2, ... in start
// order while nothing is removed; claimed with mkdir, so concurrent starts never share one) and
// writes there. The daemon checks the record folder once and hands it on open, its descriptor
// named by VOZIRORUZ_CLIENT_LOG_FD: then everything is made below that descriptor and no path is
// walked by name again (whoever may rename things beside the folder leads no record elsewhere).
// Without it the folder is made when missing and opened once by its path. Every file of a record
// is made new (O_EXCL, no link followed):
//   program    the program name and a newline
//   args0      the arguments after the program name, each followed by one NUL byte: the exact bytes
//   argv       the same, one argument a line, for reading (an argument holding a newline spans
//              lines; args0 is the exact form)
//   conf       a copy of the file named by -c as it was at the start, when readable
//   pid        the process id that stays: the background process after --daemon or -d, else this
//   report     ez-ipupdate in the background: the command it sent the daemon, one word a line;
//              report.out what the daemon answered (output, then errors), report.rc its exit code
//   stderr     the background process's standard error
//   done       empty; written last, once the record is complete
// Without VOZIRORUZ_CLIENT_LOG the program refuses to run (exit 2), so it never writes elsewhere; so
// does one whose VOZIRORUZ_CLIENT_LOG_FD names no open folder.
//
// Behaviour by program: its row of kBehaviours below (a program without one does not build).
// A program that reports does so in the background: when SERVD_HOST_SOCKET names the daemon's
// socket (a path, or @name for an abstract one), it sends it "notify status" obj_name=<--obj_name>
// Status=<$VOZIRORUZ_EZ_STATUS or Updated> Pid=<its pid>. In the foreground it records and exits
// (a foreground report could wait forever on a daemon that is waiting for this program).
// A background process lingers $VOZIRORUZ_CLIENT_LINGER seconds (default 0) before it ends, so
// tests can see it stopped by name. Its standard streams never stay on the starter's.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "protocol/protocol.h"
#include "whole_file.h"

#ifndef STANDIN_PROGRAM
#error "STANDIN_PROGRAM names the program this build stands in for"
#endif

namespace {

const char *const kProgram = STANDIN_PROGRAM;

constexpr const char *kLogSetting = environment::named("VOZIRORUZ_CLIENT_LOG");
constexpr const char *kLogFdSetting = environment::named("VOZIRORUZ_CLIENT_LOG_FD");
constexpr const char *kLingerSetting = environment::named("VOZIRORUZ_CLIENT_LINGER");
constexpr const char *kSocketSetting = environment::named("SERVD_HOST_SOCKET");
constexpr const char *kStatusSetting = environment::named("VOZIRORUZ_EZ_STATUS");

std::string optionValue(const std::vector<std::string> &args, const char *flag);

// The file noip2 -C writes: its options, one "name = value" a line.
std::string noipConfig(const std::vector<std::string> &args)
{
    std::string text = "# noip2 stand-in configuration\n";
    const char *flags[][2] = {{"-u", "username"}, {"-p", "password"}, {"-I", "interface"}, {"-U", "interval"}};
    for (const auto &f : flags)
        text += std::string(f[1]) + " = " + optionValue(args, f[0]) + "\n";
    return text;
}

// What a program does with the line the library starts it with.
struct Behaviour {
    const char *program;
    // With this flag it writes the file -c names (the text confText makes) and exits, 0 when it
    // could; null: it never writes one.
    const char *writesConf;
    std::string (*confText)(const std::vector<std::string> &args);
    bool needsConf;         // without the file -c names it exits 1
    const char *background; // the flag that sends it to the background; null: it always goes there
    bool reports;           // in the background it reports its status to the daemon
};

constexpr Behaviour kBehaviours[] = {
    {"ez-ipupdate", nullptr, nullptr, false, "--daemon", true},
    {"noip2", "-C", noipConfig, true, nullptr, false},
    {"phddns", nullptr, nullptr, true, "-d", false},
};

constexpr const Behaviour *behaviourOf(std::string_view program)
{
    for (const Behaviour &behaviour : kBehaviours)
        if (program == behaviour.program)
            return &behaviour;
    return nullptr;
}
static_assert(behaviourOf(STANDIN_PROGRAM) != nullptr,
              "the program STANDIN_PROGRAM names has no row in kBehaviours of platform/clients/standin.cpp");

bool writeAll(int fd, const std::string &content)
{
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return close(fd) == 0 && done == content.size();
}

// A file of the record, below its folder's descriptor. The records hold passwords: the owner's
// only, as the model is.
bool writeRecord(int record, const char *name, const std::string &content)
{
    int fd = openat(record, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    return fd >= 0 && writeAll(fd, content);
}

// The record folder: the daemon's descriptor, or the path opened once. -1 with the reason.
int openLog(const char *log, std::string &why)
{
    const char *given = getenv(kLogFdSetting);
    struct stat st;
    if (given && *given) {
        char *end = nullptr;
        long fd = strtol(given, &end, 10);
        if (*end != '\0' || fd < 0 || fd > 1 << 20 || fstat(static_cast<int>(fd), &st) != 0 || !S_ISDIR(st.st_mode)) {
            why = std::string("VOZIRORUZ_CLIENT_LOG_FD=") + given + " names no open folder";
            return -1;
        }
        // Nothing this program starts (it starts nothing) holds it on.
        fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
        return static_cast<int>(fd);
    }
    mkdir(log, 0700);
    int fd = open(log, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        why = std::string("cannot open ") + log + ": " + strerror(errno);
    return fd;
}

// The first free number is found by doubling and halving, so a long run with many thousands of
// records does not try every one of them at each start. The new folder's descriptor, or -1.
int claimRecord(int log, std::string &why)
{
    auto taken = [&](unsigned n) {
        struct stat st;
        return fstatat(log, std::to_string(n).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    };
    unsigned high = 1;
    while (high < (1u << 30) && taken(high))
        high *= 2;
    unsigned low = high / 2; // taken (or 0); high is free
    while (high - low > 1) {
        unsigned mid = low + (high - low) / 2;
        (taken(mid) ? low : high) = mid;
    }
    for (unsigned n = high; n < high + 1000000; ++n) {
        const std::string name = std::to_string(n);
        if (mkdirat(log, name.c_str(), 0700) == 0) {
            int fd = openat(log, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                why = "cannot open the record " + name + ": " + strerror(errno);
            return fd;
        }
        if (errno != EEXIST)
            break;
    }
    why = std::string("cannot make a record: ") + strerror(errno);
    return -1;
}

// Value of the option after flag, or "" when absent.
std::string optionValue(const std::vector<std::string> &args, const char *flag)
{
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == flag)
            return args[i + 1];
    return "";
}

bool hasFlag(const std::vector<std::string> &args, const char *flag)
{
    for (const std::string &a : args)
        if (a == flag)
            return true;
    return false;
}

void lingerThenEnd(int record, int code)
{
    const char *linger = getenv(kLingerSetting);
    writeRecord(record, "done", "");
    if (linger && atoi(linger) > 0)
        sleep(static_cast<unsigned>(atoi(linger)));
    _exit(code);
}

// Sends the status report and waits for the answer; both go into the record.
void reportStatus(int record, const std::vector<std::string> &args)
{
    const char *socket = getenv(kSocketSetting);
    if (!socket || !*socket)
        return;
    const char *status = getenv(kStatusSetting);
    std::vector<std::string> words = {"notify", "status", "obj_name=" + optionValue(args, "--obj_name"),
                                      std::string("Status=") + (status && *status ? status : "Updated"),
                                      "Pid=" + std::to_string(getpid())};
    std::string shown;
    for (const std::string &w : words)
        shown += w + "\n";
    writeRecord(record, "report", shown);

    servd::Reply reply;
    std::string error;
    if (!servd::exchange(socket, words, reply, error)) {
        reply.code = 1;
        reply.err = std::string(kProgram) + " (stand-in): " + error + "\n";
    }
    writeRecord(record, "report.out", servd::resultLine(reply) + reply.out + reply.err);
    writeRecord(record, "report.rc", std::to_string(reply.code) + "\n");
}

// Parent: returns in the parent never (exits 0). Child: detached, streams into the record.
void goBackground(int record)
{
    pid_t pid = fork();
    if (pid < 0) {
        perror(kProgram);
        exit(1);
    }
    if (pid > 0)
        _exit(0);
    setsid();
    int null = open("/dev/null", O_RDWR);
    int err = openat(record, "stderr", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
    }
    if (err >= 0)
        dup2(err, 2);
    // Nothing of the starter's (pipes a caller reads to the end, say) stays open here.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != record)
            close(fd);
}

// The file -C writes, by the path the library names, as the real program does.
bool writeConfig(const std::string &path, const std::string &content)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    return fd >= 0 && writeAll(fd, content);
}

} // namespace

int main(int argc, char **argv)
{
    const char *log = getenv(kLogSetting);
    if (!log || !*log) {
        fprintf(stderr, "%s (stand-in): VOZIRORUZ_CLIENT_LOG is not set; nothing recorded\n", kProgram);
        return 2;
    }
    std::string why;
    int folder = openLog(log, why);
    int record = folder >= 0 ? claimRecord(folder, why) : -1;
    if (record < 0) {
        fprintf(stderr, "%s (stand-in): nothing recorded under %s: %s\n", kProgram, log, why.c_str());
        return 2;
    }
    close(folder);

    std::vector<std::string> args(argv + 1, argv + argc);
    std::string exact, readable;
    for (const std::string &a : args) {
        exact += a;
        exact += '\0';
        readable += a + "\n";
    }
    writeRecord(record, "program", std::string(kProgram) + "\n");
    writeRecord(record, "args0", exact);
    writeRecord(record, "argv", readable);

    std::string confPath = optionValue(args, "-c");
    std::string conf;
    bool haveConf = !confPath.empty() && standin::readWholeFile(confPath, conf);
    if (haveConf)
        writeRecord(record, "conf", conf);

    constexpr const Behaviour &behaviour = *behaviourOf(STANDIN_PROGRAM);
    bool background = false;
    int code = 0;
    if (behaviour.writesConf && hasFlag(args, behaviour.writesConf)) {
        code = confPath.empty() || !writeConfig(confPath, behaviour.confText(args)) ? 1 : 0;
    } else {
        code = behaviour.needsConf && !haveConf ? 1 : 0;
        background = !behaviour.background || hasFlag(args, behaviour.background);
    }
    if (code != 0 || !background) {
        writeRecord(record, "pid", std::to_string(getpid()) + "\n");
        writeRecord(record, "done", "");
        return code;
    }

    goBackground(record);
    writeRecord(record, "pid", std::to_string(getpid()) + "\n");
    if (behaviour.reports)
        reportStatus(record, args);
    lingerThenEnd(record, 0);
}
