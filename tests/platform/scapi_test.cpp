// SPDX-License-Identifier: MIT
// The process stand-in: command lines through /bin/sh, and killing by exact process name.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "framework/scapi.h"

extern char **environ;

namespace {

std::string tempDir()
{
    char tmpl[] = "/tmp/vzr-scapi-XXXXXX";
    const char *dir = mkdtemp(tmpl);
    return dir ? dir : "";
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A sleeping process of our own whose name is the file name of a copy of sleep.
pid_t startNamed(const std::string &dir, const std::string &name)
{
    std::string path = dir + "/" + name;
    std::string copy = "cp /bin/sleep '" + path + "'";
    if (access(path.c_str(), X_OK) != 0 && system(copy.c_str()) != 0)
        return -1;
    char *argv[] = {const_cast<char *>(path.c_str()), const_cast<char *>("30"), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    // Wait until the kernel shows the new name.
    std::string comm = "/proc/" + std::to_string(pid) + "/comm";
    for (int i = 0; readFile(comm) != name.substr(0, 15) + "\n"; ++i) {
        if (i == 200) {
            ADD_FAILURE() << "waited 1 s for pid " << pid << " to show the name " << name << "; it shows "
                          << readFile(comm);
            return pid;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pid;
}

// Reaps the process: the signal that ended it, or 0 if it is still running after the wait.
int endingSignal(pid_t pid, int waitMs)
{
    int status = 0;
    for (int i = 0; i < waitMs / 5; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}

void stop(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

TEST(ScapiSpawn, ReportsSuccessOnlyForExitZero)
{
    int status = 77;
    EXPECT_EQ(scapi_spawn("true", 0, &status), 0);
    EXPECT_EQ(status, 77); // untouched on success

    status = 0;
    EXPECT_NE(scapi_spawn("exit 3", 0, &status), 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);

    status = 0;
    EXPECT_NE(scapi_spawn("kill -TERM $$", 0, &status), 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);

    status = 0;
    EXPECT_NE(scapi_spawn("/nonexistent/program", 0, &status), 0);
    EXPECT_NE(status, 0);
}

TEST(ScapiSpawn, RunsTheWholeLineThroughTheShell)
{
    std::string dir = tempDir();
    ASSERT_FALSE(dir.empty());
    std::string out = dir + "/out";
    std::string line = "printf '%s|' 'a b' \"$((1+2))\" > '" + out + "' && printf 'second' >> '" + out +
                       "'; false && printf never >> '" + out + "'";
    int status = 0;
    EXPECT_NE(scapi_spawn(line.c_str(), 0, &status), 0); // the last command decides
    EXPECT_EQ(readFile(out), "a b|3|second");
    std::string cleanup = "rm -rf '" + dir + "'";
    ASSERT_EQ(system(cleanup.c_str()), 0);
}

TEST(ScapiSpawn, ShellIsTheSettingsProgramRunAsSh)
{
    std::string dir = tempDir();
    ASSERT_FALSE(dir.empty());
    const std::string out = dir + "/shell";
    // The program's file name is enough to tell the shells apart (paths differ under an emulator).
    const std::string line = "printf '%s %s' \"$0\" \"$(basename \"$(readlink /proc/$$/exe)\")\" > '" + out + "'";
    char real[4096];
    ASSERT_NE(realpath("/bin/sh", real), nullptr);
    const std::string sh = strrchr(real, '/') + 1;
    struct Case {
        const char *setting; // null: unset
        std::string program;
    } cases[] = {{nullptr, sh}, {"", sh}, {"/bin/dash", "dash"}, {"/usr/bin/busybox", "busybox"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "unset");
        if (c.setting)
            setenv("SCAPI_SHELL", c.setting, 1);
        else
            unsetenv("SCAPI_SHELL");
        int status = 0;
        EXPECT_EQ(scapi_spawn(line.c_str(), 0, &status), 0);
        EXPECT_EQ(readFile(out), "sh " + c.program);
    }
    unsetenv("SCAPI_SHELL");
    // A shell that is not there fails the start.
    setenv("SCAPI_SHELL", (dir + "/no-such-shell").c_str(), 1);
    int status = 0;
    EXPECT_NE(scapi_spawn("true", 0, &status), 0);
    unsetenv("SCAPI_SHELL");
    std::string clean = "rm -rf '" + dir + "'";
    EXPECT_EQ(system(clean.c_str()), 0);
}

TEST(ScapiKillAll, SignalsExactlyTheProcessesOfThatName)
{
    std::string dir = tempDir();
    ASSERT_FALSE(dir.empty());
    const std::string unique = std::to_string(getpid() % 100000);
    const std::string name = "vzk" + unique;         // short name: the whole name is in comm
    const std::string longer = "vzk" + unique + "x"; // one more character: another process
    pid_t a1 = startNamed(dir, name), a2 = startNamed(dir, name), b = startNamed(dir, longer);
    ASSERT_GT(a1, 0);
    ASSERT_GT(a2, 0);
    ASSERT_GT(b, 0);

    EXPECT_EQ(scapi_killAll(name.c_str(), SIGKILL), 2);
    EXPECT_EQ(endingSignal(a1, 2000), SIGKILL);
    EXPECT_EQ(endingSignal(a2, 2000), SIGKILL);
    EXPECT_EQ(endingSignal(b, 100), 0);
    stop(b);
    std::string cleanup = "rm -rf '" + dir + "'";
    ASSERT_EQ(system(cleanup.c_str()), 0);
}

TEST(ScapiKillAll, NamesLongerThanTheKernelKeepsAreMatchedWhole)
{
    std::string dir = tempDir();
    ASSERT_FALSE(dir.empty());
    const std::string base = "vzlong" + std::to_string(getpid() % 100000) + "-sleeper"; // over 15 characters
    pid_t mine = startNamed(dir, base + "-a");
    pid_t other = startNamed(dir, base + "-b"); // same first 15 characters
    ASSERT_GT(mine, 0);
    ASSERT_GT(other, 0);

    EXPECT_EQ(scapi_killAll((base + "-a").c_str(), SIGKILL), 1);
    EXPECT_EQ(endingSignal(mine, 2000), SIGKILL);
    EXPECT_EQ(endingSignal(other, 100), 0);
    // The truncated name alone is not the process's name.
    EXPECT_EQ(scapi_killAll(base.substr(0, 15).c_str(), SIGKILL), 0);
    EXPECT_EQ(endingSignal(other, 100), 0);
    stop(other);
    std::string cleanup = "rm -rf '" + dir + "'";
    ASSERT_EQ(system(cleanup.c_str()), 0);
}

TEST(ScapiKillAll, NeverSignalsTheCaller)
{
    const std::string name = "vzself" + std::to_string(getpid() % 100000);
    char old[16] = {};
    prctl(PR_GET_NAME, old, 0, 0, 0);
    prctl(PR_SET_NAME, name.c_str(), 0, 0, 0);
    int signalled = scapi_killAll(name.c_str(), SIGKILL); // would end this test program
    prctl(PR_SET_NAME, old, 0, 0, 0);
    EXPECT_EQ(signalled, 0);
}
