// SPDX-License-Identifier: MIT
// The update programs in a daemon's sandbox are exactly those its configuration asks for: none
// left over after a disable, none doubled by modifies, each running on the latest values.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>

#include "gateway_model.h"
#include "host_runner.h"
#include "sandbox_processes.h"

using namespace e2e;

namespace {

// One enabled noip client on erouter0 with two enabled hostnames.
std::string noipGateway()
{
    GatewayModel model;
    model.interfaces = {"erouter0"};
    model.clients = {{"erouter0", "main", "carol", "pw0", {{"one.example.net"}, {"two.example.net"}}}};
    model.servers = {{"main", "noip"}};
    return model.text();
}

// The noip2 processes that stay (not the first command of a line, which writes the file and ends).
std::vector<SandboxProcess> runningNoip2(pid_t daemon)
{
    std::vector<SandboxProcess> staying;
    for (const SandboxProcess &p : sandboxProcesses(daemon, "noip2"))
        if (std::find(p.args.begin(), p.args.end(), "-C") == p.args.end())
            staying.push_back(p);
    return staying;
}

// A stopped program may take a moment to be gone: waits up to ten seconds for n of them, then
// returns what runs, so a count that never comes fails the test.
std::vector<SandboxProcess> awaitNoip2(pid_t daemon, size_t n)
{
    std::vector<SandboxProcess> seen;
    for (int waited = 0; waited < 10000; waited += 10) {
        seen = runningNoip2(daemon);
        if (seen.size() == n)
            return seen;
        struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return seen;
}

} // namespace

TEST(E2ePrograms, NoipRunsOncePerHostnameOnTheLatestValuesAndNotAtAllWhenDisabled)
{
    WorkDir dir;
    std::string model = dir.file("model");
    writeFile(model, noipGateway());
    Daemon daemon(model, {"--stand-in-clients"},
                  {{"VOZIRORUZ_CLIENT_LOG", dir.file("log")}, {"VOZIRORUZ_CLIENT_LINGER", "300"}});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    const pid_t inside = daemon.pidFromFile();
    ASSERT_GT(inside, 0);
    EXPECT_EQ(awaitNoip2(inside, 2).size(), 2u) << "after init";

    const std::string noipFile = model + ".run/tmp/noip";
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE("modify " + std::to_string(i));
        const std::string password = "pw" + std::to_string(i);
        RunResult set = host(model, {"set", "Device.DynamicDNS.Client.1.Password=" + password});
        ASSERT_EQ(set.status, 0) << set.err;
        EXPECT_EQ(awaitNoip2(inside, 2).size(), 2u);
        // What runs was started on the file of the latest start.
        EXPECT_NE(readFile(noipFile).find("password = " + password + "\n"), std::string::npos) << readFile(noipFile);
    }

    RunResult off = host(model, {"set", "Device.DynamicDNS.Client.1.Enable=false"});
    ASSERT_EQ(off.status, 0) << off.err;
    EXPECT_EQ(awaitNoip2(inside, 0).size(), 0u) << "a disabled client keeps its noip2";
    RunResult wan = host(model, {"notify", "wan-up", "conn_ifname=erouter0", "ipaddr=203.0.113.7"});
    ASSERT_EQ(wan.status, 0) << wan.err;
    EXPECT_EQ(awaitNoip2(inside, 0).size(), 0u) << "after a WAN up";

    RunResult on = host(model, {"set", "Device.DynamicDNS.Client.1.Enable=true"});
    ASSERT_EQ(on.status, 0) << on.err;
    EXPECT_EQ(awaitNoip2(inside, 2).size(), 2u) << "re-enabled";
}
