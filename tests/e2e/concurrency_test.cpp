// SPDX-License-Identifier: MIT
// Commands from many processes at once reach the one daemon, which serves them one at a time:
// every update survives.
#include <gtest/gtest.h>

#include <algorithm>

#include "host_runner.h"

using namespace e2e;

namespace {

TEST(E2eConcurrency, FiftyConcurrentSetsFromSeparateProcessesEachLeaveTheirValue)
{
    WorkDir dir;
    std::string model = dir.file("model");
    writeFile(model, "Device.DynamicDNS.Client.1.Alias=start\n");
    // The built library itself: each set is a modify running the whole cycle in the sandbox.
    Daemon daemon(model, {"--no-init"});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    const int n = 50;
    std::vector<pid_t> pids;
    for (int i = 1; i <= n; ++i) {
        std::vector<std::string> argv = {
            E2E_HOST,
            "--model",
            model,
            "set",
            "Device.DynamicDNS.Client." + std::to_string(i) + ".Username=user" + std::to_string(i),
            "Device.DynamicDNS.Client.1.Hostname." + std::to_string(i) + ".Name=h" + std::to_string(i)};
        pids.push_back(
            startProgram(argv, {}, dir.file("out" + std::to_string(i)), dir.file("err" + std::to_string(i))));
    }
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE("set " + std::to_string(i + 1));
        RunResult r =
            finishProgram(pids[i], dir.file("out" + std::to_string(i + 1)), dir.file("err" + std::to_string(i + 1)));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("servd-host: modify: result 0\n"), std::string::npos) << r.out;
    }
    std::string text = readFile(model);
    for (int i = 1; i <= n; ++i) {
        std::string s = std::to_string(i);
        SCOPED_TRACE(s);
        EXPECT_NE(text.find("Device.DynamicDNS.Client." + s + ".Username=user" + s + "\n"), std::string::npos);
        EXPECT_NE(text.find("Device.DynamicDNS.Client.1.Hostname." + s + ".Name=h" + s + "\n"), std::string::npos);
        // The cycle of every modify marks each client without Enable as disabled.
        EXPECT_NE(text.find("Device.DynamicDNS.Client." + s + ".Status=Disabled\n"), std::string::npos);
    }
    EXPECT_NE(text.find("Device.DynamicDNS.Client.1.Alias=start\n"), std::string::npos);
    // The counts kept up with every instance made, from whichever process.
    EXPECT_NE(text.find("Device.DynamicDNS.ClientNumberOfEntries=" + std::to_string(n) + "\n"), std::string::npos);
    EXPECT_NE(text.find("Device.DynamicDNS.ServerNumberOfEntries=0\n"), std::string::npos);
    EXPECT_NE(text.find("Device.DynamicDNS.Client.1.HostnameNumberOfEntries=" + std::to_string(n) + "\n"),
              std::string::npos);
    // Each client: Username, Status, HostnameNumberOfEntries; each hostname its Name; and the
    // alias and the two counts of Device.DynamicDNS.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4 * n + 3) << text;
    // Every save went through a rename: no temporary file is left behind.
    for (const std::string &name : listDir(dir.path())) {
        SCOPED_TRACE(name);
        EXPECT_EQ(name.find(".tmp"), std::string::npos);
    }
    EXPECT_EQ(daemon.stop().status, 0);
}

} // namespace
