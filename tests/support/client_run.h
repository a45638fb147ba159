// SPDX-License-Identifier: MIT
// Running the update-program stand-ins from a test: their records in a fresh folder of the test's
// own, the stand-ins first on PATH, and the development library's client files held exclusively
// while the test runs (other test processes may use them too).
#ifndef VOZIRORUZ_TESTS_CLIENT_RUN_H
#define VOZIRORUZ_TESTS_CLIENT_RUN_H

#include <string>
#include <vector>

namespace testsupport {

struct ClientRecord {
    std::string program;
    std::vector<std::string> args; // after the program name, exact
    std::string conf;              // the -c file as the program found it; "<none>" when it had none
};

class ClientRun {
public:
    ClientRun();  // sets VOZIRORUZ_CLIENT_LOG and PATH, takes the lock
    ~ClientRun(); // restores both, removes the records folder, releases the lock
    ClientRun(const ClientRun &) = delete;
    ClientRun &operator=(const ClientRun &) = delete;

    // Empty when the stand-ins can run here; else why not (cross builds, not built).
    static std::string unavailable();

    // Waits until n records are complete (background processes included), then returns every record
    // in start order. Fewer than n after 5 s: fails the test with what was missing, returns what
    // there is.
    std::vector<ClientRecord> records(size_t n) const;
    const std::string &folder() const { return folder_; }

    // Where the stand-in of a program is built.
    static std::string standIn(const std::string &program);

    // The development library's client files.
    static std::string noipConfPath();
    static std::string phddnsConfPath();

private:
    std::string folder_;
    std::string savedPath_;
    bool hadLog_ = false;
    std::string savedLog_;
    int lockFd_ = -1;
};

std::string readFileOr(const std::string &path, const std::string &fallback);
// Removes a file or a folder with all it holds; missing is fine.
void removeTree(const std::string &path);

} // namespace testsupport

#endif
