// SPDX-License-Identifier: MIT
// Through the daemon and the stand-ins: references resolved against the configuration as it will
// be (a Server created, renamed or re-pointed in the same request), and a model that says what runs
// (Status and Pid of a client whose programs went, and of one a WAN deletion left running).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "gateway_model.h"
#include "host_runner.h"
#include "sandbox_processes.h"

using namespace e2e;
using Args = std::vector<std::string>;

namespace {

const char kC1[] = "Device.DynamicDNS.Client.1.";
const char kC2[] = "Device.DynamicDNS.Client.2.";
const char kC3[] = "Device.DynamicDNS.Client.3.";

// Two dyndns clients of "dyn-main" (Server.1) on erouter0; "dyn-spare" (Server.2) serves none.
const GatewayModel kGateway = {{"erouter0"},
                               {{"erouter0", "dyn-main", "alice", "pw", {{"home.example.net"}}},
                                {"erouter0", "dyn-main", "bob", "pw", {{"office.example.net"}}}},
                               {{"dyn-main", "dyndns"}, {"dyn-spare", "dyndns"}}};

class E2eModelTruth : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeFile(model, kGateway.text());
        daemon.reset(new Daemon(
            model, {"--stand-in-clients"},
            {{"VOZIRORUZ_CLIENT_LOG", log}, {"VOZIRORUZ_CLIENT_LINGER", "60"}, {"VOZIRORUZ_EZ_STATUS", "Updated"}}));
        ASSERT_TRUE(daemon->ready()) << daemon->err();
        expectBothRunning();
    }

    RunResult run(const Args &args) { return host(model, args); }

    // The value in the model file; "<absent>" when it holds none.
    std::string valueOf(const std::string &path) const
    {
        const std::string text = "\n" + readFile(model);
        size_t at = text.find("\n" + path + "=");
        if (at == std::string::npos)
            return "<absent>";
        at += path.size() + 2;
        return text.substr(at, text.find('\n', at) - at);
    }

    // The hostname paths ez-ipupdate runs for, sorted, and the pids of those of one client.
    std::vector<SandboxProcess> ezIpupdates() const { return sandboxProcesses(daemonPid(model), "ez-ipupdate"); }
    static std::string objNameOf(const SandboxProcess &p)
    {
        auto at = std::find(p.args.begin(), p.args.end(), "--obj_name");
        return at != p.args.end() && at + 1 != p.args.end() ? *(at + 1) : "<none>";
    }
    void expectRunning(std::vector<std::string> want)
    {
        std::sort(want.begin(), want.end());
        std::string wanted;
        for (const std::string &w : want)
            wanted += " " + w;
        EXPECT_TRUE(waitUntil("ez-ipupdate running for" + wanted, [&] {
            std::vector<std::string> seen;
            for (const SandboxProcess &p : ezIpupdates())
                seen.push_back(objNameOf(p));
            std::sort(seen.begin(), seen.end());
            std::string text;
            for (const std::string &s : seen)
                text += " " + s;
            return text == wanted ? "" : "ez-ipupdate running for" + (text.empty() ? " nothing" : text);
        }));
    }
    // The client's Status is what its program reported and its Pid names that running program.
    void expectReported(const std::string &client)
    {
        EXPECT_TRUE(waitUntil(client + " reported by a program that runs", [&] {
            const std::string status = valueOf(client + "Status"), pid = valueOf(client + "X_QUORVA_COM_Pid");
            for (const SandboxProcess &p : ezIpupdates())
                if (objNameOf(p).rfind(client, 0) == 0 && std::to_string(p.inner) == pid && status == "Updated")
                    return std::string();
            return "Status " + status + ", Pid " + pid;
        }));
    }

    // Client.1 and Client.2 each run their hostname's ez-ipupdate, which has reported.
    void expectBothRunning()
    {
        expectRunning({std::string(kC1) + "Hostname.1.", std::string(kC2) + "Hostname.1."});
        expectReported(kC1);
        expectReported(kC2);
    }

    WorkDir dir;
    std::string model = dir.file("model");
    std::string log = dir.file("log");
    std::unique_ptr<Daemon> daemon;
};

} // namespace

