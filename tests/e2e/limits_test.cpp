// SPDX-License-Identifier: MIT
// No caller holds the daemon: each connection has a deadline for its whole request and its whole
// answer, the connections held at once are capped, a request has a size cap, and a full descriptor
// table is answered rather than spun on. The limits are lowered through the daemon's environment so
// that each is reached within a second or two.
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host_runner.h"
#include "protocol/protocol.h"
#include "sandbox_processes.h"

using namespace e2e;

namespace {

const char kGet[] = "Device.DynamicDNS.Client.1.";

double now()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// A connection of the test's own to the daemon's socket file.
int connectRaw(const std::string &model)
{
    std::string error;
    int fd = servd::connectTo(servd::socketPathOf(model), error);
    EXPECT_GE(fd, 0) << error;
    return fd;
}

// Seconds until the daemon closes fd (everything it sends is read and counted into bytes); a
// negative number when it does not within limit seconds.
double secondsUntilClosed(int fd, double limit, size_t &bytes)
{
    const double start = now();
    bytes = 0;
    while (now() - start < limit) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        char buf[65536];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            return now() - start;
        bytes += static_cast<size_t>(n);
    }
    return -1;
}

struct Served {
    WorkDir dir;
    std::string model = dir.file("model");
    explicit Served(const std::string &value = "first", const std::string &name = "Alias")
    {
        writeFile(model, "Device.DynamicDNS.Client.1." + name + "=" + value + "\n");
    }
};

TEST(E2eLimits, ACallerThatStopsReadingIsGivenUpOnWhileOthersAreServed)
{
    // A value of 1000 bytes: LastError has no size of its own.
    Served s(std::string(1000, 'x'), "LastError");
    Daemon daemon(s.model, {"--lib", E2E_PROBE_LIB, "--no-init"}, {{"SERVD_HOST_ANSWER_SECONDS", "1"}});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    // An answer of some 400 KiB, far more than a socket's buffer holds, to a caller that reads none.
    std::vector<std::string> words(400, kGet);
    words.insert(words.begin(), "get");
    int stalled = connectRaw(s.model);
    ASSERT_TRUE(servd::sendRequest(stalled, words));
    const double asked = now();
    RunResult other = host(s.model, {"get", kGet});
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_LT(now() - asked, 1.0) << "the other caller waited for the one that does not read";
    // Past the answer's deadline the daemon has given up: what the socket holds, then the end.
    usleep(static_cast<useconds_t>((asked + 1.5 - now()) * 1e6));
    size_t bytes = 0;
    EXPECT_GE(secondsUntilClosed(stalled, 1, bytes), 0) << "the daemon kept the answer going";
    close(stalled);
    EXPECT_GT(bytes, 0u);
    EXPECT_LT(bytes, 400u * 1000u) << "the whole answer went out";
    EXPECT_EQ(daemon.stop().status, 0);
}

TEST(E2eLimits, ARequestHasADeadlineForTheWholeOfItButAWaitsOwnWaitingDoesNotCount)
{
    Served s;
    Daemon daemon(s.model, {"--lib", E2E_PROBE_LIB, "--no-init"}, {{"SERVD_HOST_REQUEST_SECONDS", "0.5"}});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    // A byte every 200 ms: never idle for long, and still cut at the deadline of the whole request.
    int drip = connectRaw(s.model);
    const uint32_t announced = 100;
    ASSERT_EQ(send(drip, &announced, sizeof announced, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof announced));
    const double start = now();
    double cut = -1;
    for (int i = 0; i < 40 && cut < 0; ++i) {
        pollfd p = {drip, POLLIN, 0};
        if (poll(&p, 1, 200) > 0 || send(drip, "x", 1, MSG_NOSIGNAL) != 1)
            cut = now() - start;
    }
    close(drip);
    EXPECT_GT(cut, 0.45);
    EXPECT_LT(cut, 2.0);
    // A wait of 1 s is answered by its own timeout, not cut after half a second.
    const double waited = now();
    RunResult wait = host(s.model, {"wait", "Device.DynamicDNS.Client.1.Alias=never", "1"});
    EXPECT_EQ(wait.status, 1);
    EXPECT_NE(wait.err.find("is still \"first\" after 1 s, not \"never\""), std::string::npos) << wait.err;
    EXPECT_GE(now() - waited, 0.95);
    EXPECT_EQ(daemon.stop().status, 0);
}

TEST(E2eLimits, ConnectionsBeyondTheCapAreRefusedWithAMessage)
{
    Served s;
    Daemon daemon(s.model, {"--lib", E2E_PROBE_LIB, "--no-init"},
                  {{"SERVD_HOST_MAX_CONNECTIONS", "3"}, {"SERVD_HOST_REQUEST_SECONDS", "1"}});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    usleep(100000); // the connection by which ready() found the daemon is gone
    std::vector<int> idle;
    for (int i = 0; i < 3; ++i)
        idle.push_back(connectRaw(s.model));
    RunResult refused = host(s.model, {"get", kGet});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("servd-host: the daemon of " + s.model +
                               " holds as many connections as it takes at once (3); try again"),
              std::string::npos)
        << refused.err;
    // Once their deadline has dropped the idle ones, the daemon takes callers again.
    usleep(1300000);
    RunResult served = host(s.model, {"get", kGet});
    EXPECT_EQ(served.status, 0) << served.err;
    for (int fd : idle)
        close(fd);
    EXPECT_EQ(daemon.stop().status, 0);
}

