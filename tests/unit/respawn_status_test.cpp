// SPDX-License-Identifier: MIT
// What the respawn cycle leaves the model saying of what runs: the Status of a client it reached
// and started nothing for, and no Pid of a program its stop ended; each after the writes the cycle
// makes anyway, in the order the walk meets the clients.
#include "unit/respawn_fixture.h"
#include "support/program_services.h"
#include "utils/clean_ups.h"

using namespace testsupport;
using Lines = std::vector<std::string>;

namespace {

const std::string kC4 = "Device.DynamicDNS.Client.4.";

std::string wrote(const std::string &path, const std::string &name, const std::string &value)
{
    return "write " + path + " " + name + "=" + value;
}

class RespawnStatus : public RespawnTest {
protected:
    // Client.1 runs on "dyn"; Client.2 names the disabled "off"; Client.3's only hostname is off;
    // Client.4 has none. Each but Client.4 has a hostname of its own.
    void SetUp() override
    {
        RespawnTest::SetUp();
        build();
    }
    void build()
    {
        model() = servd::ModelStore();
        model().set("Device.DynamicDNS.", "SupportedServices", programServices());
        addServer(kS1, "dyn");
        addServer(kS2, "off", "dyndns", "false");
        addClient(kC1);
        addHostname(kC1H1, "a");
        addClient(kC2, "ppp0", "off");
        addHostname(kC2H1, "b");
        addClient(kC3, "eth3");
        addHostname(kC3H1, "c", "false");
        addClient(kC4, "eth4");
    }
    // The writes of the timeline, in the order they were made.
    Lines writesInOrder() const
    {
        Lines out;
        for (const std::string &line : timeline())
            if (line.rfind("write ", 0) == 0)
                out.push_back(line);
        return out;
    }
};

} // namespace

TEST_F(RespawnStatus, AClientTheWalkStartsNothingForSaysWhyAtTheEndOfItsWalk)
{
    const Lines marks = {wrote(kC2, "Status", "Error_Misconfigured"), wrote(kC3H1, "Status", "Disabled"),
                         wrote(kC3, "Status", "Disabled"), wrote(kC4, "Status", "Disabled")};
    // A modify stops before its walk, an init before its first start (Client.1's).
    ObjListBuilder change;
    change.object(kC3, 5).param("Username", 12, "carol");
    EXPECT_EQ(run(SL_OP_MODIFY, &change), 0);
    EXPECT_EQ(timeline(), cycleStops() + startOf(kC1, kC1H1) + marks);
    recorder.clear();
    log->clear();
    EXPECT_EQ(run(SL_OP_INIT), 0);
    EXPECT_EQ(timeline(), cycleStops() + startOf(kC1, kC1H1) + marks);

    // An init that starts nothing stops nothing, and what it writes says the same: with "dyn" off
    // no enabled server matches any client, and Client.3's hostnames are not reached.
    model().set(kS1, "Enable", "false");
    recorder.clear();
    log->clear();
    EXPECT_EQ(run(SL_OP_INIT), 0);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(writesInOrder(),
              (Lines{wrote(kC1, "Status", "Error_Misconfigured"), wrote(kC2, "Status", "Error_Misconfigured"),
                     wrote(kC3, "Status", "Error_Misconfigured"), wrote(kC4, "Status", "Error_Misconfigured")}));
}

TEST_F(RespawnStatus, StartsThatWereTriedKeepTheirStatus)
{
    // A start that fails says "Error"; a service that selects no program says "Connecting", as
    // before: for both a start was made.
    model().set(kS2, "Enable", "true");
    model().set(kS2, "ServiceName", "DynDNS");
    recorder.failSpawn(1, -5, 0);
    EXPECT_EQ(run(SL_OP_INIT), 0);
    EXPECT_EQ(writesInOrder(),
              (Lines{wrote(kC1, "Status", "Connecting"), wrote(kC1H1, "Status", "Error"), wrote(kC1, "Status", "Error"),
                     wrote(kC2, "Status", "Connecting"), wrote(kC3H1, "Status", "Disabled"),
                     wrote(kC3, "Status", "Disabled"), wrote(kC4, "Status", "Disabled")}));
}

