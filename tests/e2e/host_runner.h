// SPDX-License-Identifier: MIT
// Running servd-host as the tests' subprocess: the daemon of a test's model and the commands that
// reach it, in a temporary folder of the test's own, and reading what the update-program
// stand-ins recorded.
#ifndef VOZIRORUZ_TESTS_E2E_HOST_RUNNER_H
#define VOZIRORUZ_TESTS_E2E_HOST_RUNNER_H

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace e2e {

using Env = std::map<std::string, std::string>;

struct RunResult {
    int status = -1; // exit status; 128 + signal when killed; -1 when it could not run
    std::string out;
    std::string err;
};

// A fresh folder under the build tree, removed again when the test passed.
class WorkDir {
public:
    WorkDir();
    ~WorkDir();
    WorkDir(const WorkDir &) = delete;
    WorkDir &operator=(const WorkDir &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Where a program's standard output goes: into its file, or onto a terminal of its own (a pty, as
// a user's shell gives it; isatty() holds there for it and for what it starts) whose output the
// test copies into the file byte for byte, no line end translated.
enum class Output {
    File,
    Terminal
};

// Starts a program (argv[0] is its path); env entries are added to (or replace those of) the
// test's environment.
pid_t startProgram(const std::vector<std::string> &argv, const Env &env, const std::string &outFile,
                   const std::string &errFile, Output output = Output::File);
// Waits at most timeoutSeconds (then kills it and fails the test).
RunResult finishProgram(pid_t pid, const std::string &outFile, const std::string &errFile, int timeoutSeconds = 60);

// env with tests/e2e/host_interposer.cpp preloaded into servd-host (and a sanitized build told that
// its runtime need not come first).
Env withInterposer(Env env);

// servd-host with --model model, then args (options first if any).
RunResult host(const std::string &model, const std::vector<std::string> &args, const Env &env = {},
               int timeoutSeconds = 60);

// "servd-host --model MODEL OPTIONS... serve", started by the test. Whatever still runs when the
// object goes is shut down.
class Daemon {
public:
    Daemon(const std::string &model, const std::vector<std::string> &options = {}, const Env &env = {},
           Output output = Output::File);
    ~Daemon();
    Daemon(const Daemon &) = delete;
    Daemon &operator=(const Daemon &) = delete;

    // True once it listens; false when serve ended first or did not listen in time.
    bool ready(int timeoutSeconds = 30);
    // shutdown as a command, then the result of serve.
    RunResult stop();
    // The signal to serve itself, or to the daemon named by the pid file; then the result of serve.
    RunResult signal(int sig, bool toPidFile);
    // The result of serve once it ended (waiting at most timeoutSeconds).
    RunResult finish(int timeoutSeconds = 60);

    pid_t servePid() const { return pid_; }
    // The pid in "<model>.pid" when it names a child of this serve; else 0.
    pid_t pidFromFile() const;
    // What serve wrote so far.
    std::string out() const;
    std::string err() const;

private:
    std::string model_;
    std::string served_; // the model, or the file it links to
    std::string outFile_, errFile_;
    pid_t pid_ = -1;
    bool finished_ = false;
    RunResult result_;
};

// What python3 prints running script with a file that holds text as its one argument (a script that
// reads a command's JSON back, as python3's json module reads it); fails the test when it fails.
std::string python3(const WorkDir &dir, const char *script, const std::string &text);

std::string readFile(const std::string &path);
// The usage text with every entry on one line: each line break before an indented line a blank.
std::string unwrapped(const std::string &usage);
bool fileExists(const std::string &path);
void writeFile(const std::string &path, const std::string &content);
std::vector<std::string> listDir(const std::string &path);

struct ClientRecord {
    std::string program;
    std::vector<std::string> args; // exact, from args0
    std::string conf;
    bool hasConf = false;
    std::string pid;
    bool done = false;
};

// The records of a stand-in log folder in start order.
std::vector<ClientRecord> readRecords(const std::string &logDir);
// Waits until n records exist and all are done. A wait that runs out fails the test with what it
// waited for. Returns what is there.
std::vector<ClientRecord> waitForRecords(const std::string &logDir, size_t n, int timeoutSeconds = 20);
// The same for the records from number first on only: one before may be of a program that a later
// stop by name ended before it could finish its record.
std::vector<ClientRecord> waitForRecordsFrom(const std::string &logDir, size_t first, size_t n,
                                             int timeoutSeconds = 20);

// Polls until mismatch() returns "" (it tells what it sees otherwise). When the time is up, fails
// the test with what it waited for and what it saw last, and returns false.
bool waitUntil(const std::string &what, const std::function<std::string()> &mismatch, int timeoutSeconds = 20);

} // namespace e2e

#endif
