// Running servd-host as the tests' subprocess, in a temporary folder of the test's own, and reading
// what the update-program stand-ins recorded.
#ifndef VOZIRORUZ_TESTS_E2E_HOST_RUNNER_H
#define VOZIRORUZ_TESTS_E2E_HOST_RUNNER_H

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace e2e {

struct RunResult {
    int status = -1; // exit status; 128 + signal when killed; -1 when it could not run
    std::string out;
    std::string err;
};

// The development library's client files (<build>/run/noip, phlinux.conf) and the update programs
// it stops by name are shared with the unit suite's launch tests, which hold this lock meanwhile.
class ClientFilesLock {
public:
    ClientFilesLock();
    ~ClientFilesLock();
    ClientFilesLock(const ClientFilesLock &) = delete;
    ClientFilesLock &operator=(const ClientFilesLock &) = delete;

private:
    int fd_;
};

// A fresh folder under the build tree, removed again when the test passed. It holds the client
// files' lock for the test's lifetime.
class WorkDir {
public:
    WorkDir();
    ~WorkDir();
    WorkDir(const WorkDir &) = delete;
    WorkDir &operator=(const WorkDir &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    ClientFilesLock files_;
    std::string path_;
};

// Starts a program (argv[0] is its path) and waits at most timeoutSeconds; env entries are added
// to (or replace those of) the test's environment.
pid_t startProgram(const std::vector<std::string> &argv, const std::map<std::string, std::string> &env,
                   const std::string &outFile, const std::string &errFile);
RunResult finishProgram(pid_t pid, const std::string &outFile, const std::string &errFile, int timeoutSeconds = 60);

// servd-host with --model model, then args (options first if any).
RunResult host(const std::string &model, const std::vector<std::string> &args,
               const std::map<std::string, std::string> &env = {}, int timeoutSeconds = 60);

std::string readFile(const std::string &path);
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
// Waits until n records exist and all are done (or the time is up); returns what is there.
std::vector<ClientRecord> waitForRecords(const std::string &logDir, size_t n, int timeoutSeconds = 20);

} // namespace e2e

#endif
