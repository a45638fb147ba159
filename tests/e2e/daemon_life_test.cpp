// SPDX-License-Identifier: MIT
// The daemon's life at its edges: shutdown returns once the daemon is gone, serve does not serve
// half set up (its sandbox's mounts or its abstract name refused), the environment's limits may
// equal its own, it keeps no descriptor of the layers it prepared, and a process that only binds
// its abstract name is named when serve cannot start.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "gateway_model.h"
#include "host_runner.h"
#include "protocol/protocol.h"
#include "second_user.h"

using namespace e2e;

namespace {

const char kModel[] = "Device.DynamicDNS.Client.1.Alias=first\n";

// The descriptors a live process holds: what each names.
std::vector<std::string> descriptorsOf(pid_t pid)
{
    std::vector<std::string> targets;
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    for (const std::string &fd : listDir(dir)) {
        char target[4096];
        ssize_t n = readlink((dir + "/" + fd).c_str(), target, sizeof target - 1);
        if (n > 0)
            targets.emplace_back(target, static_cast<size_t>(n));
    }
    return targets;
}

} // namespace

TEST(E2eDaemonLife, ShutdownReturnsOnlyOnceTheDaemonHasEnded)
{
    WorkDir dir;
    const std::string model = dir.file("model");
    writeFile(model, kModel);
    // The library takes its time to unload, after the daemon's last answer and before its lock goes.
    Daemon daemon(model, {"--lib", E2E_PROBE_LIB, "--no-init"}, {{"E2E_PROBE_SLOW_END", "500"}});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    RunResult down = host(model, {"shutdown"});
    EXPECT_EQ(down.status, 0) << down.err;
    // At once: the daemon's files are gone and its lock is free, so the model may be served again
    // straight away.
    EXPECT_FALSE(fileExists(model + ".sock"));
    EXPECT_FALSE(fileExists(model + ".pid"));
    Daemon again(model, {"--lib", E2E_PROBE_LIB, "--no-init"});
    EXPECT_TRUE(again.ready()) << again.err();
    EXPECT_EQ(daemon.finish().status, 0);
}

TEST(E2eDaemonLife, ServeDoesNotServeWhenItsSandboxMountsOrItsAbstractNameFail)
{
    struct Case {
        const char *fail;
        const char *says;
    } cases[] = {
        {"mount", "servd-host: cannot "},
        {"listen-abstract", "servd-host: cannot listen at the abstract socket "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fail);
        WorkDir dir;
        const std::string model = dir.file("model");
        writeFile(model, kModel);
        // The probe library starts nothing, so a daemon that went on without its mounts reaches
        // nothing of the machine's.
        Daemon daemon(model, {"--lib", E2E_PROBE_LIB, "--no-init"}, withInterposer({{"E2E_FAIL", c.fail}}));
        EXPECT_FALSE(daemon.ready(10));
        RunResult serve = daemon.finish();
        EXPECT_NE(serve.status, 0);
        EXPECT_NE(serve.err.find(c.says), std::string::npos) << serve.err;
        EXPECT_EQ(serve.out.find("serving"), std::string::npos) << serve.out;
        EXPECT_FALSE(fileExists(model + ".sock"));
        EXPECT_FALSE(fileExists(model + ".pid"));
        EXPECT_EQ(readFile(model), kModel);
    }
}

TEST(E2eDaemonLife, ALimitFromTheEnvironmentMayEqualTheDaemonsOwn)
{
    WorkDir dir;
    const std::string model = dir.file("model");
    writeFile(model, kModel);
    for (const char *name : {"SERVD_HOST_MAX_CONNECTIONS", "SERVD_HOST_MAX_REQUEST_BYTES", "SERVD_HOST_REQUEST_SECONDS",
                             "SERVD_HOST_ANSWER_SECONDS"}) {
        SCOPED_TRACE(name);
        // The daemon's own limit, as the refusal of a higher one names it.
        RunResult higher = host(model, {"--lib", E2E_PROBE_LIB, "--no-init", "serve"}, {{name, "1e12"}});
        EXPECT_EQ(higher.status, 2);
        std::smatch most;
        const std::string err = higher.err;
        ASSERT_TRUE(std::regex_search(err, most, std::regex(" (?:at most|from 1 to) ([0-9.e+]+), not "))) << err;
        Daemon daemon(model, {"--lib", E2E_PROBE_LIB, "--no-init"}, {{name, most[1].str()}});
        EXPECT_TRUE(daemon.ready()) << name << "=" << most[1].str() << ": " << daemon.err();
        EXPECT_EQ(daemon.stop().status, 0);
    }
}

TEST(E2eDaemonLife, TheDaemonKeepsNoDescriptorOfTheLayersItPrepared)
{
    WorkDir dir;
    const std::string model = dir.file("model");
    writeFile(model, kModel);
    Daemon daemon(model, {"--lib", E2E_PROBE_LIB, "--no-init"});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    const pid_t inside = daemon.pidFromFile();
    ASSERT_GT(inside, 0);
    const std::vector<std::string> held = descriptorsOf(inside);
    EXPECT_FALSE(held.empty()) << "cannot read the daemon's descriptors";
    // The run folder itself may stay open; what lies in it is the overlays', never the daemon's.
    const std::string below = model + ".run/";
    for (const std::string &target : held)
        EXPECT_NE(target.rfind(below, 0), 0u) << target;
    EXPECT_EQ(daemon.stop().status, 0);
}

