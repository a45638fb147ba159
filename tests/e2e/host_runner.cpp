// SPDX-License-Identifier: MIT
// Subprocess and file helpers of the end-to-end tests.
#include "host_runner.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "protocol/protocol.h"
#include "sandbox_processes.h"

// Starts programs as child processes, waits for them within a time limit and reads back what they
// left in files. startProgram sends a child's output to two files, and finishProgram reaps the
// child and reads them. host() chains the two for one command, while Daemon keeps the pid between
// them so that a test can send commands to a serve still running. A child can be reaped only once,
// so Daemon stores the result along with finished_ and hands out that copy afterwards. Waits poll
// against a Deadline, and one that runs out fails the running test.
extern char **environ;

namespace e2e {
namespace {

void removeTree(const std::string &path)
{
    if (DIR *dir = opendir(path.c_str())) {
        while (struct dirent *entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            std::string child = path + "/" + name;
            struct stat st;
            // lstat, not stat: a link to a folder is itself unlinked, and the tree it leads to is
            // not entered.
            if (lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                removeTree(child);
            else
                unlink(child.c_str());
        }
        closedir(dir);
    }
    rmdir(path.c_str());
}

void sleepMs(long ms)
{
    // tv_nsec must stay below one second, hence the split: 1500 ms becomes 1 s and 500000000 ns.
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

// A limit in seconds of the machine's monotonic clock: on a loaded machine the polls themselves
// take time, which counting sleeps would leave out.
class Deadline {
public:
    // The end is fixed here, so a loop must make its Deadline once, in the for initialiser, and
    // not anew on each pass.
    explicit Deadline(int seconds) : end_(now() + seconds * 1000L) {}
    bool passed() const { return now() >= end_; }

private:
    static long now()
    {
        struct timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
    }
    long end_;
};

// The copy of a program's terminal into its output file: it ends when every process that holds
// the terminal has closed it, or a while after the program ended when something it left holds it.
class TerminalCopy {
public:
    TerminalCopy(int master, const std::string &outFile)
        : master_(master), out_(open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)),
          thread_([this] { copy(); })
    {
    }
    ~TerminalCopy()
    {
        ended_ = true;
        thread_.join();
        close(master_);
        if (out_ >= 0)
            close(out_);
    }

private:
    void copy()
    {
        for (std::unique_ptr<Deadline> after;;) {
            if (ended_ && !after)
                after = std::make_unique<Deadline>(10);
            if (after && after->passed())
                break;
            pollfd fd = {master_, POLLIN, 0};
            if (poll(&fd, 1, 50) <= 0)
                continue;
            char buf[4096];
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0)
                break; // EIO: nobody holds the terminal any more
            if (out_ >= 0 && write(out_, buf, static_cast<size_t>(n)) != n)
                break;
        }
    }

    int master_;
    int out_;
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

std::mutex gCopiesLock;
std::map<pid_t, std::unique_ptr<TerminalCopy>> gCopies;

// Once the program on a terminal has ended: all it wrote is in its file when this returns.
void endTerminalCopy(pid_t pid)
{
    std::unique_ptr<TerminalCopy> copy;
    std::lock_guard<std::mutex> hold(gCopiesLock);
    auto at = gCopies.find(pid);
    if (at != gCopies.end()) {
        copy = std::move(at->second);
        gCopies.erase(at);
    }
}

// A terminal whose output reaches the master as written; both ends kept from other programs.
bool openTerminal(int &master, int &slave)
{
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return false;
    struct termios modes;
    if (tcgetattr(slave, &modes) == 0) {
        modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        tcsetattr(slave, TCSANOW, &modes);
    }
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    return true;
}

} // namespace

WorkDir::WorkDir()
{
    mkdir(E2E_WORK_DIR, 0755);
    std::string pattern = std::string(E2E_WORK_DIR) + "/test.XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so it needs a writable buffer ending
    // in NUL. If it fails, path_ stays empty and the destructor removes nothing.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()))
        path_ = buf.data();
    EXPECT_FALSE(path_.empty()) << "cannot make a folder under " << E2E_WORK_DIR;
}

WorkDir::~WorkDir()
{
    if (!path_.empty() && !::testing::Test::HasFailure())
        removeTree(path_);
}

pid_t startProgram(const std::vector<std::string> &argv, const std::map<std::string, std::string> &env,
                   const std::string &outFile, const std::string &errFile, Output output)
{
    std::vector<std::string> envText;
    for (char **e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        if (!env.count(name))
            envText.push_back(entry);
    }
    for (const auto &kv : env)
        envText.push_back(kv.first + "=" + kv.second);
    std::vector<char *> envp, args;
    for (std::string &e : envText)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (std::string &a : argCopy)
        args.push_back(&a[0]);
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    int master = -1, slave = -1;
    if (output == Output::Terminal) {
        if (!openTerminal(master, slave)) {
            ADD_FAILURE() << "cannot open a terminal: " << strerror(errno);
            posix_spawn_file_actions_destroy(&actions);
            return -1;
        }
        posix_spawn_file_actions_adddup2(&actions, slave, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (slave >= 0)
        close(slave);
    if (master >= 0 && rc == 0) {
        std::lock_guard<std::mutex> hold(gCopiesLock);
        gCopies[pid] = std::make_unique<TerminalCopy>(master, outFile);
    } else if (master >= 0) {
        close(master);
    }
    return rc == 0 ? pid : -1;
}

RunResult finishProgram(pid_t pid, const std::string &outFile, const std::string &errFile, int timeoutSeconds)
{
    RunResult result;
    if (pid <= 0)
        return result;
    int status = 0;
    for (Deadline limit(timeoutSeconds);;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            return result;
        if (limit.passed()) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "waited " << timeoutSeconds << " s for pid " << pid << " to end (killed it); its output "
                          << outFile << ": " << readFile(outFile) << "; its errors: " << readFile(errFile);
            break;
        }
        sleepMs(10);
    }
    endTerminalCopy(pid);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(outFile);
    result.err = readFile(errFile);
    return result;
}

Env withInterposer(Env env)
{
    env["LD_PRELOAD"] = E2E_INTERPOSER_LIB;
    const char *asan = getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "verify_asan_link_order=0";
    return env;
}

RunResult host(const std::string &model, const std::vector<std::string> &args,
               const std::map<std::string, std::string> &env, int timeoutSeconds)
{
    static std::atomic<int> counter{0}; // commands may run from several threads
    // The test's pid and the counter keep the output files of parallel commands on one model
    // apart, as in "model.run1234.5.out".
    std::string base = model + ".run" + std::to_string(getpid()) + "." + std::to_string(++counter);
    std::vector<std::string> argv = {E2E_HOST, "--model", model};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string command = "servd-host";
    for (size_t i = 1; i < argv.size(); ++i)
        command += " " + argv[i];
    // Names the command in a failure that finishProgram reports below, such as a timeout.
    SCOPED_TRACE(command);
    pid_t pid = startProgram(argv, env, base + ".out", base + ".err");
    RunResult r = finishProgram(pid, base + ".out", base + ".err", timeoutSeconds);
    unlink((base + ".out").c_str());
    unlink((base + ".err").c_str());
    return r;
}

Daemon::Daemon(const std::string &model, const std::vector<std::string> &options, const Env &env, Output output)
    : model_(model), served_(model)
{
    // A model that is a link is served as its target, where the daemon's files are.
    struct stat st;
    char target[PATH_MAX];
    if (lstat(model.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && realpath(model.c_str(), target))
        served_ = target;
    static int counter = 0;
    std::string base = model + ".serve" + std::to_string(++counter);
    outFile_ = base + ".out";
    errFile_ = base + ".err";
    std::vector<std::string> argv = {E2E_HOST, "--model", model};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("serve");
    pid_ = startProgram(argv, env, outFile_, errFile_, output);
    EXPECT_GT(pid_, 0) << "cannot start " << E2E_HOST;
}

Daemon::~Daemon()
{
    if (pid_ <= 0 || finished_)
        return;
    // Shutdown is tried first; if the command fails, serve is killed so that finish() has an end
    // to wait for. Either way finish() reaps it.
    RunResult r = host(model_, {"shutdown"}, {}, 30);
    if (r.status != 0)
        kill(pid_, SIGKILL);
    finish(30);
}

bool Daemon::ready(int timeoutSeconds)
{
    for (Deadline limit(timeoutSeconds); pid_ > 0 && !limit.passed();) {
        int status;
        if (!finished_ && waitpid(pid_, &status, WNOHANG) == pid_) {
            finished_ = true;
            result_.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            endTerminalCopy(pid_);
            result_.out = readFile(outFile_);
            result_.err = readFile(errFile_);
        }
        if (finished_)
            return false;
        // The pid file comes once init is done, and the socket answers.
        std::string error;
        int fd = pidFromFile() > 0 ? servd::connectTo(servd::socketPathOf(served_), error) : -1;
        if (fd >= 0) {
            close(fd);
            return true;
        }
        sleepMs(10);
    }
    if (pid_ > 0)
        ADD_FAILURE() << "waited " << timeoutSeconds << " s for the daemon of " << model_
                      << " to write its pid file and answer at its socket";
    return false;
}

RunResult Daemon::stop()
{
    RunResult down = host(model_, {"shutdown"});
    EXPECT_EQ(down.status, 0) << down.err;
    RunResult r = finish();
    // The shutdown command's output comes first, then that of serve; status and err are those of
    // serve alone.
    r.out = down.out + r.out;
    return r;
}

RunResult Daemon::signal(int sig, bool toPidFile)
{
    pid_t target = toPidFile ? pidFromFile() : pid_;
    EXPECT_GT(target, 0);
    // kill with pid 0 would signal the test's whole process group, and pidFromFile() returns 0
    // when it finds no daemon.
    if (target > 0)
        kill(target, sig);
    return finish();
}

RunResult Daemon::finish(int timeoutSeconds)
{
    // Later calls return the stored result without waiting, so stop() or signal() may be followed
    // by finish().
    if (!finished_ && pid_ > 0) {
        result_ = finishProgram(pid_, outFile_, errFile_, timeoutSeconds);
        finished_ = true;
    }
    return result_;
}

pid_t Daemon::pidFromFile() const
{
    // A pid file a killed daemon left names a process gone, whose pid may be another's by now:
    // only a child of this serve is this test's daemon.
    pid_t pid = daemonPid(served_);
    // Ask for this pid before killing serve: a process whose parent has ended is given another
    // parent and no longer matches.
    return pid > 0 && parentOf(pid) == pid_ ? pid : 0;
}

std::string Daemon::out() const
{
    return readFile(outFile_);
}

std::string Daemon::err() const
{
    return readFile(errFile_);
}

std::string python3(const WorkDir &dir, const char *script, const std::string &text)
{
    writeFile(dir.file("python3.in"), text);
    pid_t pid = startProgram({"/usr/bin/python3", "-c", script, dir.file("python3.in")}, {}, dir.file("python3.out"),
                             dir.file("python3.err"));
    RunResult read = finishProgram(pid, dir.file("python3.out"), dir.file("python3.err"));
    EXPECT_EQ(read.status, 0) << "python3 fails on what it read: " << read.err << text;
    return read.out;
}

std::string unwrapped(const std::string &usage)
{
    std::string flat;
    for (size_t at = 0; at < usage.size(); ++at) {
        if (usage[at] == '\n' && at + 1 < usage.size() && usage[at + 1] == ' ') {
            at = usage.find_first_not_of(' ', at + 1) - 1;
            flat += ' ';
        } else {
            flat += usage[at];
        }
    }
    return flat;
}

std::string readFile(const std::string &path)
{
    // A missing file reads as "", just like an empty one; where the difference matters, ask
    // fileExists().
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool fileExists(const std::string &path)
{
    struct stat st;
    // stat follows links, so a link that leads to nothing counts as absent.
    return stat(path.c_str(), &st) == 0;
}

void writeFile(const std::string &path, const std::string &content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::vector<std::string> listDir(const std::string &path)
{
    std::vector<std::string> names;
    if (DIR *dir = opendir(path.c_str())) {
        while (struct dirent *entry = readdir(dir))
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        closedir(dir);
    }
    // readdir promises no order; sorting makes listings comparable. A folder that cannot be opened
    // gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<ClientRecord> readRecords(const std::string &logDir)
{
    std::vector<unsigned> numbers;
    if (DIR *dir = opendir(logDir.c_str())) {
        while (struct dirent *entry = readdir(dir)) {
            char *end = nullptr;
            unsigned long n = strtoul(entry->d_name, &end, 10);
            // Takes names that are a positive number to their last character: "12" passes, while
            // "0", "12a" and ".." do not.
            if (n > 0 && *end == '\0')
                numbers.push_back(static_cast<unsigned>(n));
        }
        closedir(dir);
    }
    // Sorted as numbers, so record 10 follows 9 and not 1 as it would by name.
    std::sort(numbers.begin(), numbers.end());
    std::vector<ClientRecord> records;
    for (unsigned n : numbers) {
        std::string dir = logDir + "/" + std::to_string(n) + "/";
        ClientRecord r;
        r.program = readFile(dir + "program");
        if (!r.program.empty() && r.program.back() == '\n')
            r.program.pop_back();
        std::string args0 = readFile(dir + "args0");
        // Each argument ends with a NUL, so empty ones and those with line breaks survive:
        // "a\0\0b\0" gives "a", "" and "b". A tail without its NUL is dropped.
        for (size_t start = 0; start < args0.size();) {
            size_t nul = args0.find('\0', start);
            if (nul == std::string::npos)
                break;
            r.args.push_back(args0.substr(start, nul - start));
            start = nul + 1;
        }
        // Tells an empty conf from none at all, since conf is "" in both cases.
        r.hasConf = fileExists(dir + "conf");
        r.conf = readFile(dir + "conf");
        r.pid = readFile(dir + "pid");
        if (!r.pid.empty() && r.pid.back() == '\n')
            r.pid.pop_back();
        r.done = fileExists(dir + "done");
        records.push_back(r);
    }
    return records;
}

std::vector<ClientRecord> waitForRecords(const std::string &logDir, size_t n, int timeoutSeconds)
{
    return waitForRecordsFrom(logDir, 1, n, timeoutSeconds);
}

std::vector<ClientRecord> waitForRecordsFrom(const std::string &logDir, size_t first, size_t n, int timeoutSeconds)
{
    std::vector<ClientRecord> records;
    waitUntil(
        "records " + std::to_string(first) + " to " + std::to_string(n) + " in " + logDir + " to be done",
        [&] {
            records = readRecords(logDir);
            std::string open;
            // Counts positions from 1, so first must be at least 1. Records past n must be done
            // too: with first 2, n 3 and four records of which 1 and 4 are open, the wait goes on
            // and reports "4 records, not done: 4".
            for (size_t i = first; i <= records.size(); ++i)
                if (!records[i - 1].done)
                    open += " " + std::to_string(i);
            if (records.size() >= n && open.empty())
                return std::string();
            return std::to_string(records.size()) + " records" + (open.empty() ? "" : ", not done:" + open);
        },
        timeoutSeconds);
    // The last poll's records, even when the wait ran out, so callers must check the size before
    // indexing.
    return records;
}

bool waitUntil(const std::string &what, const std::function<std::string()> &mismatch, int timeoutSeconds)
{
    std::string seen;
    for (Deadline limit(timeoutSeconds);;) {
        // Runs before the limit is checked, so the condition is tested at least once, and once
        // more after the last sleep. A call that blocks is not interrupted by the limit.
        seen = mismatch();
        if (seen.empty())
            return true;
        if (limit.passed())
            break;
        sleepMs(20);
    }
    ADD_FAILURE() << "waited " << timeoutSeconds << " s for " << what << "; saw " << seen;
    return false;
}

} // namespace e2e
