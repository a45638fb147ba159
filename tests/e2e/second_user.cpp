// SPDX-License-Identifier: MIT
// The second user: setpriv with an unused uid and no groups, and its private folder under /tmp.
#include "second_user.h"

#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace e2e {
namespace {

// Absolute paths, so the programs the constructor checks with access() are the same ones that are
// run later, whatever PATH says.
const char kSetpriv[] = "/usr/bin/setpriv";
const char kPython[] = "/usr/bin/python3";

// Puts setpriv in front of the command. The group gets the same number as the user, and
// --clear-groups drops the supplementary groups that would otherwise be inherited from root.
std::vector<std::string> asSecondUser(const std::vector<std::string> &argv)
{
    std::vector<std::string> line = {kSetpriv, "--reuid=" + std::to_string(SecondUser::kUid),
                                     "--regid=" + std::to_string(SecondUser::kUid), "--clear-groups"};
    line.insert(line.end(), argv.begin(), argv.end());
    return line;
}

} // namespace

SecondUser::SecondUser()
{
    // An array and not a pointer to a literal: mkdtemp writes the chosen name over the X's.
    char name[] = "/tmp/vzr-e2e-XXXXXX";
    if (!mkdtemp(name)) {
        ADD_FAILURE() << "cannot make a folder under /tmp";
        return;
    }
    folder_ = name;
    // mkdtemp makes the folder with mode 0700; the second user must be able to enter it.
    chmod(folder_.c_str(), 0755);
    mkdir(shared("").c_str(), 0755);
    // The umask cuts the mode given to mkdir but not this one. With 01777 both users can create
    // files here, and the sticky bit keeps the second user from removing the first one's.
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
    // After a failure the folder stays, with the programs' output in it.
    if (!folder_.empty() && !::testing::Test::HasFailure()) {
        EXPECT_EQ(system(("rm -rf '" + folder_ + "'").c_str()), 0);
    }
}

// The tag names the output files, so finish() needs the same tag, and programs running at the same
// time need different ones.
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

PrivateTmp::PrivateTmp()
{
    if (getuid() != 0) {
        unavailable_ = "a /tmp of the test's own needs root";
        return;
    }
    // Both descriptors are taken before unshare, as the destructor needs them to find the way
    // back.
    outer_ = open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
    cwd_ = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    // Without making the mounts private, the tmpfs could spread to the machine's own /tmp where
    // mounts are shared.
    if (outer_ < 0 || unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        unavailable_ = std::string("no mount namespace of the test's own: ") + strerror(errno);
        return;
    }
    // Opened once the namespace is the test's: a bind takes its source from there.
    int machine = open("/tmp", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (machine < 0 || mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0) {
        ADD_FAILURE() << "cannot lay a tmpfs over /tmp: " << strerror(errno);
        if (machine >= 0)
            close(machine);
        return;
    }
    // The tmpfs hides trees that live under /tmp, so their top folder is bound back:
    // "/tmp/work/build" gives "work", the text between position 5 and the next slash.
    for (const std::string tree : {E2E_BUILD_DIR, E2E_EXAMPLES_DIR}) {
        if (tree.compare(0, 5, "/tmp/") != 0)
            continue;
        const std::string top = tree.substr(5, tree.find('/', 5) - 5);
        // The descriptor still leads to the covered /tmp, which its path no longer reaches.
        const std::string source = "/proc/self/fd/" + std::to_string(machine) + "/" + top;
        mkdir(("/tmp/" + top).c_str(), 0755);
        EXPECT_EQ(mount(source.c_str(), ("/tmp/" + top).c_str(), nullptr, MS_BIND | MS_REC, nullptr), 0)
            << "cannot keep /tmp/" << top << ": " << strerror(errno);
    }
    close(machine);
}

PrivateTmp::~PrivateTmp()
{
    // The namespace comes first: joining a mount namespace resets the working directory, which
    // fchdir then restores.
    if (outer_ >= 0) {
        EXPECT_EQ(setns(outer_, CLONE_NEWNS), 0) << strerror(errno);
        close(outer_);
    }
    if (cwd_ >= 0) {
        EXPECT_EQ(fchdir(cwd_), 0);
        close(cwd_);
    }
}

// Looks every 10 ms and counts the pauses, not the clock, so a timeout of 0 still looks once.
bool awaitFile(const std::string &path, int timeoutSeconds)
{
    for (long waited = 0; waited <= timeoutSeconds * 1000L; waited += 10) {
        if (fileExists(path))
            return true;
        struct timespec ts = {0, 10000000L};
        nanosleep(&ts, nullptr);
    }
    return false;
}

} // namespace e2e
