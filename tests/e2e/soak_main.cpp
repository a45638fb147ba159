// SPDX-License-Identifier: MIT
// The soak: one daemon with the production library and the stand-in clients, driven through its
// socket by a seeded random mix of operations over a model; after every operation the model file,
// the values a get shows and the update programs running in the sandbox are checked against the
// soak's own picture: exactly the programs the configuration asks for run, and once the programs
// started have reported, the model says what runs (each client's Status and Pid). It prints the
// operations, their rate and the daemon's resident memory after the first tenth and at the end, and
// fails on a broken check or on more than 256 KiB of growth. Then, in a phase of its own, the daemon
// is restarted (shutdown, then serve on the model it saved) several times, each life checked the
// same way. With --memcheck the daemon runs under valgrind, whose verdict on every life decides
// instead of the resident memory (valgrind's own bookkeeping grows with every allocation).
// usage: soak [OPERATIONS] [--memcheck]
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "model/model_store.h"
#include "protocol/protocol.h"
#include "sandbox_processes.h"
#include "soak_model.h"
#include "soak_ops.h"

extern char **environ;

namespace {

using soak::Model;
using soak::Op;
using soak::Running;

constexpr long kGrowthLimitKiB = 256;
constexpr unsigned kSeed = 20240611;
// How long the soak waits, by the clock, for serve to start its daemon, for the programs an
// operation asks for to run and report, and for serve to end after a shutdown.
constexpr double kStartSeconds = 120;
constexpr double kProgramSeconds = 10;
constexpr double kEndSeconds = 30;
constexpr double kEndSecondsUnderValgrind = 300;

double now()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

void sleepMs(long ms)
{
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

// Asks done() every pause until it holds or the clock says the limit has passed: true when it held.
// The limit is time, not a count of pauses, which a loaded machine would stretch.
template <typename Done>
bool waitUntil(double seconds, long pauseMs, Done done)
{
    const double until = now() + seconds;
    for (;;) {
        if (done())
            return true;
        if (now() >= until)
            return false;
        sleepMs(pauseMs);
    }
}

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

int removeEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return remove(path);
}

void removeTree(const std::string &path)
{
    nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string fingerprint(const std::string &path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return "absent";
    return std::to_string(st.st_ino) + "/" + std::to_string(st.st_size) + "/" + std::to_string(st.st_mtim.tv_sec) +
           "." + std::to_string(st.st_mtim.tv_nsec);
}

std::string joined(const std::vector<std::string> &words)
{
    std::string text;
    for (const std::string &w : words)
        text += (text.empty() ? "" : " ") + w;
    return text;
}

class Soak {
public:
    Soak(unsigned long operations, bool memcheck) : operations_(operations), memcheck_(memcheck) {}
    int run();

private:
    bool start(bool fresh);
    bool stop();
    bool runOne(std::mt19937 &rng, std::map<std::string, unsigned long> &kinds);
    bool restarts(std::mt19937 &rng, std::map<std::string, unsigned long> &kinds);
    bool judgeValgrind();
    bool check(const Op &op, const servd::Reply &reply);
    std::string compareFile();
    std::string compareObject(const servd::ModelStore &store, const std::string &path, bool masked);
    std::string readBack(const std::string &path);
    std::string awaitRunning();
    std::string awaitReports();
    std::string checkModelSide();
    Running observed();
    int finish(bool passed);
    bool fail(const std::string &what);

    unsigned long operations_;
    bool memcheck_;
    std::string run_ = std::string(E2E_BUILD_DIR) + "/run/soak";
    std::string model_ = run_ + "/model";
    pid_t serve_ = -1;
    pid_t servePid_ = -1;
    pid_t daemon_ = 0;
    Model picture_;
    Running running_;
    unsigned long done_ = 0;
    unsigned long lives_ = 0;
    unsigned long cleanLives_ = 0;
    std::string current_;
};

bool Soak::fail(const std::string &what)
{
    fprintf(stderr, "soak: FAILED at operation %lu (%s): %s\n", done_, current_.c_str(), what.c_str());
    return false;
}

// A fresh run starts from the soak's model; a restart from the file the last daemon saved.
bool Soak::start(bool fresh)
{
    if (fresh) {
        removeTree(run_);
        mkdir((std::string(E2E_BUILD_DIR) + "/run").c_str(), 0755);
        mkdir(run_.c_str(), 0755);
        std::ofstream(model_) << picture_.text();
    }

    std::vector<std::string> argv;
    if (memcheck_)
        argv = {"/usr/bin/valgrind",
                "--leak-check=full",
                "--show-leak-kinds=definite,indirect",
                "--errors-for-leak-kinds=definite,indirect",
                "--error-exitcode=99",
                "--log-file=" + run_ + "/valgrind.%p.log"};
    argv.insert(argv.end(), {E2E_HOST, "--model", model_, "--stand-in-clients", "serve"});
    std::vector<char *> args;
    for (std::string &a : argv)
        args.push_back(&a[0]);
    args.push_back(nullptr);
    // The stand-ins stay until the library stops them, so what runs shows what the cycles did.
    setenv("VOZIRORUZ_CLIENT_LOG", (run_ + "/client-log").c_str(), 1);
    setenv("VOZIRORUZ_CLIENT_LINGER", "86400", 1);
    setenv("VOZIRORUZ_EZ_STATUS", "Updated", 1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (run_ + "/daemon.out").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (run_ + "/daemon.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int rc = posix_spawn(&serve_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return fail(std::string("cannot start ") + args[0] + ": " + strerror(rc));
    servePid_ = serve_;
    bool ended = false;
    if (waitUntil(kStartSeconds, 20, [&] {
            if (waitpid(serve_, nullptr, WNOHANG) == serve_)
                return ended = true;
            daemon_ = e2e::daemonPid(model_);
            return daemon_ > 0 && e2e::parentOf(daemon_) == serve_;
        })) {
        if (!ended)
            return true;
        serve_ = -1;
        return fail("serve ended: " + slurp(run_ + "/daemon.err"));
    }
    return fail("waited " + std::to_string(static_cast<int>(kStartSeconds)) + " s for serve (pid " +
                std::to_string(serve_) + ") to start its daemon for " + model_ + "; saw " +
                (daemon_ > 0 ? "pid " + std::to_string(daemon_) + " in the pid file, not serve's child"
                             : std::string("no daemon pid")) +
                "; serve wrote: " + slurp(run_ + "/daemon.err").substr(0, 2000));
}

std::string Soak::compareObject(const servd::ModelStore &store, const std::string &path, bool masked)
{
    auto expected = picture_.expected();
    auto at = expected.find(path);
    if (at == expected.end())
        return store.find(path) ? path + " is there, but was deleted" : "";
    for (const auto &param : at->second) {
        std::string want = param.second;
        if (masked && param.first == "Password" && !want.empty())
            want = "********";
        if (!store.has(path, param.first))
            return path + param.first + " is missing, expected \"" + want + "\"";
        std::string got = store.value(path, param.first);
        if (got != want)
            return path + param.first + " is \"" + got + "\", expected \"" + want + "\"";
    }
    return "";
}

std::string Soak::compareFile()
{
    servd::ModelStore store;
    std::string error;
    if (!servd::ModelStore::parse(slurp(model_), store, error))
        return "the model file does not read: " + error;
    for (const auto &object : picture_.expected())
        if (std::string why = compareObject(store, object.first, false); !why.empty())
            return "model file: " + why;
    for (const std::string &path : picture_.absent())
        if (store.find(path))
            return "model file: " + path + " is there, but was deleted";
    return "";
}

std::string Soak::readBack(const std::string &path)
{
    servd::Reply reply;
    std::string error;
    if (!servd::exchange(servd::socketPathOf(model_), {"get", path}, reply, error))
        return "get " + path + ": " + error;
    if (reply.code != 0)
        return "get " + path + " failed: " + reply.err;
    // The get's result in the answer's fields, and the object in the model file's own form.
    if (reply.op != "get" || reply.result != 0)
        return "get " + path + " answered " + servd::resultLine(reply) + reply.out;
    servd::ModelStore store;
    if (!servd::ModelStore::parse(reply.out, store, error))
        return "get " + path + " printed what does not read: " + error;
    if (std::string why = compareObject(store, path, true); !why.empty())
        return "get: " + why;
    return "";
}

// The hostname path an ez-ipupdate runs for.
std::string objNameOf(const e2e::SandboxProcess &p)
{
    auto at = std::find(p.args.begin(), p.args.end(), "--obj_name");
    return at != p.args.end() && at + 1 != p.args.end() ? *(at + 1) : "";
}

Running Soak::observed()
{
    Running now;
    for (const e2e::SandboxProcess &p : e2e::sandboxProcesses(daemon_)) {
        if (p.name == "phddns")
            ++now.phddns;
        // The first command of a noip2 line writes its file and ends; the second stays.
        if (p.name == "noip2" && std::find(p.args.begin(), p.args.end(), "-C") == p.args.end())
            ++now.noip2;
        if (p.name == "ez-ipupdate")
            now.ezIpupdate.insert(objNameOf(p));
    }
    return now;
}

// Stopped programs may take a moment to be gone; started ones are there once the answer came.
std::string Soak::awaitRunning()
{
    Running seen;
    if (waitUntil(kProgramSeconds, 2, [&] { return (seen = observed()) == running_; }))
        return "";
    return "waited " + std::to_string(static_cast<int>(kProgramSeconds)) +
           " s for the programs the model asks for: in the sandbox run " + seen.describe() + "; expected " +
           running_.describe();
}

// Each program started keeps a record; once it is done, an ez-ipupdate's report has had its
// answer. A record left undone by a program that no longer runs is of one a stop ended. Both kinds
// are of no further use and go; the wait is over when no other is left.
std::string Soak::awaitReports()
{
    const std::string log = run_ + "/client-log";
    std::vector<std::string> pending;
    std::string answered; // a report answered with an error ends the wait
    const bool over = waitUntil(kProgramSeconds, 2, [&] {
        std::vector<std::string> records;
        if (DIR *dir = opendir(log.c_str())) {
            while (struct dirent *entry = readdir(dir))
                if (entry->d_name[0] != '.')
                    records.push_back(log + "/" + entry->d_name);
            closedir(dir);
        }
        std::set<std::string> live;
        for (const e2e::SandboxProcess &p : e2e::sandboxProcesses(daemon_))
            live.insert(std::to_string(p.inner) + "\n");
        pending.clear();
        for (const std::string &record : records) {
            struct stat st;
            if (stat((record + "/done").c_str(), &st) == 0) {
                std::string rc = slurp(record + "/report.rc");
                if (stat((record + "/report").c_str(), &st) == 0 && rc != "0\n") {
                    answered =
                        "the report in " + record + " was answered with " + rc + ": " + slurp(record + "/report.out");
                    return true;
                }
                removeTree(record);
                continue;
            }
            // The pid file is whole once it ends in its line end.
            std::string pid = slurp(record + "/pid");
            if (!pid.empty() && pid.back() == '\n' && live.count(pid) == 0) {
                removeTree(record);
                continue;
            }
            pending.push_back(record);
        }
        return pending.empty();
    });
    if (over)
        return answered;
    return "waited " + std::to_string(static_cast<int>(kProgramSeconds)) +
           " s for the programs' records to be done: " + std::to_string(pending.size()) + " not done, the first " +
           pending.front() + " of " + slurp(pending.front() + "/program");
}

// What the model says of what runs: a client with a program running is "Connecting", "Updated" or
// "Error", as its program last reported; one without is "Disabled", "Error_Misconfigured" or "Error";
// a Pid names a running ez-ipupdate of that client, or is empty.
std::string Soak::checkModelSide()
{
    servd::ModelStore store;
    std::string error;
    if (!servd::ModelStore::parse(slurp(model_), store, error))
        return "the model file does not read: " + error;
    std::map<std::string, std::set<std::string>> pids; // by client path
    for (const e2e::SandboxProcess &p : e2e::sandboxProcesses(daemon_, "ez-ipupdate")) {
        const std::string host = objNameOf(p);
        pids[host.substr(0, host.find("Hostname."))].insert(std::to_string(p.inner));
    }
    static const std::set<std::string> kRunning = {"Connecting", "Updated", "Error"};
    static const std::set<std::string> kNotRunning = {"Disabled", "Error_Misconfigured", "Error"};
    for (int c = 1; c <= soak::kClients; ++c) {
        if (!picture_.clients[c - 1].present)
            continue;
        const std::string path = soak::clientPath(c);
        const Running wants = picture_.wantedFor(c);
        const bool runs = !wants.ezIpupdate.empty() || wants.phddns != 0 || wants.noip2 != 0;
        const std::string status = store.has(path, "Status") ? store.value(path, "Status") : "<none>";
        const std::string pid = store.has(path, "X_QUORVA_COM_Pid") ? store.value(path, "X_QUORVA_COM_Pid") : "";
        if ((runs ? kRunning : kNotRunning).count(status) == 0)
            return path + "Status is \"" + status + "\" with " + (runs ? wants.describe() : "nothing") + " running";
        if (!pid.empty() && pids[path].count(pid) == 0)
            return path + "X_QUORVA_COM_Pid is " + pid + ", which names no ez-ipupdate of it that runs";
    }
    return "";
}

bool Soak::check(const Op &op, const servd::Reply &reply)
{
    if (reply.code != op.code)
        return fail("exit code " + std::to_string(reply.code) + ", expected " + std::to_string(op.code) + ": " +
                    reply.out + reply.err);
    if (!op.mustSay.empty() && reply.err.find(op.mustSay) == std::string::npos)
        return fail("the errors do not say \"" + op.mustSay + "\": " + reply.err);
    if (op.code == 0) {
        if (op.apply)
            op.apply(picture_);
        if (!op.interface.empty())
            picture_.takeAddress(op.interface, op.address);
    }
    // Whatever the operation, what runs is exactly what the configuration asks for.
    running_ = picture_.wanted();
    // What committed reads back; what was refused left everything as it was.
    for (const std::string &path : op.readBack)
        if (std::string why = readBack(path); !why.empty())
            return fail(why);
    if (std::string why = compareFile(); !why.empty())
        return fail(why);
    if (std::string why = awaitRunning(); !why.empty())
        return fail(why);
    if (std::string why = awaitReports(); !why.empty())
        return fail(why);
    if (std::string why = checkModelSide(); !why.empty())
        return fail(why);
    return true;
}

// Every process of the life that ended has a valgrind log: serve, which keeps the sandbox, and the
// daemon in it (pid 1 there). Each program the daemon started has one of its own from the fork
// before its exec, with nothing in it: those go. The two are judged and go too, so the next life
// writes its own.
bool Soak::judgeValgrind()
{
    const std::vector<std::string> logs = {"valgrind." + std::to_string(servePid_) + ".log", "valgrind.1.log"};
    if (DIR *dir = opendir(run_.c_str())) {
        while (struct dirent *entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name.rfind("valgrind.", 0) == 0 && name != logs[0] && name != logs[1])
                unlink((run_ + "/" + name).c_str());
        }
        closedir(dir);
    }
    bool clean = true;
    for (const std::string &name : logs) {
        std::string log = slurp(run_ + "/" + name);
        if (log.empty()) {
            fprintf(stderr, "soak: no valgrind log %s\n", name.c_str());
            clean = false;
            continue;
        }
        bool ok = log.find("ERROR SUMMARY: 0 errors") != std::string::npos &&
                  (log.find("All heap blocks were freed") != std::string::npos ||
                   (log.find("definitely lost: 0 bytes") != std::string::npos &&
                    log.find("indirectly lost: 0 bytes") != std::string::npos));
        if (!ok) {
            fprintf(stderr, "soak: valgrind: NOT clean (%s)\n", (run_ + "/" + name).c_str());
            rename((run_ + "/" + name).c_str(), (run_ + "/failed-" + std::to_string(done_) + "-" + name).c_str());
        } else {
            unlink((run_ + "/" + name).c_str());
        }
        clean = clean && ok;
    }
    return clean;
}

// Shuts the daemon down: true when serve ended well and, under valgrind, both logs are clean.
bool Soak::stop()
{
    servd::Reply reply;
    std::string error;
    if (!servd::exchange(servd::socketPathOf(model_), {"shutdown"}, reply, error))
        kill(serve_, SIGTERM);
    int status = 0;
    pid_t ended = 0;
    const double limit = memcheck_ ? kEndSecondsUnderValgrind : kEndSeconds;
    if (!waitUntil(limit, 20,
                   [&] {
                       ended = waitpid(serve_, &status, WNOHANG);
                       return ended > 0 || (ended < 0 && errno != EINTR);
                   }) ||
        ended < 0) {
        fprintf(stderr, "soak: waited %d s for serve (pid %d) to end after shutdown (%s); stopping it: %s\n",
                static_cast<int>(limit), static_cast<int>(serve_),
                error.empty() ? "answered" : ("not answered: " + error).c_str(),
                slurp(run_ + "/daemon.err").substr(0, 2000).c_str());
        kill(serve_, SIGKILL);
        while (waitpid(serve_, &status, 0) < 0 && errno == EINTR) {
        }
        serve_ = -1;
        return false;
    }
    serve_ = -1;
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    bool passed = true;
    if (code != 0) {
        fprintf(stderr, "soak: serve ended with %d%s: %s\n", code, code == 99 ? " (valgrind found errors)" : "",
                slurp(run_ + "/daemon.err").substr(0, 2000).c_str());
        passed = false;
    }
    if (memcheck_) {
        const bool clean = judgeValgrind();
        lives_ += 1;
        cleanLives_ += clean ? 1 : 0;
        passed = passed && clean;
    }
    return passed;
}

int Soak::finish(bool passed)
{
    if (serve_ > 0)
        passed = stop() && passed;
    if (memcheck_)
        printf("soak: valgrind: %lu of %lu lives clean (serve and the daemon of each)\n", cleanLives_, lives_);
    printf("soak: %s\n", passed ? "passed" : "FAILED");
    return passed ? 0 : 1;
}

bool Soak::runOne(std::mt19937 &rng, std::map<std::string, unsigned long> &kinds)
{
    Op op = soak::nextOp(rng, picture_, done_);
    // A status report comes from the program that runs for its hostname, with that program's pid.
    if (!op.pidOf.empty()) {
        std::string pid;
        for (const e2e::SandboxProcess &p : e2e::sandboxProcesses(daemon_, "ez-ipupdate"))
            if (objNameOf(p) == op.pidOf)
                pid = std::to_string(p.inner);
        if (pid.empty())
            return fail("no ez-ipupdate runs for " + op.pidOf + " to report");
        op.words.push_back("Pid=" + pid);
    }
    current_ = joined(op.words);
    ++kinds[op.kind];
    servd::Reply reply;
    std::string error;
    if (!servd::exchange(servd::socketPathOf(model_), op.words, reply, error))
        return fail(error);
    return check(op, reply);
}

// Daemon restarts, apart from the phase whose memory is judged: each life starts from the model the
// last one saved, its init must start exactly what the configuration asks for, and a few operations
// follow. (The sandbox's programs end with their daemon, so doubling across lives shows in the unit
// tests, not here.)
bool Soak::restarts(std::mt19937 &rng, std::map<std::string, unsigned long> &kinds)
{
    const unsigned long lives = std::max(3ul, operations_ / 2000);
    constexpr int kOpsPerLife = 20;
    for (unsigned long life = 1; life <= lives; ++life) {
        current_ = "restart " + std::to_string(life);
        ++kinds["daemon restart"];
        if (!stop())
            return fail("the daemon did not end well");
        if (!start(false))
            return false;
        running_ = picture_.wanted();
        if (std::string why = awaitRunning(); !why.empty())
            return fail(why);
        if (std::string why = compareFile(); !why.empty())
            return fail(why);
        if (std::string why = awaitReports(); !why.empty())
            return fail(why);
        if (std::string why = checkModelSide(); !why.empty())
            return fail(why);
        for (int i = 0; i < kOpsPerLife; ++i, ++done_)
            if (!runOne(rng, kinds))
                return false;
    }
    return true;
}

int Soak::run()
{
    const std::string machineFiles[] = {"/etc/phlinux.conf", "/tmp/noip"};
    std::map<std::string, std::string> before;
    for (const std::string &f : machineFiles)
        before[f] = fingerprint(f);
    current_ = "init";
    if (!start(true))
        return finish(false);
    running_ = picture_.wanted();
    if (std::string why = awaitRunning(); !why.empty())
        return finish(fail(why));
    if (std::string why = awaitReports(); !why.empty())
        return finish(fail(why));
    if (std::string why = checkModelSide(); !why.empty())
        return finish(fail(why));

    std::mt19937 rng(kSeed);
    std::map<std::string, unsigned long> kinds;
    long rssTenth = -1;
    const double began = now();
    for (done_ = 1; done_ <= operations_; ++done_) {
        if (!runOne(rng, kinds))
            return finish(false);
        if (done_ == (operations_ + 9) / 10)
            rssTenth = e2e::residentKiB(daemon_);
    }
    const double seconds = now() - began;
    long rssEnd = e2e::residentKiB(daemon_);
    const unsigned long judged = done_ - 1;
    const double restartsBegan = now();
    if (!restarts(rng, kinds))
        return finish(false);
    const double restartSeconds = now() - restartsBegan;
    --done_;

    printf("soak: %lu operations (seed %u) in %.1f s: %.1f operations/s\n", judged, kSeed, seconds, judged / seconds);
    printf("soak: then %lu daemon restarts with %lu operations in %.1f s\n", kinds["daemon restart"], done_ - judged,
           restartSeconds);
    std::string mix;
    for (const auto &k : kinds)
        mix += (mix.empty() ? "" : ", ") + k.first + " " + std::to_string(k.second);
    printf("soak: mix: %s\n", mix.c_str());
    printf("soak: daemon resident memory after %lu operations: %ld KiB, at the end: %ld KiB (%+ld KiB)%s\n",
           (operations_ + 9) / 10, rssTenth, rssEnd, rssEnd - rssTenth,
           memcheck_ ? ", under valgrind: not judged" : "");
    bool passed = true;
    if (!memcheck_ && (rssTenth < 0 || rssEnd < 0 || rssEnd - rssTenth > kGrowthLimitKiB)) {
        fprintf(stderr, "soak: the daemon's resident memory grew by more than %ld KiB\n", kGrowthLimitKiB);
        passed = false;
    }
    // The library's client files were the sandbox's own.
    for (const std::string &f : machineFiles)
        if (fingerprint(f) != before[f]) {
            fprintf(stderr, "soak: the machine's %s changed\n", f.c_str());
            passed = false;
        }
    for (const char *own : {"/model.run/etc/phlinux.conf", "/model.run/tmp/noip"})
        if (fingerprint(run_ + own) == "absent") {
            fprintf(stderr, "soak: the sandbox's %s was never written\n", own);
            passed = false;
        }
    return finish(passed);
}

} // namespace

int main(int argc, char **argv)
{
    unsigned long operations = 2000;
    bool memcheck = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        char *end = nullptr;
        unsigned long n = strtoul(arg.c_str(), &end, 10);
        if (arg == "--memcheck")
            memcheck = true;
        else if (!arg.empty() && *end == '\0' && n > 0)
            operations = n;
        else {
            fprintf(stderr, "usage: soak [OPERATIONS] [--memcheck]\n");
            return 2;
        }
    }
    return Soak(operations, memcheck).run();
}
