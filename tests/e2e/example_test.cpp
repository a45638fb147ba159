// SPDX-License-Identifier: MIT
// The example of examples/: the scenario runs with the stand-in clients and ends with the reported
// status in the model, and no password reaches what it prints.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "host_runner.h"

using namespace e2e;

namespace {

TEST(E2eExample, ScenarioEndsWithTheReportedStatusAndPrintsNoPassword)
{
    // A run folder of its own: the example runs once per shell, side by side.
    WorkDir dir;
    pid_t pid = startProgram({"/bin/sh", std::string(E2E_EXAMPLES_DIR) + "/run", "--no-build", E2E_BUILD_DIR},
                             {{"VOZIRORUZ_EXAMPLE_RUN", dir.file("example")}}, dir.file("out"), dir.file("err"));
    RunResult r = finishProgram(pid, dir.file("out"), dir.file("err"), 90);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const char *line :
         {"servd-host: init: result 0\n", "servd-host: modify: result 0\n", "servd-host: notify wan-up: result 0\n",
          "  Client.1.\n    Enable = true\n    Status = Updated\n", "    X_QUORVA_COM_IpAddr = 203.0.113.7\n",
          "      Status = Disabled\n      Name = old.example.net\n", "-- 1: ez-ipupdate\n", ": phddns\n",
          "     szUserID = bob \n"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
    }
    for (const char *secret : {"s3cret", "hunter2"}) {
        SCOPED_TRACE(secret);
        EXPECT_EQ(r.out.find(secret), std::string::npos);
        EXPECT_EQ(r.err.find(secret), std::string::npos);
    }
    // The demo's model holds passwords: the owner's only, before and after its saves.
    struct stat st;
    ASSERT_EQ(stat(dir.file("example/model").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // The demo's files stayed in its run folder.
    EXPECT_TRUE(fileExists(dir.file("example/model.run/etc/phlinux.conf")));
    EXPECT_FALSE(fileExists(dir.file("example/model.sock")));
}

} // namespace