TEST_F(RespawnStatus, NothingIsWrittenForClientsTheWalkNeverFinished)
{
    struct Case {
        const char *what;
        std::function<void(servd::ModelStore &)> change;
        Lines writes;
    } cases[] = {
        // The walk ends at Client.2's Enable: Client.2 to Client.4 get nothing.
        {"a client's Enable",
         [](servd::ModelStore &m) { m.set(kC2, "Enable", "maybe"); },
         {wrote(kC1, "Status", "Connecting")}},
        // It ends in the server walk of Client.1, which no server matches: no Status for it either.
        {"a server's Enable",
         [](servd::ModelStore &m) {
             m.set(kC1, "X_QUORVA_COM_Server", "nothing");
             m.set(kS2, "Enable", "maybe");
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        build();
        c.change(model());
        recorder.clear();
        log->clear();
        EXPECT_EQ(run(SL_OP_INIT), -217);
        EXPECT_EQ(writesInOrder(), c.writes);
    }
}

TEST_F(RespawnStatus, ANotificationMarksOnlyTheClientsItActsFor)
{
    // Client.2 and Client.4 move to the notified interface with a new address; Client.3 stays on
    // its own and is passed over.
    model().set(kC2, "X_QUORVA_COM_Interface", "eth1");
    model().set(kC4, "X_QUORVA_COM_Interface", "eth1");
    NotifyList notify;
    notify.add("conn_ifname", "eth1").add("ipaddr", "10.0.0.9");
    EXPECT_EQ(run(SL_OP_NOTIFY, nullptr, &notify), 0);
    const Lines marks = {wrote(kC2, "X_QUORVA_COM_IpAddr", "10.0.0.9"), wrote(kC2, "Status", "Error_Misconfigured"),
                         wrote(kC4, "X_QUORVA_COM_IpAddr", "10.0.0.9"), wrote(kC4, "Status", "Disabled")};
    EXPECT_EQ(timeline(),
              Lines{wrote(kC1, "X_QUORVA_COM_IpAddr", "10.0.0.9")} + cycleStops() + startOf(kC1, kC1H1) + marks);
}

TEST_F(RespawnStatus, OnceTheProgramsAreStoppedNoPidNamesOne)
{
    const Lines pidsEmptied = {wrote(kC1, "X_QUORVA_COM_Pid", ""), wrote(kC2, "X_QUORVA_COM_Pid", ""),
                               wrote(kC3, "X_QUORVA_COM_Pid", "")};
    struct Case {
        const char *what;
        uint32_t ops;
        std::vector<std::string> notify; // name, value, ...
        std::function<void(ObjListBuilder &)> change;
        bool stops;
        Lines pids; // the Pid writes, which come last
    } cases[] = {
        // Client.1's program starts again and reports its own; the others' ended with the stop.
        {"modify", SL_OP_MODIFY, {}, nullptr, true, pidsEmptied},
        {"init that starts", SL_OP_INIT, {}, nullptr, true, pidsEmptied},
        {"init that starts nothing",
         SL_OP_INIT,
         {},
         [this](ObjListBuilder &) { model().set(kS1, "Enable", "false"); },
         false,
         {}},
        // Also for the clients the notification passes over: the stop ended their programs.
        {"WAN up that starts", SL_OP_NOTIFY, {"conn_ifname", "eth1", "ipaddr", "10.0.0.9"}, nullptr, true, pidsEmptied},
        {"WAN up that starts nothing", SL_OP_NOTIFY, {"conn_ifname", "wan9", "ipaddr", "10.0.0.9"}, nullptr, false, {}},
        {"modify deleting a client",
         SL_OP_MODIFY,
         {},
         [](ObjListBuilder &r) { r.object(kC2, 5, OBJ_FLAG_DELETE); },
         true,
         {wrote(kC1, "X_QUORVA_COM_Pid", ""), wrote(kC3, "X_QUORVA_COM_Pid", "")}},
        // The walk that ends early writes nothing after its failure.
        {"init whose walk ends early",
         SL_OP_INIT,
         {},
         [this](ObjListBuilder &) { model().set(kC3, "Enable", "maybe"); },
         true,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        build();
        model().set(kC1, "X_QUORVA_COM_Pid", "11");
        model().set(kC2, "X_QUORVA_COM_Pid", "22");
        model().set(kC3, "X_QUORVA_COM_Pid", "33");
        model().set(kC4, "X_QUORVA_COM_Pid", "");
        ObjListBuilder request;
        if (c.change)
            c.change(request);
        NotifyList notify;
        for (size_t i = 0; i + 1 < c.notify.size(); i += 2)
            notify.add(c.notify[i], c.notify[i + 1]);
        recorder.clear();
        log->clear();
        run(c.ops, c.ops == SL_OP_MODIFY ? &request : nullptr, c.notify.empty() ? nullptr : &notify);
        EXPECT_EQ(!events().empty(), c.stops);
        Lines all = writesInOrder(), pids;
        for (const std::string &line : all)
            if (line.find(" X_QUORVA_COM_Pid=") != std::string::npos)
                pids.push_back(line);
        EXPECT_EQ(pids, c.pids);
        if (!pids.empty()) {
            EXPECT_EQ(Lines(all.end() - static_cast<long>(pids.size()), all.end()), pids) << "not the last writes";
        }
    }
}

TEST_F(RespawnStatus, AWanDeletionStopsNothingAndLeavesThePid)
{
    model().set(kC1, "X_QUORVA_COM_Pid", "11");
    NotifyList del;
    del.add("conn_ifname", "eth1");
    call(SL_OP_NOTIFY, nullptr, NOTIFY_WAN_DEL, &del);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(writes(), writeBacksOf(kC1, cleanups::kInterfaceGone));
}
