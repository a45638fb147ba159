// SPDX-License-Identifier: MIT
// The calling side of the served commands: each goes to the daemon of its model and prints what the
// daemon answers. run plays a scenario through the running daemon, or through one of its own that
// it starts for the scenario and shuts down at the end.
#include <errno.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "command_table.h"
#include "host_paths.h"
#include "model/model_file.h"
#include "protocol/protocol.h"
#include "scenario.h"

extern char **environ;

namespace servd {
namespace {

int fail(const std::string &message, int code)
{
    fflush(stdout);
    fprintf(stderr, "servd-host: %s\n", message.c_str());
    return code;
}

void sleepMs(long ms)
{
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

// The command that serves the model in the background, as examples/run serves its own: the demo's
// model with its log on the console and the stand-in programs.
std::string noDaemon(const HostOptions &options)
{
    std::vector<std::string> serve = {options.argv.empty() ? "servd-host" : options.argv[0], "--model", options.model};
    std::string demo, error;
    if (!hostPaths().model.empty() && resolveModelPath(hostPaths().model, demo, error) && demo == options.model)
        serve.insert(serve.end(), {"--log", "72", "--stand-in-clients"});
    struct stat st;
    if (stat(options.model.c_str(), &st) != 0 && errno == ENOENT)
        serve.push_back("--create");
    serve.push_back(daemonCommand().name);
    return "no daemon serves " + shownBytes(options.model) + "; start one with: " + shownBytes(joinWords(serve)) + " &";
}

// The user a daemon of this model runs as, besides root: the model's owner (this process's user
// while there is no file).
uid_t modelOwner(const HostOptions &options)
{
    struct stat st;
    return stat(options.model.c_str(), &st) == 0 ? st.st_uid : geteuid();
}

// Who answered a command: said before the answer when that is not one's own daemon, or when the
// model's folder is another user's (who can put what she likes at the names the client tries).
struct Answerer {
    uid_t uid = static_cast<uid_t>(-1);
    pid_t pid = 0;
};

void sayWhoAnswered(const HostOptions &options, const Answerer &who)
{
    const size_t slash = options.model.rfind('/');
    const std::string folder = slash == 0 ? "/" : options.model.substr(0, slash);
    struct stat st;
    const bool othersFolder = stat(folder.c_str(), &st) == 0 && st.st_uid != geteuid();
    if (!othersFolder && who.uid == geteuid())
        return;
    std::string daemon = "the daemon of user " + std::to_string(who.uid);
    if (who.pid > 0)
        daemon += " (pid " + std::to_string(who.pid) + ")";
    fflush(stdout);
    if (othersFolder)
        fprintf(stderr, "servd-host: the model's folder %s belongs to user %u: this answer comes from %s\n",
                shownBytes(folder).c_str(), static_cast<unsigned>(st.st_uid), daemon.c_str());
    else
        fprintf(stderr, "servd-host: this answer comes from %s, not from one of user %u\n", daemon.c_str(),
                static_cast<unsigned>(geteuid()));
    fflush(stderr);
}

// A connection to the daemon: through its socket file, or inside its sandbox (where that may be
// hidden) through the abstract socket. The address it took, or -1: nothing answers (error empty), or
// what answers is not the model's daemon (error says who, and nothing was sent to it).
int connectDaemon(const HostOptions &options, std::string &address, std::string &error, Answerer &who)
{
    for (const std::string &candidate : {socketPathOf(options.model), abstractAddressOf(options.model)}) {
        int fd = connectToDaemon(candidate, modelOwner(options), error, who.uid, who.pid);
        if (fd >= 0) {
            address = candidate;
            return fd;
        }
        if (errno == EPERM)
            return -1;
    }
    error.clear();
    return -1;
}

// The result line is the client's own, made from the answer's fields, and no control byte of an
// answer reaches the terminal; the protocol's messages quote addresses and the model's path as
// they are. With --json standard output is the answer's JSON alone: the result line goes before the
// errors.
void print(const Reply &reply, bool answered, const std::string &error, bool json = false)
{
    if (!answered) {
        fail(shownBytes(error), kExitFailed);
        return;
    }
    const std::string result = resultLine(reply);
    fputs(((json ? "" : result) + shownLines(reply.out)).c_str(), stdout);
    fflush(stdout);
    fputs(((json ? result : "") + shownLines(reply.err)).c_str(), stderr);
    fflush(stderr);
}

int send(const HostOptions &options, const std::string &address, const std::vector<std::string> &words)
{
    Reply reply;
    std::string error;
    Answerer who;
    int fd = connectToDaemon(address, modelOwner(options), error, who.uid, who.pid);
    if (fd >= 0)
        sayWhoAnswered(options, who);
    bool answered = fd >= 0 && exchangeOn(fd, words, reply, error);
    print(reply, answered, error);
    return answered ? reply.code : kExitFailed;
}

// Once shutdown is answered the daemon is going: it is gone when its lock is free.
void awaitEnd(const HostOptions &options)
{
    ModelFolder folder;
    std::string error;
    if (!folder.open(options.model, error))
        return;
    for (int waited = 0; waited < 10000; waited += 10) {
        ModelLock lock;
        if (lock.take(folder, error) || !lock.busy())
            return;
        sleepMs(10);
    }
}

int refuseDaemonOptions(const HostOptions &options, const std::string &command)
{
    return fail(options.daemonOptions.front() + " is an option of " + daemonCommand().name + "; " + command +
                    " goes to the running daemon, which has its own (see --help)",
                kExitUsage);
}

// A wait right below a served command is announced before that command goes: the reports that come
// in until the wait itself arrives are held by the daemon and written then, under the wait's
// heading, however soon the programs the command started report.
void announceWait(const HostOptions &options, const std::string &address, const std::vector<std::string> &wait)
{
    std::vector<std::string> words = {wait[0], kAheadWord};
    words.insert(words.end(), wait.begin() + 1, wait.end());
    Reply ignored;
    std::string error;
    // A refusal is the wait's own, told when its line is played.
    exchange(address, words, ignored, error, modelOwner(options));
}

// A line of a scenario: a command run here is run here, the served ones go to the daemon.
int playLine(const HostOptions &options, const std::string &address, const std::vector<std::string> &words,
             const std::vector<std::string> &next)
{
    const Command *command = findCommand(words[0]);
    if (command && !command->inScenario)
        return fail(words[0] + " cannot be used inside a scenario", kExitUsage);
    if (command && command->here)
        return command->here(options, Args(words.begin() + 1, words.end()));
    const Command *following = next.empty() ? nullptr : findCommand(next[0]);
    if (command && !command->announcedAhead && following && following->announcedAhead)
        announceWait(options, address, next);
    return send(options, address, words);
}

// Starts "servd-host --model M <daemon options> serve" and waits until it listens. The pid, or -1
// with its exit status in status when it ended first.
pid_t startPrivateDaemon(const HostOptions &options, int &status)
{
    std::vector<std::string> argv = {"servd-host", "--model", options.model};
    argv.insert(argv.end(), options.daemonOptions.begin(), options.daemonOptions.end());
    argv.push_back(daemonCommand().name);
    std::vector<char *> args;
    for (std::string &a : argv)
        args.push_back(&a[0]);
    args.push_back(nullptr);
    fflush(stdout);
    fflush(stderr);
    pid_t pid;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, args.data(), environ) != 0) {
        status = fail(std::string("cannot start a daemon for the scenario: ") + strerror(errno), kExitFailed);
        return -1;
    }
    // Valgrind and a busy machine make the start slow; a daemon that never listens is given up on.
    for (int waited = 0; waited < 120000; waited += 20) {
        int wstatus;
        if (waitpid(pid, &wstatus, WNOHANG) == pid) {
            status = WIFEXITED(wstatus) && WEXITSTATUS(wstatus) != 0 ? WEXITSTATUS(wstatus) : kExitFailed;
            return -1;
        }
        std::string error;
        int fd = connectTo(socketPathOf(options.model), error);
        if (fd >= 0) {
            close(fd);
            return pid;
        }
        sleepMs(20);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    status = fail("the daemon for the scenario did not start listening", kExitFailed);
    return -1;
}

} // namespace

int forwardCommand(const HostOptions &options, const std::vector<std::string> &words)
{
    if (!options.daemonOptions.empty())
        return refuseDaemonOptions(options, words[0]);
    // What the host refuses of the words needs no daemon: refused alike with one or without.
    const Command *command = findCommand(words[0]);
    std::string why;
    if (command && command->check && !command->check(Args(words.begin() + 1, words.end()), why))
        return fail(why, kExitUsage);
    if (!(why = requestRefusal(words)).empty())
        return fail(why, kExitUsage);
    std::string address, error;
    Answerer who;
    int fd = connectDaemon(options, address, error, who);
    if (fd < 0)
        return fail(error.empty() ? noDaemon(options) : shownBytes(error), kExitFailed);
    sayWhoAnswered(options, who);
    Reply reply;
    bool answered = exchangeOn(fd, words, reply, error);
    print(reply, answered, error, options.json);
    // Whatever uninit gave, a daemon that took the command goes.
    if (command && command->endsDaemon && answered && reply.code != kExitUsage)
        awaitEnd(options);
    return answered ? reply.code : kExitFailed;
}

int runCommand(const HostOptions &options, const Args &args)
{
    if (args.size() != 1)
        return fail("run takes one scenario file (- for standard input)", kExitUsage);
    std::string text;
    if (!readScenario(args[0], text))
        return kExitFailed;
    std::string address, error;
    Answerer who;
    int probe = connectDaemon(options, address, error, who);
    if (probe < 0 && !error.empty())
        return fail(shownBytes(error), kExitFailed);
    if (probe >= 0) {
        close(probe);
        if (!options.daemonOptions.empty())
            return refuseDaemonOptions(options, "run");
        return playScenario(args[0], text, [&](const std::vector<std::string> &words, const Args &next) {
            return playLine(options, address, words, next);
        });
    }

    int status = 0;
    pid_t daemon = startPrivateDaemon(options, status);
    if (daemon < 0)
        return status;
    address = socketPathOf(options.model);
    int rc = playScenario(args[0], text, [&](const std::vector<std::string> &words, const Args &next) {
        return playLine(options, address, words, next);
    });
    int down = send(options, address, {endingCommand().name});
    int wstatus = 0;
    while (waitpid(daemon, &wstatus, 0) < 0 && errno == EINTR) {
    }
    int ended = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : kExitFailed;
    return rc != 0 ? rc : down != 0 ? down : ended;
}

} // namespace servd