TEST_F(E2eModelTruth, OneRequestProvisionsAServerAndAClientOfIt)
{
    for (bool byPath : {true, false}) {
        SCOPED_TRACE(byPath ? "by path" : "by Name");
        RunResult r = run({"set", "Device.DynamicDNS.Server.3.Enable=true", "Device.DynamicDNS.Server.3.Name=dyn-new",
                           "Device.DynamicDNS.Server.3.ServiceName=dyndns", "Device.DynamicDNS.Client.3.Enable=true",
                           "Device.DynamicDNS.Client.3.Username=carol", "Device.DynamicDNS.Client.3.Password=pw",
                           "Device.DynamicDNS.Client.3.Interface=Device.IP.Interface.1.",
                           byPath ? "Device.DynamicDNS.Client.3.Server=Device.DynamicDNS.Server.3."
                                  : "Device.DynamicDNS.Client.3.X_QUORVA_COM_Server=dyn-new",
                           "Device.DynamicDNS.Client.3.Hostname.1.Enable=true",
                           "Device.DynamicDNS.Client.3.Hostname.1.Name=a.example.net",
                           "Device.DynamicDNS.Client.3.Hostname.2.Enable=true",
                           "Device.DynamicDNS.Client.3.Hostname.2.Name=b.example.net"});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("servd-host: modify: result 0\n"), std::string::npos) << r.out;
        EXPECT_EQ(valueOf(std::string(kC3) + "Server"), "Device.DynamicDNS.Server.3.");
        EXPECT_EQ(valueOf(std::string(kC3) + "X_QUORVA_COM_Server"), "dyn-new");
        // The new client once per enabled hostname, beside the two that ran before.
        expectRunning({std::string(kC1) + "Hostname.1.", std::string(kC2) + "Hostname.1.",
                       std::string(kC3) + "Hostname.1.", std::string(kC3) + "Hostname.2."});
        expectReported(kC3);
        RunResult gone = run({"delete", "Device.DynamicDNS.Client.3.", "Device.DynamicDNS.Server.3."});
        ASSERT_EQ(gone.status, 0) << gone.out << gone.err;
    }
}

TEST_F(E2eModelTruth, ARenamedServerKeepsItsClientsRunning)
{
    RunResult r = run({"set", "Device.DynamicDNS.Server.1.Name=dyn-other"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const char *client : {kC1, kC2}) {
        SCOPED_TRACE(client);
        EXPECT_EQ(valueOf(std::string(client) + "X_QUORVA_COM_Server"), "dyn-other");
        EXPECT_EQ(valueOf(std::string(client) + "Server"), "Device.DynamicDNS.Server.1.");
    }
    expectBothRunning();
}

TEST_F(E2eModelTruth, ARenameAndTheClientsPathsInOneRequest)
{
    // Client.1 names the renamed server by path again, Client.2 moves to the other one.
    RunResult r = run({"set", "Device.DynamicDNS.Server.1.Name=dyn-other",
                       "Device.DynamicDNS.Client.1.Server=Device.DynamicDNS.Server.1.",
                       "Device.DynamicDNS.Client.2.Server=Device.DynamicDNS.Server.2."});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(valueOf(std::string(kC1) + "X_QUORVA_COM_Server"), "dyn-other");
    EXPECT_EQ(valueOf(std::string(kC2) + "X_QUORVA_COM_Server"), "dyn-spare");
    expectBothRunning();
}

TEST_F(E2eModelTruth, AClientThatRunsNothingSaysSoAndNamesNoProgram)
{
    struct Step {
        Args command;
        std::vector<std::string> running;
        const char *c1, *c2; // their Status; "" when their program reports
    } steps[] = {
        // No enabled server matches either client.
        {{"set", "Device.DynamicDNS.Server.1.Enable=false"}, {}, "Error_Misconfigured", "Error_Misconfigured"},
        {{"set", "Device.DynamicDNS.Server.1.Enable=true"},
         {std::string(kC1) + "Hostname.1.", std::string(kC2) + "Hostname.1."},
         "",
         ""},
        // Client.1's only hostname goes off.
        {{"set", "Device.DynamicDNS.Client.1.Hostname.1.Enable=false"},
         {std::string(kC2) + "Hostname.1."},
         "Disabled",
         ""},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.command.back());
        RunResult r = run(step.command);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        expectRunning(step.running);
        const std::pair<const char *, const char *> clients[] = {{kC1, step.c1}, {kC2, step.c2}};
        for (const auto &c : clients) {
            if (*c.second == '\0') {
                expectReported(c.first);
                continue;
            }
            EXPECT_EQ(valueOf(std::string(c.first) + "Status"), c.second) << c.first;
            EXPECT_EQ(valueOf(std::string(c.first) + "X_QUORVA_COM_Pid"), "") << c.first;
        }
    }
}

TEST_F(E2eModelTruth, AWanDeletionStopsNothingAndLeavesThePid)
{
    const std::string pid = valueOf(std::string(kC1) + "X_QUORVA_COM_Pid");
    RunResult r = run({"notify", "wan-del", "conn_ifname=erouter0"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(valueOf(std::string(kC1) + "Status"), "Error_Misconfigured");
    EXPECT_EQ(valueOf(std::string(kC1) + "X_QUORVA_COM_Pid"), pid);
    expectRunning({std::string(kC1) + "Hostname.1.", std::string(kC2) + "Hostname.1."});
}
