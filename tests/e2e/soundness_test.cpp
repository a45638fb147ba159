// SPDX-License-Identifier: MIT
// A gateway's Dynamic DNS never silently stops: a WAN up on one interface leaves every client's
// program running, and a client whose program cannot start does not refuse the change.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "gateway_model.h"
#include "host_runner.h"
#include "sandbox_processes.h"

using namespace e2e;
using Args = std::vector<std::string>;

namespace {

// Two clients of the one dyndns server, each on an interface of its own.
const GatewayModel kTwoInterfaces = {
    {},
    {{"eth1", "dyn", "alice", "", {{"one.example.net"}}}, {"ppp0", "dyn", "bob", "", {{"two.example.net"}}}},
    {{"dyn", "dyndns"}}};

// The --interface of every ez-ipupdate running in the sandbox of the daemon of model, sorted.
std::vector<std::string> interfacesRunningFor(const std::string &model)
{
    std::vector<std::string> found;
    for (const SandboxProcess &p : sandboxProcesses(daemonPid(model), "ez-ipupdate")) {
        auto at = std::find(p.args.begin(), p.args.end(), "--interface");
        found.push_back(at != p.args.end() && at + 1 != p.args.end() ? *(at + 1) : "<none>");
    }
    std::sort(found.begin(), found.end());
    return found;
}

class E2eSoundness : public ::testing::Test {
protected:
    // The daemon of the model; the programs it started linger until they are stopped.
    void serve(const Args &options, const Env &extra = {})
    {
        Env env = {{"VOZIRORUZ_CLIENT_LOG", log}, {"VOZIRORUZ_CLIENT_LINGER", "60"}};
        env.insert(extra.begin(), extra.end());
        daemon.reset(new Daemon(model, options, env));
        ASSERT_TRUE(daemon->ready()) << daemon->err();
    }
    RunResult run(const Args &args) { return host(model, args); }
    bool modelHas(const std::string &line) { return readFile(model).find(line + "\n") != std::string::npos; }
    // Stopped programs may take a moment to be gone; the started ones run once their records are done.
    void expectRunning(const std::vector<std::string> &interfaces)
    {
        std::string want;
        for (const std::string &i : interfaces)
            want += " " + i;
        EXPECT_TRUE(waitUntil("ez-ipupdate running for" + want, [&] {
            std::string seen;
            for (const std::string &i : interfacesRunningFor(model))
                seen += " " + i;
            return seen == want ? "" : "ez-ipupdate running for" + (seen.empty() ? " nothing" : seen);
        }));
    }

    WorkDir dir;
    std::string model = dir.file("model");
    std::string log = dir.file("log");
    std::unique_ptr<Daemon> daemon; // its sandbox, with what still lingers there, ends with it
};

} // namespace

TEST_F(E2eSoundness, WanUpOnOneInterfaceLeavesEveryClientRunning)
{
    writeFile(model, kTwoInterfaces.text());
    serve({"--stand-in-clients"}); // and its init
    ASSERT_EQ(waitForRecords(log, 2).size(), 2u);
    expectRunning({"eth1", "ppp0"});

    RunResult up = run({"notify", "wan-up", "conn_ifname=eth1", "ipaddr=198.51.100.7"});
    ASSERT_EQ(up.status, 0) << up.err;
    std::vector<ClientRecord> records = waitForRecords(log, 4);
    ASSERT_EQ(records.size(), 4u);
    // The stop by name ended both programs; both run again, the ppp0 one as init started it.
    expectRunning({"eth1", "ppp0"});
    EXPECT_EQ(records[2].args, records[0].args);
    EXPECT_EQ(records[3].args, records[1].args);
    EXPECT_TRUE(modelHas("Device.DynamicDNS.Client.1.X_QUORVA_COM_IpAddr=198.51.100.7"));
    EXPECT_FALSE(modelHas("Device.DynamicDNS.Client.2.X_QUORVA_COM_IpAddr=198.51.100.7"));
}

TEST_F(E2eSoundness, ClientWhoseProgramIsMissingDoesNotRefuseTheChange)
{
    // Client.2 uses phddns, which this PATH does not have; ez-ipupdate is there.
    const std::string bin = dir.file("bin");
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    const std::string ez = std::string(E2E_CLIENTS_DIR) + "/ez-ipupdate";
    ASSERT_EQ(symlink(ez.c_str(), (bin + "/ez-ipupdate").c_str()), 0);
    GatewayModel gateway = kTwoInterfaces;
    gateway.clients[1].server = "ph";
    gateway.servers.push_back({"ph", "phddns"});
    writeFile(model, gateway.text());

    serve({"--no-init"}, {{"PATH", bin + ":/usr/bin:/bin"}});
    RunResult set = run({"set", "Device.DynamicDNS.Client.1.Username=carol"});
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_TRUE(modelHas("Device.DynamicDNS.Client.1.Username=carol"));
    EXPECT_FALSE(modelHas("Device.DynamicDNS.Client.1.Status=Error")) << readFile(model);
    EXPECT_TRUE(modelHas("Device.DynamicDNS.Client.2.Status=Error"));
    EXPECT_TRUE(modelHas("Device.DynamicDNS.Client.2.Hostname.1.Status=Error"));
    std::vector<ClientRecord> records = waitForRecords(log, 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].program, "ez-ipupdate");
    expectRunning({"eth1"});
}
