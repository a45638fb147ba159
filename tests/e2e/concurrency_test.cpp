// Concurrent hosts on one model serialise on its lock: every update survives.
#include <gtest/gtest.h>

#include <algorithm>

#include "host_runner.h"

using namespace e2e;

namespace {

TEST(E2eConcurrency, TwentyConcurrentSetsEachLeaveTheirValue)
{
    WorkDir dir;
    std::string model = dir.file("model");
    writeFile(model, "Device.DynamicDNS.Client.1.Alias=start\n");
    // The probe library keeps the test to the host's locking (the real one would also stop every
    // ez-ipupdate on the machine twenty times).
    const int n = 20;
    std::vector<pid_t> pids;
    for (int i = 1; i <= n; ++i) {
        std::vector<std::string> argv = {E2E_HOST, "--model", model, "--lib", E2E_PROBE_LIB, "set",
                                         "Device.DynamicDNS.Client." + std::to_string(i) + ".Username=user" +
                                             std::to_string(i),
                                         "Device.DynamicDNS.Client.1.Hostname." + std::to_string(i) + ".Name=h" +
                                             std::to_string(i)};
        pids.push_back(startProgram(argv, {}, dir.file("out" + std::to_string(i)), dir.file("err" + std::to_string(i))));
    }
    for (int i = 0; i < n; ++i) {
        RunResult r = finishProgram(pids[i], dir.file("out" + std::to_string(i + 1)), dir.file("err" + std::to_string(i + 1)));
        EXPECT_EQ(r.status, 0) << r.err;
    }
    std::string text = readFile(model);
    for (int i = 1; i <= n; ++i) {
        std::string s = std::to_string(i);
        EXPECT_NE(text.find("Device.DynamicDNS.Client." + s + ".Username=user" + s + "\n"), std::string::npos) << s;
        EXPECT_NE(text.find("Device.DynamicDNS.Client.1.Hostname." + s + ".Name=h" + s + "\n"), std::string::npos) << s;
    }
    EXPECT_NE(text.find("Device.DynamicDNS.Client.1.Alias=start\n"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 * n + 2) << text;
    // Every save went through a rename: no temporary file is left behind.
    for (const std::string &name : listDir(dir.path()))
        EXPECT_EQ(name.find(".tmp."), std::string::npos) << name;
}

} // namespace
