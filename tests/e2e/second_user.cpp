// SPDX-License-Identifier: MIT
// The second user: setpriv with an unused uid and no groups, and its private folder under /tmp.
#include "second_user.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace e2e {
namespace {

// Runs programs under another uid by putting setpriv before their command line. start() names the
// output files after a tag, so finish() needs the same tag to find them; run() does both in turn,
// while python() only starts and leaves the finish() to its caller. The constructor tries this
// once and keeps the reason for a failure in unavailable_.
const char kSetpriv[] = "/usr/bin/setpriv";
const char kPython[] = "/usr/bin/python3";

std::vector<std::string> asSecondUser(const std::vector<std::string> &argv)
{
    // setpriv replaces itself with the program, so the pid stays the same.
    std::vector<std::string> line = {kSetpriv, "--reuid=" + std::to_string(SecondUser::kUid),
                                     "--regid=" + std::to_string(SecondUser::kUid), "--clear-groups"};
    line.insert(line.end(), argv.begin(), argv.end());
    return line;
}

} // namespace

SecondUser::SecondUser()
{
    char name[] = "/tmp/vzr-e2e-XXXXXX";
    if (!mkdtemp(name)) {
        ADD_FAILURE() << "cannot make a folder under /tmp";
        return;
    }
    folder_ = name;
    // mkdtemp makes the folder 0700, which the second user could not enter.
    chmod(folder_.c_str(), 0755);
    mkdir(shared("").c_str(), 0755);
    // A separate chmod, as the umask cuts mkdir's mode; the sticky bit stops users removing each
    // other's files.
    chmod(shared("").c_str(), 01777);
    if (getuid() != 0)
        unavailable_ = "switching to another user needs root";
    else if (access(kSetpriv, X_OK) != 0 || access(kPython, X_OK) != 0)
        unavailable_ = std::string("needs ") + kSetpriv + " and " + kPython;
    else if (run({kPython, "-c", "pass"}, "probe").status != 0)
        unavailable_ = "setpriv cannot run a program as user " + std::to_string(kUid) + " here";
}

SecondUser::~SecondUser()
{
    if (!folder_.empty() && !::testing::Test::HasFailure()) {
        EXPECT_EQ(system(("rm -rf '" + folder_ + "'").c_str()), 0);
    }
}

pid_t SecondUser::start(const std::vector<std::string> &argv, const std::string &tag)
{
    return startProgram(asSecondUser(argv), {}, file(tag + ".out"), file(tag + ".err"));
}

RunResult SecondUser::finish(pid_t pid, const std::string &tag, int timeoutSeconds)
{
    return finishProgram(pid, file(tag + ".out"), file(tag + ".err"), timeoutSeconds);
}

RunResult SecondUser::run(const std::vector<std::string> &argv, const std::string &tag)
{
    return finish(start(argv, tag), tag);
}

pid_t SecondUser::python(const std::string &program, const std::vector<std::string> &args, const std::string &tag)
{
    std::vector<std::string> argv = {kPython, "-c", program};
    argv.insert(argv.end(), args.begin(), args.end());
    return start(argv, tag);
}

bool awaitFile(const std::string &path, int timeoutSeconds)
{
    // Checks at 0, 10, 20 ms and so on: 1001 times for 10 seconds, once for 0. Only the sleeps are
    // counted.
    for (long waited = 0; waited <= timeoutSeconds * 1000L; waited += 10) {
        if (fileExists(path))
            return true;
        struct timespec ts = {0, 10000000L};
        nanosleep(&ts, nullptr);
    }
    return false;
}

} // namespace e2e
