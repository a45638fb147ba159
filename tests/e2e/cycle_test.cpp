// SPDX-License-Identifier: MIT
// The client cycle through the daemon and the stand-ins: init starting ez-ipupdate and phddns, a
// status report and a WAN deletion, seen in the programs' argument vectors and in the model file.
#include <gtest/gtest.h>

#include <algorithm>

#include "gateway_model.h"
#include "host_runner.h"

using namespace e2e;
using Args = std::vector<std::string>;

namespace {

// Two clients on erouter0, named by path and by Name: dyndns for alice with a hostname switched off,
// phddns for bob.
const GatewayModel kGateway = {
    {"erouter0"},
    {{"erouter0", "dyn-main", "alice", "it's s3cret", {{"home.example.net"}, {"old.example.net", false}}},
     {"erouter0", "ph-main", "bob", "hunter2", {{"office.example.net"}}}},
    {{"dyn-main", "dyndns", "300"}, {"ph-main", "phddns"}}};

const Args kEzIpupdate = {"--service-type",  "dyndns",
                          "--user",          "alice:it's s3cret",
                          "--host",          "home.example.net",
                          "--interface",     "erouter0",
                          "--retrys",        "1",
                          "--resolv-period", "30",
                          "--period",        "300",
                          "--obj_name",      "Device.DynamicDNS.Client.1.Hostname.1.",
                          "--daemon"};

// The production library's file, private to the daemon's sandbox.
const Args kPhddns = {"-c", "/etc/phlinux.conf", "-d"};

class E2eCycle : public ::testing::Test {
protected:
    void SetUp() override { writeFile(model, kGateway.text()); }

    RunResult run(const Args &args) { return host(model, args); }
    void waitFor(const std::string &entry)
    {
        RunResult waited = host(model, {"wait", entry, "20"});
        EXPECT_EQ(waited.status, 0) << waited.err;
    }
    bool modelHas(const std::string &line) { return readFile(model).find(line + "\n") != std::string::npos; }

    WorkDir dir;
    std::string model = dir.file("model");
    std::string log = dir.file("log");
};

TEST_F(E2eCycle, InitStatusReportAndWanDeletion)
{
    // Init, as the daemon starts: Hostname.1 of each client starts, Hostname.2 is disabled;
    // ez-ipupdate reports back.
    writeFile(model, kGateway.text());
    Daemon daemon(model, {"--stand-in-clients"}, {{"VOZIRORUZ_CLIENT_LOG", log}, {"VOZIRORUZ_EZ_STATUS", "Updated"}});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    std::vector<ClientRecord> records = waitForRecords(log, 2);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].program, "ez-ipupdate");
    EXPECT_EQ(records[0].args, kEzIpupdate);
    EXPECT_EQ(records[1].program, "phddns");
    EXPECT_EQ(records[1].args, kPhddns);
    const std::string conf = records[1].conf;
    const std::string tail = " \nszUserID = bob \nszUserPWD = hunter2 \nnicName = erouter0 \nszLog = yes \n";
    EXPECT_EQ(conf.rfind("[settings] \nszHost = ", 0), 0u) << conf;
    ASSERT_GT(conf.size(), tail.size()) << conf;
    EXPECT_EQ(conf.substr(conf.size() - tail.size()), tail) << conf;
    EXPECT_EQ(std::count(conf.begin(), conf.end(), '\n'), 6) << conf;
    waitFor("Device.DynamicDNS.Client.1.X_QUORVA_COM_Pid=" + records[0].pid);
    EXPECT_TRUE(modelHas("Device.DynamicDNS.Client.1.Status=Updated"));
    EXPECT_TRUE(modelHas("Device.DynamicDNS.Client.1.Hostname.2.Status=Disabled"));
    // phddns does not report: its client shows what the cycle wrote.
    EXPECT_TRUE(modelHas("Device.DynamicDNS.Client.2.Status=Connecting"));

    // A report about a hostname goes to its client, LastError included.
    RunResult report = run({"notify", "status", "obj_name=Device.DynamicDNS.Client.2.Hostname.1.", "Status=Error",
                            "LastError=auth failed", "Pid=4242"});
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_TRUE(modelHas("Device.DynamicDNS.Client.2.Status=Error"));
    EXPECT_TRUE(modelHas("Device.DynamicDNS.Client.2.LastError=auth failed"));
    EXPECT_TRUE(modelHas("Device.DynamicDNS.Client.2.X_QUORVA_COM_Pid=4242"));

    // The WAN connection goes: both clients lose their interface, nothing starts.
    RunResult del = run({"notify", "wan-del", "conn_ifname=erouter0"});
    ASSERT_EQ(del.status, 0) << del.err;
    for (const char *client : {"Device.DynamicDNS.Client.1.", "Device.DynamicDNS.Client.2."}) {
        EXPECT_TRUE(modelHas(std::string(client) + "Status=Error_Misconfigured")) << client;
        EXPECT_TRUE(modelHas(std::string(client) + "X_QUORVA_COM_Interface=")) << client;
        EXPECT_TRUE(modelHas(std::string(client) + "Interface=")) << client;
    }
    EXPECT_EQ(waitForRecords(log, 2).size(), 2u);

    RunResult served = daemon.stop();
    EXPECT_EQ(served.status, 0) << served.err;
    EXPECT_NE(served.out.find("servd-host: init: result 0\n"), std::string::npos) << served.out;
    for (const RunResult *r : {&served, &report, &del})
        for (const char *secret : {"s3cret", "hunter2"}) {
            SCOPED_TRACE(secret);
            EXPECT_EQ(r->out.find(secret), std::string::npos) << r->out;
            EXPECT_EQ(r->err.find(secret), std::string::npos) << r->err;
        }
}

} // namespace