TEST(E2eLimits, ARequestHasASizeCapAndTheLimitsCanOnlyBeLowered)
{
    Served s;
    for (const char *setting : {"0", "129", "2.5", "lots"}) {
        SCOPED_TRACE(setting);
        RunResult r = host(s.model, {"--lib", E2E_PROBE_LIB, "serve"}, {{"SERVD_HOST_MAX_CONNECTIONS", setting}});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("SERVD_HOST_MAX_CONNECTIONS may only lower the daemon's limit: a whole number from 1 "
                             "to 128, not \"" +
                             std::string(setting) + "\""),
                  std::string::npos)
            << r.err;
    }
    Daemon daemon(s.model, {"--lib", E2E_PROBE_LIB, "--no-init"}, {{"SERVD_HOST_MAX_REQUEST_BYTES", "1024"}});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    // The client sends no command that no daemon takes (three words, each within what one
    // argument of a command line may hold): bad usage, refused before any daemon is asked.
    const std::string long1 = "name=" + std::string(100000, 'a');
    RunResult tooLong = host(s.model, {"notify", "status", long1, long1, long1});
    EXPECT_EQ(tooLong.status, 2);
    EXPECT_NE(tooLong.err.find("the command is longer than the 262144 bytes a daemon takes"), std::string::npos)
        << tooLong.err;
    // A length above the cap closes the connection at once, before the bytes it announces come.
    int fd = connectRaw(s.model);
    const uint32_t announced = 1025;
    ASSERT_EQ(send(fd, &announced, sizeof announced, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof announced));
    size_t bytes = 0;
    double closed = secondsUntilClosed(fd, 5, bytes);
    close(fd);
    EXPECT_GE(closed, 0);
    EXPECT_LT(closed, 1.0);
    // One the daemon's lowered cap turns away.
    RunResult big = host(s.model, {"notify", "status", "obj_name=" + std::string(1100, 'b')});
    EXPECT_EQ(big.status, 1);
    RunResult small = host(s.model, {"set", "Device.DynamicDNS.Client.1.Alias=fits"});
    EXPECT_EQ(small.status, 0) << small.err;
    EXPECT_EQ(daemon.stop().status, 0);
    EXPECT_NE(readFile(s.model).find("Device.DynamicDNS.Client.1.Alias=fits\n"), std::string::npos);
}

// utime + stime of a process, in seconds.
double cpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14)
            ticks += atof(field.c_str());
    return ticks / sysconf(_SC_CLK_TCK);
}

TEST(E2eLimits, ADaemonOutOfDescriptorsAnswersAndDoesNotSpin)
{
    Served s;
    // A descriptor table of 24: some twenty idle callers fill it.
    const std::string out = s.dir.file("serve.out"), err = s.dir.file("serve.err");
    pid_t serve = startProgram(
        {"/usr/bin/prlimit", "--nofile=24", E2E_HOST, "--model", s.model, "--lib", E2E_PROBE_LIB, "--no-init", "serve"},
        {}, out, err);
    // Whatever fails on the way, the daemon goes with the test.
    struct Ender {
        const Served &s;
        pid_t serve;
        ~Ender()
        {
            if (serve > 0 && waitpid(serve, nullptr, WNOHANG) == 0 && host(s.model, {"shutdown"}, {}, 30).status != 0)
                kill(serve, SIGKILL);
        }
    } ender{s, serve};
    pid_t daemon = 0;
    for (int i = 0; i < 3000 && !daemon; ++i, usleep(10000))
        daemon = daemonPid(s.model);
    ASSERT_GT(daemon, 0) << readFile(err);
    std::vector<int> held;
    for (int i = 0; i < 40; ++i)
        held.push_back(connectRaw(s.model));
    usleep(300000);
    // Those the table has no room for are told so, and the listener is drained: no spinning on it.
    int told = 0;
    for (int fd : held) {
        pollfd p = {fd, POLLIN, 0};
        servd::Reply reply;
        std::string error;
        if (poll(&p, 1, 0) > 0 && servd::readReply(fd, reply, error) &&
            reply.err.find("has no descriptor left for another connection; try again") != std::string::npos)
            ++told;
    }
    EXPECT_GE(told, 16);
    const double before = cpuSeconds(daemon);
    usleep(1000000);
    EXPECT_LT(cpuSeconds(daemon) - before, 0.3) << "the daemon spins";
    RunResult refused = host(s.model, {"get", kGet});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("has no descriptor left"), std::string::npos) << refused.err;
    for (int fd : held)
        close(fd);
    usleep(100000);
    RunResult served = host(s.model, {"get", kGet});
    EXPECT_EQ(served.status, 0) << served.err;
    EXPECT_EQ(host(s.model, {"shutdown"}).status, 0);
    EXPECT_EQ(finishProgram(serve, out, err).status, 0);
    ender.serve = -1;
}

} // namespace
