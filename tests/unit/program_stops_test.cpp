// SPDX-License-Identifier: MIT
// Every stop of the library is a walk over the program table: each operation that stops programs
// stops all of them once, in the table's own order, and what runs afterwards is exactly what the
// configuration asks for, also after an earlier life of the library or a walk that ended early.
#include <algorithm>
#include <functional>

#include "sl/launch.h"
#include "unit/launch_fixture.h"
#include "unit/respawn_fixture.h"
#include "utils/list_owner.h"
#include "support/program_services.h"

using namespace testsupport;
using Lines = std::vector<std::string>;
using Running = std::multiset<std::string>;

namespace {

// Ends in a blank, so that an object path appended to it gives the text running() is expected to
// report for an ez-ipupdate process, as in kEz + kC1H1.
const std::string kEz = "ez-ipupdate ";

// Keeps only the KillAll events, in recorded order, and joins each target with its signal, giving
// for example "ez-ipupdate 9". Starts and other events drop out, so an empty result means that
// nothing was stopped.
Lines stopEvents(const std::vector<ScapiEvent> &events)
{
    Lines stops;
    for (const ScapiEvent &event : events)
        if (event.kind == ScapiEvent::KillAll)
            stops.push_back(event.text + " " + std::to_string(event.signal));
    return stops;
}

// The stops among events() or timeline() lines, and what follows each.
Lines fromFirstStop(const Lines &lines)
{
    // rfind with position 0 can only match at the start of the line, so "stop " further inside a
    // line does not count. Without a match, first equals end() and the caller gets an empty list.
    auto first =
        std::find_if(lines.begin(), lines.end(), [](const std::string &line) { return line.rfind("stop ", 0) == 0; });
    return Lines(first, lines.end());
}

// Unlike fromFirstStop this drops the lines between the stops. Comparing the result with the table
// therefore shows that each program was stopped once, wherever in the run a second stop might have
// appeared.
Lines stopsAmong(const Lines &lines)
{
    Lines stops;
    for (const std::string &line : lines)
        if (line.rfind("stop ", 0) == 0)
            stops.push_back(line);
    return stops;
}

} // namespace

TEST(ProgramTable, StopsEveryProgramOnceInItsOwnOrderEachWithItsLine)
{
    ScapiRecorder recorder;
    LogCapture log(7, 1);
    launch::stopAll("sl_dyndns_uninit");
    Lines wanted;
    for (const launch::ClientProgram &program : launch::programs())
        wanted.push_back(std::string(program.name) + " " + std::to_string(program.stopSignal));
    // The table itself, as the gateway needs it: each program killed outright, in this order.
    EXPECT_EQ(wanted, (Lines{"ez-ipupdate 9", "phddns 9", "noip2 9"}));
    EXPECT_EQ(stopEvents(recorder.events()), wanted);
    ASSERT_EQ(log.syslog().size(), launch::programs().count);
    const SyslogEntry *entry = log.syslog().data();
    for (const launch::ClientProgram &program : launch::programs()) {
        EXPECT_EQ(entry->priority, 7);
        EXPECT_EQ(entry->text.rfind("voziroruz{sl_dyndns_uninit, ", 0), 0u) << entry->text;
        EXPECT_NE(entry->text.find(std::string("}:Process killed: ") + program.name + "\n"), std::string::npos)
            << entry->text;
        ++entry;
    }
}

