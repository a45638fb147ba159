// SPDX-License-Identifier: MIT
// The stand-ins' environment and their records.
#include "client_run.h"

#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/clients/whole_file.h"

#ifndef VOZIRORUZ_DEV_RUN_DIR
#error "VOZIRORUZ_DEV_RUN_DIR names the development library's client-file folder"
#endif

namespace testsupport {
namespace {

// A literal, so other files' statics may use the paths before this file's are made.
constexpr const char kRunDir[] = VOZIRORUZ_DEV_RUN_DIR;

// The stand-ins are built next to the run folder, in <build>/clients.
std::string clientsDir()
{
    std::string run = kRunDir;
    // Cuts at the last slash, so a run folder of /b/run gives /b/clients. The run folder must not
    // end in a slash, or the result would lie inside it.
    std::string build = run.substr(0, run.find_last_of('/'));
    return build + "/clients";
}

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Callback for nftw: returning 0 continues the walk, and a failed remove returns non-zero and ends
// it.
int removeEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return remove(path);
}

} // namespace

std::string readFileOr(const std::string &path, const std::string &fallback)
{
    std::string content;
    return standin::readWholeFile(path, content) ? content : fallback;
}

void removeTree(const std::string &path)
{
    // FTW_DEPTH hands over a folder after its contents, since remove fails on a folder that isn't
    // empty. FTW_PHYS removes symbolic links themselves instead of following them.
    nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string ClientRun::noipConfPath()
{
    return std::string(kRunDir) + "/noip";
}

std::string ClientRun::phddnsConfPath()
{
    return std::string(kRunDir) + "/phlinux.conf";
}

std::string ClientRun::standIn(const std::string &program)
{
    return clientsDir() + "/" + program;
}

std::string ClientRun::unavailable()
{
    static std::string reason = [] {
        std::string program = clientsDir() + "/noip2";
        if (access(program.c_str(), X_OK) != 0)
            return program + " is not built";
        // Without its record folder a stand-in refuses with exit status 2 and says why; anything else
        // means it cannot run on this machine (a cross build: the shell may even read it as a script).
        std::string probe = "env -u VOZIRORUZ_CLIENT_LOG '" + program + "' 2>&1";
        FILE *pipe = popen(probe.c_str(), "r");
        if (!pipe)
            return program + " cannot be probed";
        std::string said;
        char buf[256];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
            said.append(buf, n);
        int status = pclose(pipe);
        // The status alone is not enough: a shell that trips over a syntax error may also exit
        // with 2, so the marker text must be there too.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 2 || said.find("(stand-in)") == std::string::npos)
            return program + " does not run here";
        return std::string();
    }();
    return reason;
}

// Holds the lock for the object's whole life. Each object opens the lock file itself, so a second
// one in the same thread would wait for the first forever.
ClientRun::ClientRun()
{
    std::string lockPath = std::string(kRunDir) + "/client_files.lock";
    lockFd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd_ >= 0)
        while (flock(lockFd_, LOCK_EX) != 0 && errno == EINTR) {
        }

    std::string pattern = std::string(kRunDir) + "/records-XXXXXX";
    // mkdtemp overwrites the X characters in place, so it needs a writable, terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()))
        folder_ = buf.data();

    const char *log = getenv("VOZIRORUZ_CLIENT_LOG");
    // Keeps an unset variable apart from an empty one, so the destructor can restore either.
    hadLog_ = log != nullptr;
    savedLog_ = log ? log : "";
    setenv("VOZIRORUZ_CLIENT_LOG", (folder_ + "/log").c_str(), 1);
    const char *path = getenv("PATH");
    savedPath_ = path ? path : "/usr/bin:/bin";
    setenv("PATH", (clientsDir() + ":" + savedPath_).c_str(), 1);
}

ClientRun::~ClientRun()
{
    setenv("PATH", savedPath_.c_str(), 1);
    if (hadLog_)
        setenv("VOZIRORUZ_CLIENT_LOG", savedLog_.c_str(), 1);
    else
        unsetenv("VOZIRORUZ_CLIENT_LOG");
    if (!folder_.empty())
        removeTree(folder_);
    // Closing releases the lock. It comes last, so the next holder starts after this run's folder
    // is removed.
    if (lockFd_ >= 0)
        close(lockFd_);
}

// Waits up to 500 ticks of 10 ms for records 1 to n, then returns every consecutively numbered
// record, which may be more or fewer than n. With n = 0 it doesn't wait.
std::vector<ClientRecord> ClientRun::records(size_t n) const
{
    const std::string log = folder_ + "/log";
    auto recordDir = [&](size_t i) { return log + "/" + std::to_string(i); };
    size_t complete = 0; // records 1 to complete are done
    for (int waited = 0; waited < 500; ++waited) {
        while (complete < n && exists(recordDir(complete + 1) + "/done"))
            ++complete;
        if (complete == n)
            break;
        struct timespec tick = {0, 10 * 1000 * 1000};
        nanosleep(&tick, nullptr);
    }
    if (complete < n)
        ADD_FAILURE() << "waited 5 s for records 1 to " << n << " in " << log << " to be done; record " << complete + 1
                      << (exists(recordDir(complete + 1)) ? " is not done" : " is not there");
    std::vector<ClientRecord> records;
    for (size_t i = 1; exists(recordDir(i)); ++i) {
        ClientRecord record;
        record.program = readFileOr(recordDir(i) + "/program", "<none>\n");
        if (!record.program.empty() && record.program.back() == '\n')
            record.program.pop_back();
        std::string exact = readFileOr(recordDir(i) + "/args0", "");
        // Each argument ends in a zero byte, so "-c\0\0x\0" gives "-c", "" and "x". Bytes after
        // the last zero byte are dropped.
        for (size_t start = 0, end; (end = exact.find('\0', start)) != std::string::npos; start = end + 1)
            record.args.push_back(exact.substr(start, end - start));
        record.conf = readFileOr(recordDir(i) + "/conf", "<none>");
        records.push_back(record);
    }
    return records;
}

} // namespace testsupport
