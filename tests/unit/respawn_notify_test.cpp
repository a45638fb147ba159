// SPDX-License-Identifier: MIT
// The respawn cycle on WAN up and down: only clients on the notified interface whose address
// changed start again, after one stop of the programs for the whole notification.
#include "unit/launch_fixture.h"
#include "unit/respawn_fixture.h"

using namespace testsupport;
using Lines = std::vector<std::string>;

namespace {

class RespawnNotify : public RespawnTest {
protected:
    void SetUp() override
    {
        RespawnTest::SetUp();
        addServer(kS1, "dyn");
        addClient(kC1, "eth1");
        model().set(kC1, "X_QUORVA_COM_IpAddr", "10.0.0.1");
        addHostname(kC1H1, "a");
        addHostname(kC1H2, "b");
        addClient(kC2, "ppp0");
        addHostname(kC2H1, "c");
    }

    static std::string matchLine(int onInterface, const std::string &notified, const std::string &stored)
    {
        return "Interface matched : [" + std::to_string(onInterface) + "] IPAddr Matched : sNotifyIpAddr [" + notified +
               "] pcIpAddr [" + stored + "]\n";
    }
};

} // namespace

TEST_F(RespawnNotify, OtherInterfaceOrSameAddressChangesNothing)
{
    struct Case {
        const char *what;
        const char *ifName;
        const char *ipAddr;
        Lines lines; // the first of the two lines of each client, in client order
    } cases[] = {
        {"another interface", "wan9", "10.0.0.9", {matchLine(0, "10.0.0.9", "10.0.0.1"), matchLine(0, "10.0.0.9", "")}},
        {"same address", "eth1", "10.0.0.1", {matchLine(1, "10.0.0.1", "10.0.0.1"), matchLine(0, "10.0.0.1", "")}},
        {"interface name in another case",
         "ETH1",
         "10.0.0.9",
         {matchLine(0, "10.0.0.9", "10.0.0.1"), matchLine(0, "10.0.0.9", "")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both are emptied because the checks compare whole lists. The model needs no reset, since
        // these cases expect no write.
        log->clear();
        recorder.clear();
        NotifyList notify;
        notify.add("conn_ifname", c.ifName).add("ipaddr", c.ipAddr);
        EXPECT_EQ(run(SL_OP_NOTIFY, nullptr, &notify), 0) << c.what;
        EXPECT_TRUE(writes().empty()) << c.what;
        EXPECT_TRUE(events().empty()) << c.what;
        // Each client's two lines, in client order.
        Lines seen;
        // rfind at position 0 tests for a prefix, so lines logged under another function's name
        // are dropped.
        for (const SyslogEntry &entry : log->syslog())
            if (entry.text.rfind("voziroruz{sl_dyndns_respawn_daemon, ", 0) == 0)
                seen.push_back(entry.text.substr(entry.text.find("}:") + 2));
        EXPECT_EQ(seen, (Lines{c.lines[0], "Wan Down Received for the interface.\n", c.lines[1],
                               "Wan Down Received for the interface.\n"}))
            << c.what;
    }
}

TEST_F(RespawnNotify, NewAddressIsWrittenThenProgramsStopOnceThenEveryHostnameStarts)
{
    NotifyList notify;
    notify.add("ipaddr", "10.0.0.2").add("conn_ifname", "wan9").add("conn_ifname", "eth1").add("ipaddr", "10.0.0.9");
    EXPECT_EQ(run(SL_OP_NOTIFY, nullptr, &notify), 0);
    EXPECT_EQ(timeline(), Lines{"write " + std::string(kC1) + " X_QUORVA_COM_IpAddr=10.0.0.9"} + cycleStops() +
                              startOf(kC1, kC1H1) + startOf(kC1, kC1H2) + startOf(kC2, kC2H1));
    // Client.2's program was stopped too, so it starts again after the walk.
    EXPECT_EQ(events(), afterStops({"start " + startLine("a", kC1H1), "start " + startLine("b", kC1H2),
                                    "start " + startLine("c", kC2H1, "ppp0")}));
    EXPECT_EQ(writes(), (Lines{writeBackOf(kC1, "X_QUORVA_COM_IpAddr", "10.0.0.9"),
                               writeBackOf(kC1, "Status", "Connecting"), writeBackOf(kC2, "Status", "Connecting")}));
    // Each start of the walk carries the notified address; the restart starts as init does.
    EXPECT_EQ(cycleLines("Starting Daemon: [ez-ipupdate] Object [" + std::string(kC1) + "] cmd ["), 2u);
    EXPECT_EQ(log->syslogCount("] sNotifyipAddr [10.0.0.9]\n"), 2u);
    EXPECT_EQ(log->syslogCount("Object [" + std::string(kC2) + "] cmd ["), 1u);
    EXPECT_EQ(log->syslogCount("] sNotifyipAddr []\n"), 1u);
    EXPECT_EQ(cycleLines(matchLine(0, "10.0.0.9", "")), 1u); // Client.2 on ppp0
}

// Client.1 and Client.3 both match. Client.3 gets its address write and its start without a second
// round of stops, which would also end the programs just started for Client.1. Client.2 starts
// last, although it stands between them, because it waits for the end of the walk.
TEST_F(RespawnNotify, OneStopServesEveryClientOfTheNotification)
{
    addClient(kC3, "eth1");
    addHostname(kC3H1, "d");
    NotifyList notify;
    notify.add("conn_ifname", "eth1").add("ipaddr", "10.0.0.9");
    EXPECT_EQ(run(SL_OP_NOTIFY, nullptr, &notify), 0);
    EXPECT_EQ(timeline(), Lines{"write " + std::string(kC1) + " X_QUORVA_COM_IpAddr=10.0.0.9"} + cycleStops() +
                              startOf(kC1, kC1H1) + startOf(kC1, kC1H2) +
                              Lines{"write " + std::string(kC3) + " X_QUORVA_COM_IpAddr=10.0.0.9"} +
                              startOf(kC3, kC3H1) + startOf(kC2, kC2H1));
}

TEST_F(RespawnNotify, StopRestartsEveryClientWhoseProgramItEnded)
{
    ClientRun files; // a phddns start rewrites the development library's phddns file
    StderrCapture quiet;
    addServer(kS2, "ph", "phddns");
    addServer("Device.DynamicDNS.Server.3.", "no", "noip");
    addServer("Device.DynamicDNS.Server.4.", "odd", "someservice");
    const std::string c3 = kC3, c4 = "Device.DynamicDNS.Client.4.", c5 = "Device.DynamicDNS.Client.5.",
                      c6 = "Device.DynamicDNS.Client.6.", c7 = "Device.DynamicDNS.Client.7.";
    addClient(c3, "ppp0", "ph");
    addHostname(c3 + "Hostname.1.", "d");
    addClient(c4, "ppp0", "no");
    addHostname(c4 + "Hostname.1.", "e");
    addClient(c5, "ppp0", "odd"); // a service that selects no program ran nothing
    addHostname(c5 + "Hostname.1.", "f");
    addClient(c6, "eth1"); // on the notified interface, already with the notified address
    model().set(c6, "X_QUORVA_COM_IpAddr", "10.0.0.9");
    addHostname(c6 + "Hostname.1.", "g");
    addHostname(c6 + "Hostname.2.", "h", "false");
    addClient(c7, "ppp0");
    model().set(c7, "Enable", "false");
    addHostname(c7 + "Hostname.1.", "i");

    NotifyList notify;
    notify.add("conn_ifname", "eth1").add("ipaddr", "10.0.0.9");
    EXPECT_EQ(run(SL_OP_NOTIFY, nullptr, &notify), 0);
    EXPECT_EQ(events(), afterStops({"start " + startLine("a", kC1H1), "start " + startLine("b", kC1H2),
                                    "start " + startLine("c", kC2H1, "ppp0"), "start phddns",
                                    "start noip user=alice if=ppp0", "start " + startLine("g", c6 + "Hostname.1.")}));
    // The restarts write no address and leave disabled hostnames as they were.
    EXPECT_EQ(writes(), (Lines{writeBackOf(kC1, "X_QUORVA_COM_IpAddr", "10.0.0.9"),
                               writeBackOf(kC1, "Status", "Connecting"), writeBackOf(c7, "Status", "Disabled"),
                               writeBackOf(kC2, "Status", "Connecting"), writeBackOf(c3, "Status", "Connecting"),
                               writeBackOf(c4, "Status", "Connecting"), writeBackOf(c6, "Status", "Connecting")}));
}

TEST_F(RespawnNotify, FailedRestartMarksErrorAndTheOthersStillStart)
{
    addClient(kC3, "ppp0");
    addHostname(kC3H1, "d");
    NotifyList notify;
    notify.add("conn_ifname", "eth1").add("ipaddr", "10.0.0.9");
    recorder.failSpawn(3, -5, 0); // Client.2's restart, after Client.1's two starts
    EXPECT_EQ(run(SL_OP_NOTIFY, nullptr, &notify), 0);
    EXPECT_EQ(starts().size(), 4u);
    EXPECT_EQ(writes(), (Lines{writeBackOf(kC1, "X_QUORVA_COM_IpAddr", "10.0.0.9"),
                               writeBackOf(kC1, "Status", "Connecting"), writeBackOf(kC2, "Status", "Error"),
                               writeBackOf(kC2H1, "Status", "Error"), writeBackOf(kC3, "Status", "Connecting")}));
}

TEST_F(RespawnNotify, WanDownWithoutAddressRestartsClientsThatHadOne)
{
    // WAN down carries no address: the stored one differs from the empty one.
    NotifyList notify;
    notify.add("conn_ifname", "eth1");
    EXPECT_EQ(run(SL_OP_NOTIFY, nullptr, &notify), 0);
    EXPECT_EQ(writes(), (Lines{writeBackOf(kC1, "X_QUORVA_COM_IpAddr", ""), writeBackOf(kC1, "Status", "Connecting"),
                               writeBackOf(kC2, "Status", "Connecting")}));
    EXPECT_EQ(starts().size(), 3u);
}

TEST_F(RespawnNotify, DisabledClientIsMarkedEvenOnAnotherInterface)
{
    model().set(kC2, "Enable", "false");
    NotifyList notify;
    notify.add("conn_ifname", "wan9").add("ipaddr", "10.0.0.9");
    EXPECT_EQ(run(SL_OP_NOTIFY, nullptr, &notify), 0);
    EXPECT_EQ(writes(), (Lines{writeBackOf(kC2, "Status", "Disabled")}));
    EXPECT_TRUE(events().empty());
}

TEST_F(RespawnNotify, EntryPointRunsTheSameStepsForUpAndDown)
{
    for (uint32_t id : {73u, 74u}) {
        recorder.clear();
        log->clear();
        NotifyList notify;
        notify.add("conn_ifname", "ppp0").add("ipaddr", "192.0.2.7");
        call(SL_OP_NOTIFY, nullptr, id, &notify);
        EXPECT_EQ(request().result, 0);
        EXPECT_EQ(events(), afterStops({"start " + startLine("c", kC2H1, "ppp0"), "start " + startLine("a", kC1H1),
                                        "start " + startLine("b", kC1H2)}))
            << id;
        EXPECT_EQ(writes(), (Lines{writeBackOf(kC2, "X_QUORVA_COM_IpAddr", "192.0.2.7"),
                                   writeBackOf(kC2, "Status", "Connecting"), writeBackOf(kC1, "Status", "Connecting")}))
            << id;
        // The notification is named before the cycle acts on it.
        const std::string named = id == 73u ? "WAN UP" : "WAN DOWN";
        EXPECT_EQ(timeline(), Lines{"log " + named + " Notification received."} +
                                  Lines{"write " + std::string(kC2) + " X_QUORVA_COM_IpAddr=192.0.2.7"} + cycleStops() +
                                  startOf(kC2, kC2H1) + startOf(kC1, kC1H1) + startOf(kC1, kC1H2))
            << id;
    }
}

TEST_F(RespawnNotify, FailedAddressWriteEndsTheCycle)
{
    NotifyList notify;
    notify.add("conn_ifname", "eth1").add("ipaddr", "10.0.0.9");
    kivhelper_failAt(KIV_CALL_CALLOC, 2); // the request's list, after the working list
    // The failed write comes before the first stop, so its error 12 is returned while no program
    // has been stopped and no client started.
    EXPECT_EQ(run(SL_OP_NOTIFY, nullptr, &notify), 12);
    kivhelper_reset();
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(
        cycleLines("Error[12]:Updating X_QUORVA_COM_IpAddr of Object[" + std::string(kC1) + "].X_QUORVA_COM_IpAddr\n"),
        1u);
}