TEST(E2eDaemonLife, TheDaemonsDescriptorsDoNotGrowWithTheReportsItTakes)
{
    WorkDir dir;
    const std::string model = dir.file("model"), log = dir.file("log");
    GatewayModel gateway;
    gateway.clients = {{"erouter0", "main", "carol", "pw0", {{"one.example.net"}}}};
    gateway.servers = {{"main", "dyndns"}};
    writeFile(model, gateway.text());
    Daemon daemon(model, {"--stand-in-clients"}, {{"VOZIRORUZ_CLIENT_LOG", log}});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    const pid_t inside = daemon.pidFromFile();
    ASSERT_GT(inside, 0);
    // The fewest seen over a moment: a connection being closed is no descriptor kept.
    auto held = [inside] {
        size_t fewest = SIZE_MAX;
        for (int i = 0; i < 5; ++i, usleep(20 * 1000))
            fewest = std::min(fewest, descriptorsOf(inside).size());
        return fewest;
    };
    // Each modify starts ez-ipupdate again, whose report the daemon takes from inside its sandbox.
    ASSERT_EQ(waitForRecords(log, 1).size(), 1u);
    const size_t first = held();
    for (int i = 1; i <= 6; ++i) {
        RunResult set = host(model, {"set", "Device.DynamicDNS.Client.1.Password=pw" + std::to_string(i)});
        ASSERT_EQ(set.status, 0) << set.err;
        ASSERT_EQ(waitForRecords(log, 1 + i).size(), 1u + i);
    }
    EXPECT_EQ(held(), first);
    EXPECT_NE(daemon.out().find("report from ez-ipupdate pid "), std::string::npos) << daemon.out();
    EXPECT_EQ(daemon.stop().status, 0);
}

TEST(E2eDaemonLife, AnAnswerLongerThanOneReadArrivesWhole)
{
    WorkDir dir;
    const std::string model = dir.file("model");
    const std::string value(250, 'v');
    std::string text;
    std::vector<std::string> get = {"get"};
    for (int i = 1; i <= 200; ++i) {
        const std::string client = "Device.DynamicDNS.Client." + std::to_string(i) + ".";
        for (const char *name : {"Alias", "Username", "X_QUORVA_COM_Server", "X_QUORVA_COM_Interface"})
            text += client + name + "=" + value + "\n";
        get.push_back(client);
    }
    writeFile(model, text);
    // Values longer than their strings allow, taken as they are: an answer of some 200 KiB.
    Daemon daemon(model, {"--no-init", "--force"});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    RunResult answer = host(model, get);
    EXPECT_EQ(answer.status, 0) << answer.err;
    EXPECT_GT(answer.out.size(), 3u * 65536u); // more than one read of the client takes
    size_t lines = 0;
    for (size_t at = answer.out.find("=" + value + "\n"); at != std::string::npos;
         at = answer.out.find("=" + value + "\n", at + 1))
        ++lines;
    EXPECT_EQ(lines, 800u);
    EXPECT_NE(answer.out.find("Device.DynamicDNS.Client.200.X_QUORVA_COM_Interface=" + value + "\n"),
              std::string::npos);
    EXPECT_EQ(daemon.stop().status, 0);
}

TEST(E2eDaemonLife, AProcessThatOnlyBindsTheAbstractNameIsNamedWhenServeCannotStart)
{
    SecondUser user;
    if (!user.unavailable().empty())
        GTEST_SKIP() << user.unavailable();
    // Binds argv[1] (an abstract "@name") without listening, marks argv[2], holds it until argv[3]
    // appears (a minute at most).
    const char kBinder[] = R"(
import os, socket, sys, time
address, ready, stop = sys.argv[1:4]
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(b"\0" + address[1:].encode())
open(ready, "w").close()
end = time.time() + 60
while not os.path.exists(stop) and time.time() < end:
    time.sleep(0.02)
)";
    const std::string model = user.shared("m");
    writeFile(model, kModel);
    ASSERT_EQ(chmod(model.c_str(), 0600), 0);
    const std::string address = servd::abstractAddressOf(model);
    const std::string ready = model + ".ready", stop = model + ".stop";
    pid_t binder = user.python(kBinder, {address, ready, stop}, "binder");
    ASSERT_TRUE(awaitFile(ready)) << user.finish(binder, "binder").err;
    RunResult serve = host(model, {"--lib", E2E_PROBE_LIB, "--no-init", "serve"});
    EXPECT_EQ(serve.status, 1);
    EXPECT_NE(serve.err.find("cannot listen at the abstract socket " + address +
                             ": Address already in use: it is held by user " + std::to_string(SecondUser::kUid) +
                             " (pid " + std::to_string(binder) + "), not by user " + std::to_string(getuid()) +
                             " who serves"),
              std::string::npos)
        << serve.err;
    writeFile(stop, "");
    EXPECT_EQ(user.finish(binder, "binder").status, 0);
    EXPECT_EQ(readFile(model), kModel);
}