TEST(ProgramTable, AServiceNameSelectsTheRowThatListsItExactly)
{
    for (const launch::ClientProgram &program : launch::programs()) {
        const std::string services = program.services;
        for (size_t at = 0, comma; at <= services.size(); at = comma + 1) {
            comma = std::min(services.find(',', at), services.size());
            const std::string service = services.substr(at, comma - at);
            SCOPED_TRACE(service);
            EXPECT_EQ(launch::programFor(service), &program);
            // Compared exactly: case, a blank or a part of the name selects nothing.
            std::string otherCase = service;
            otherCase[0] = static_cast<char>(otherCase[0] ^ 0x20);
            for (const std::string &near : {otherCase, service + " ", service.substr(1), service.substr(0, 1)})
                if (near != service) {
                    EXPECT_EQ(launch::programFor(near), nullptr) << near;
                }
        }
        // The list is no name of its own.
        if (services.find(',') != std::string::npos) {
            EXPECT_EQ(launch::programFor(services), nullptr);
        }
    }
    EXPECT_EQ(launch::programFor(""), nullptr);
    // Which program each supported service runs.
    const std::pair<const char *, const char *> kRuns[] = {
        {"dyndns", "ez-ipupdate"}, {"qdns", "ez-ipupdate"}, {"phddns", "phddns"}, {"noip", "noip2"}};
    for (const auto &runs : kRuns) {
        const launch::ClientProgram *program = launch::programFor(runs.first);
        ASSERT_NE(program, nullptr) << runs.first;
        EXPECT_STREQ(program->name, runs.second) << runs.first;
    }
    for (const char *none : {"Noip", "dyndns,qdns", "ddns"}) {
        EXPECT_EQ(launch::programFor(none), nullptr) << none;
    }
}

TEST_F(RespawnTest, EachOperationStopsTheWholeTableOnceBeforeItsFirstStartOrNotAtAll)
{
    struct Case {
        const char *what;
        uint32_t ops;
        uint32_t notifyId;
        std::function<void()> prepare;
        std::function<void(ObjListBuilder &)> change; // the modify's request
        Lines notify;                                 // name, value, name, value ...
        const char *stopsUnder;                       // the DEBUG lines' function; null: nothing stopped
    } cases[] = {
        {"init", SL_OP_INIT, 0, nullptr, nullptr, {}, "sl_dyndns_respawn_daemon"},
        {"init that starts nothing",
         SL_OP_INIT,
         0,
         [this] { model().set(kC1, "Enable", "false"); },
         nullptr,
         {},
         nullptr},
        {"init whose only server selects no program",
         SL_OP_INIT,
         0,
         [this] { model().set(kS1, "ServiceName", "DynDNS"); },
         nullptr,
         {},
         nullptr},
        {"modify",
         SL_OP_MODIFY,
         0,
         nullptr,
         [](ObjListBuilder &r) { r.object(kC1, 5).param("Username", 12, "bob"); },
         {},
         "sl_dyndns_respawn_daemon"},
        {"modify that starts nothing",
         SL_OP_MODIFY,
         0,
         nullptr,
         [](ObjListBuilder &r) { r.object(kC1, 5).param("Enable", 6, "false"); },
         {},
         "sl_dyndns_respawn_daemon"},
        {"refused modify",
         SL_OP_MODIFY,
         0,
         nullptr,
         [](ObjListBuilder &r) { r.object(kC1, 5).param("Enable", 6, "maybe"); },
         {},
         nullptr},
        {"WAN up with a new address",
         SL_OP_NOTIFY,
         NOTIFY_WAN_UP,
         nullptr,
         nullptr,
         {"conn_ifname", "eth1", "ipaddr", "10.0.0.9"},
         "sl_dyndns_respawn_daemon"},
        {"WAN up whose only server selects no program",
         SL_OP_NOTIFY,
         NOTIFY_WAN_UP,
         [this] { model().set(kS1, "ServiceName", "other"); },
         nullptr,
         {"conn_ifname", "eth1", "ipaddr", "10.0.0.9"},
         nullptr},
        {"WAN down with the same address",
         SL_OP_NOTIFY,
         NOTIFY_WAN_DOWN,
         nullptr,
         nullptr,
         {"conn_ifname", "eth1"},
         nullptr},
        {"WAN deletion", SL_OP_NOTIFY, NOTIFY_WAN_DEL, nullptr, nullptr, {"conn_ifname", "eth1"}, nullptr},
        {"status report",
         SL_OP_NOTIFY,
         NOTIFY_STATUS_UPDATE,
         nullptr,
         nullptr,
         {"obj_name", kC1H1, "Status", "Updated"},
         nullptr},
        {"get", SL_OP_GET, 0, nullptr, nullptr, {}, nullptr},
        {"uninit", SL_OP_UNINIT, 0, nullptr, nullptr, {}, "sl_dyndns_uninit"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        startOver();
        if (c.prepare)
            c.prepare();
        recorder.clear();
        log->clear();
        ObjListBuilder change;
        if (c.change)
            c.change(change);
        NotifyList notify;
        for (size_t i = 0; i + 1 < c.notify.size(); i += 2)
            notify.add(c.notify[i], c.notify[i + 1]);
        call(c.ops, c.change ? &change : nullptr, c.notifyId, c.notify.empty() ? nullptr : &notify);

        Lines events = this->events();
        if (!c.stopsUnder) {
            EXPECT_TRUE(stopEvents(recorder.events()).empty());
            EXPECT_EQ(log->syslogCount("}:Process killed: "), 0u);
            continue;
        }
        // The stop comes first and once, with signal 9; every start comes after it.
        ASSERT_GE(events.size(), stopsOfTheTable().size());
        EXPECT_EQ(Lines(events.begin(), events.begin() + stopsOfTheTable().size()), stopsOfTheTable());
        EXPECT_EQ(stopsAmong(events), stopsOfTheTable());
        // Each line that a program was stopped comes right after its stop.
        Lines stopped = fromFirstStop(timeline());
        stopped.resize(std::min(stopped.size(), cycleStops().size()));
        EXPECT_EQ(stopped, cycleStops());
        for (const launch::ClientProgram &program : launch::programs()) {
            size_t lines = 0;
            for (const SyslogEntry &entry : log->syslog())
                lines += entry.priority == 7 &&
                         entry.text.rfind(std::string("voziroruz{") + c.stopsUnder + ", ", 0) == 0 &&
                         entry.text.find(std::string("}:Process killed: ") + program.name + "\n") != std::string::npos;
            EXPECT_EQ(lines, 1u) << program.name;
        }
    }
}

// The steps share one model and one set of running processes, so each starts from what the one
// before it left. Reordering or removing a step changes what the later ones prove.
TEST_F(RespawnTest, WhatRunsIsWhatTheConfigurationAsksForWhateverCameBefore)
{
    addServer(kS1, "dyn");
    addServer(kS2, "no", "noip");
    addClient(kC1);
    addHostname(kC1H1, "a");
    addClient(kC2, "eth1", "no");
    addHostname(kC2H1, "n1");
    addHostname("Device.DynamicDNS.Client.2.Hostname.2.", "n2");
    // Both hostnames of the noip client yield the same text, "noip2 alice", because it does not
    // carry the hostname. Running is a multiset so that the two processes count as two; a set
    // would accept one of them missing or a third one too many.
    const Running all = {kEz + kC1H1, "noip2 alice", "noip2 alice"};
    StderrCapture quiet; // each noip2 start reports the missing file

    // The second init comes without an uninit in between, so its programs are still running when
    // it starts. The last step disables Client.2, which removes both noip2 entries and leaves the
    // one ez-ipupdate of Client.1.
    struct Step {
        const char *what;
        uint32_t ops;
        std::function<void(ObjListBuilder &)> change;
        Running after;
    } steps[] = {
        {"init", SL_OP_INIT, nullptr, all},
        // A daemon that died left them running: the next life's init does not double them.
        {"init of a new life", SL_OP_INIT, nullptr, all},
        {"modify 1", SL_OP_MODIFY, [](ObjListBuilder &r) { r.object(kC2, 5).param("Password", 13, "p1"); }, all},
        {"modify 2", SL_OP_MODIFY, [](ObjListBuilder &r) { r.object(kC2, 5).param("Password", 13, "p2"); }, all},
        {"modify 3", SL_OP_MODIFY, [](ObjListBuilder &r) { r.object(kC1, 5).param("Password", 13, "p3"); }, all},
        {"uninit", SL_OP_UNINIT, nullptr, {}},
        {"init after uninit", SL_OP_INIT, nullptr, all},
        {"the noip client disabled",
         SL_OP_MODIFY,
         [](ObjListBuilder &r) { r.object(kC2, 5).param("Enable", 6, "false"); },
         {kEz + kC1H1}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        ObjListBuilder change;
        if (step.change)
            step.change(change);
        call(step.ops, step.change ? &change : nullptr);
        EXPECT_EQ(request().result, 0);
        EXPECT_EQ(running(), step.after);
    }
}

TEST_F(RespawnTest, NotificationRestartsWhatItStoppedHoweverItsWalkEnds)
{
    const std::string c4 = "Device.DynamicDNS.Client.4.", c5 = "Device.DynamicDNS.Client.5.";
    // Client.1 and Client.4 take the notified address; the others are restarted after the walk.
    struct Case {
        const char *what;
        std::function<void()> spoil;
        long failWrite; // nth object the write-backs add fails (0: none); the fetch's own come first
        int result;
        Running after;
    } cases[] = {
        {"walk completes",
         nullptr,
         0,
         0,
         {kEz + kC1H1, kEz + kC1H2, "phddns", "noip2 alice", kEz + c4 + "Hostname.1.", kEz + c5 + "Hostname.1."}},
        {"a later client's Enable is no boolean",
         [this] { model().set(kC3, "Enable", "maybe"); },
         0,
         -217,
         {kEz + kC1H1, kEz + kC1H2, "phddns", kEz + c4 + "Hostname.1.", kEz + c5 + "Hostname.1."}},
        {"a hostname's Enable is no boolean",
         [this] { model().set(kC1H2, "Enable", "perhaps"); },
         0,
         -217,
         {kEz + kC1H1, "phddns", "noip2 alice", kEz + c4 + "Hostname.1.", kEz + c5 + "Hostname.1."}},
        {"a server's Enable is no boolean",
         [this] { addServer("Device.DynamicDNS.Server.4.", "odd", "dyndns", "2"); },
         0,
         -217,
         {kEz + kC1H1, kEz + kC1H2, "phddns", "noip2 alice", kEz + c4 + "Hostname.1.", kEz + c5 + "Hostname.1."}},
        {"the second client's address is refused",
         nullptr,
         2,
         -1,
         {kEz + kC1H1, kEz + kC1H2, "phddns", "noip2 alice", kEz + c4 + "Hostname.1.", kEz + c5 + "Hostname.1."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        model() = servd::ModelStore();
        model().set("Device.DynamicDNS.", "SupportedServices", programServices());
        addServer(kS1, "dyn");
        addServer(kS2, "ph", "phddns");
        addServer(kS3, "no", "noip");
        addClient(kC1, "eth1");
        model().set(kC1, "X_QUORVA_COM_IpAddr", "10.0.0.1");
        addHostname(kC1H1, "a");
        addHostname(kC1H2, "b");
        addClient(kC2, "ppp0", "ph");
        addHostname(kC2H1, "c");
        addClient(kC3, "ppp0", "no");
        addHostname(kC3H1, "d");
        addClient(c4, "eth1");
        model().set(c4, "X_QUORVA_COM_IpAddr", "10.0.0.1");
        addHostname(c4 + "Hostname.1.", "e");
        addClient(c5, "ppp0");
        addHostname(c5 + "Hostname.1.", "f");
        if (c.spoil)
            c.spoil();
        long fetchObjects = 0;
        if (c.failWrite) {
            utils::ListOwner probe(newListHead());
            char block[GET_BLOCK_LEN] = {};
            kivhelper_reset();
            daemon.callbacks()->getObjList(probe.get(), block, "Device.DynamicDNS.", GET_OPT_SUBTREE, nullptr);
            fetchObjects = kivhelper_calls(KIV_CALL_ADD_OBJ);
        }
        ClientRun files; // a phddns start rewrites the development library's phddns file
        StderrCapture quiet;
        recorder.clear();
        kivhelper_reset();
        kivhelper_failAt(KIV_CALL_ADD_OBJ, c.failWrite ? fetchObjects + c.failWrite : 0);
        NotifyList notify;
        notify.add("conn_ifname", "eth1").add("ipaddr", "10.0.0.9");
        EXPECT_EQ(run(SL_OP_NOTIFY, nullptr, &notify), c.result);
        kivhelper_reset();
        EXPECT_EQ(running(), c.after);
        EXPECT_EQ(stopsAmong(events()), stopsOfTheTable());
    }
}
