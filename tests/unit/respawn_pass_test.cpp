// SPDX-License-Identifier: MIT
// The respawn cycle over its index: the walks look the working list up instead of walking it, and
// everything they do stays in the order the nesting gives (clients, then the servers of each in
// list order, then its hostnames in list order), for lists in any order; without the index (no
// memory for its block) the cycle does all of it the same way.
#include <algorithm>
#include <functional>
#include <map>

#include "framework/list_walk.h"
#include "sl/respawn_index.h"
#include "support/index_block_twin.h"
#include "unit/respawn_fixture.h"
#include "utils/list_owner.h"
#include "utils/text.h"

using namespace testsupport;
using Lines = std::vector<std::string>;

namespace {

const std::string kC4 = "Device.DynamicDNS.Client.4.", kC10 = "Device.DynamicDNS.Client.10.";
const std::string kC10H1 = kC10 + "Hostname.1.", kS4 = "Device.DynamicDNS.Server.4.";

// Everything a cycle shows: its result, every line it logged, the stops and starts with their
// command lines, what it left in the request and in the error list, and the framework's calls.
struct Observed {
    int result = 0;
    Lines log;
    Lines events;
    Lines writes;
    Lines errors;
    Lines calls;
    size_t queries = 0;
    testsupport::IndexBlocks blocks;
};

// One cycle as a table row makes it: the model, how the daemon's answer is changed, the request,
// the notification and the faults.
struct Scenario {
    const char *what;
    uint32_t ops;
    std::function<void(servd::ModelStore &)> model;
    std::function<void(ObjListBuilder &)> request; // a modify's objects
    Lines notify;                                  // name, value, ...
    std::function<void(ObjList *)> answer;         // applied to the daemon's answers
    std::function<void(ScapiRecorder &)> faults;   // set once recording began
};

// The objects of a list in a new order: those named by order first, in its order, then the rest.
void reorder(ObjList *list, const Lines &order)
{
    std::vector<ObjList *> objects;
    for (ObjList &obj : framework::objects(list))
        objects.push_back(&obj);
    auto rank = [&order](ObjList *obj) {
        return std::find(order.begin(), order.end(), std::string(text::field(obj->objName))) - order.begin();
    };
    std::stable_sort(objects.begin(), objects.end(), [&](ObjList *a, ObjList *b) { return rank(a) < rank(b); });
    framework::initHead(list->link);
    for (ObjList *obj : objects)
        framework::linkAtEnd(list->link, obj->link);
}

// Sets the delete flag on the objects of a list with those paths, as a merged deletion leaves them.
void markDeleted(ObjList *list, const Lines &paths)
{
    for (ObjList &obj : framework::objects(list))
        if (std::find(paths.begin(), paths.end(), std::string(text::field(obj.objName))) != paths.end())
            obj.objFlags |= OBJ_FLAG_DELETE;
}

// The same result, stops and starts, write-backs, error records and framework calls.
void expectSameEffects(const Observed &seen, const Observed &expected)
{
    EXPECT_EQ(seen.result, expected.result);
    EXPECT_EQ(seen.events, expected.events);
    EXPECT_EQ(seen.writes, expected.writes);
    EXPECT_EQ(seen.errors, expected.errors);
    EXPECT_EQ(seen.calls, expected.calls);
}

std::string describeCall(const KivArgs &call)
{
    return std::to_string(call.call) + " " + std::to_string(call.first) + " " + std::to_string(call.second) + " " +
           std::to_string(call.flags);
}

class RespawnPass : public RespawnTest {
protected:
    void SetUp() override
    {
        RespawnTest::SetUp();
        resetIndexBlocks();
    }
    void TearDown() override
    {
        daemon.afterAnswer(nullptr);
        resetIndexBlocks();
        RespawnTest::TearDown();
    }

    // Servers "dyn" (dyndns), a second "dyn" (qdns) and "off" (disabled); Client.1 (two
    // hostnames, the second off), Client.2 on ppp0 and Client.10 on eth1 name "dyn", Client.3
    // names "off", Client.4 is off. Clients 1 to 3 have a Pid.
    void richModel(servd::ModelStore &m)
    {
        m = servd::ModelStore();
        m.set("Device.DynamicDNS.", "SupportedServices", "dyndns,qdns,noip,phddns");
        addServer(kS1, "dyn");
        m.set(kS1, "CheckInterval", "300");
        addServer(kS2, "dyn", "qdns");
        addServer(kS3, "off", "dyndns", "false");
        addClient(kC1);
        m.set(kC1, "X_QUORVA_COM_Pid", "11");
        addHostname(kC1H1, "a");
        addHostname(kC1H2, "b", "false");
        addClient(kC2, "ppp0");
        m.set(kC2, "X_QUORVA_COM_Pid", "22");
        addHostname(kC2H1, "c");
        addClient(kC3, "eth3", "off");
        m.set(kC3, "X_QUORVA_COM_Pid", "33");
        addHostname(kC3H1, "d");
        addClient(kC4, "eth4");
        m.set(kC4, "Enable", "false");
        addClient(kC10);
        addHostname(kC10H1, "e");
    }

    Observed observe(const Scenario &sc, bool refuseBlocks)
    {
        sc.model(model());
        daemon.afterAnswer(sc.answer);
        recorder.clear();
        log->clear();
        kivhelper_reset();
        resetIndexBlocks();
        refuseIndexBlocks(refuseBlocks);
        const size_t queriesBefore = daemon.queries().size();
        ObjListBuilder request;
        if (sc.request)
            sc.request(request);
        NotifyList notify;
        for (size_t i = 0; i + 1 < sc.notify.size(); i += 2)
            notify.add(sc.notify[i], sc.notify[i + 1]);

        Observed seen;
        {
            RequestScope scope(sc.ops, 7, sc.request ? request.release() : nullptr);
            scope.request.notifyData = sc.notify.empty() ? nullptr : notify.get();
            kivhelper_record(1);
            if (sc.faults)
                sc.faults(recorder);
            seen.result = respawn::cycle(&scope.request);
            kivhelper_record(0);
            seen.writes = writeBacks(scope.request.objList);
            seen.errors = writeBacks(gpxErrObj);
        }
        for (const SyslogEntry &entry : log->syslog())
            seen.log.push_back(entry.text);
        for (const ScapiEvent &event : recorder.events())
            seen.events.push_back((event.kind == ScapiEvent::KillAll ? "stop " : "start ") + event.text);
        long count = 0;
        const KivArgs *calls = kivhelper_records(&count);
        for (long i = 0; i < std::min(count, 4096L); ++i)
            seen.calls.push_back(describeCall(calls[i]));
        seen.queries = daemon.queries().size() - queriesBefore;
        seen.blocks = indexBlocks();
        kivhelper_reset();
        resetIndexBlocks();
        daemon.afterAnswer(nullptr);
        return seen;
    }

    // The cycle's own lines that tell its walk, the starts between them: "Matched <server>",
    // "deleted <path>", "Invalid Parameter value" and "start <what runs>".
    Lines walkLines() const
    {
        std::vector<std::pair<long, std::string>> marked;
        for (const SyslogEntry &entry : log->syslog()) {
            const std::string &t = entry.text;
            if (t.rfind("voziroruz{sl_dyndns_respawn_daemon, ", 0) != 0)
                continue;
            const std::string text = t.substr(t.find("}:") + 2);
            if (text.rfind("Matched Server: ", 0) == 0)
                marked.emplace_back(entry.mark, "Matched " + text.substr(16, text.size() - 17));
            else if (text.rfind("Object is Set to delete [", 0) == 0)
                marked.emplace_back(entry.mark, "deleted " + text.substr(25, text.size() - 27));
            else if (text.find("Invalid Parameter value") != std::string::npos)
                marked.emplace_back(entry.mark, "Invalid Parameter value");
        }
        for (const ScapiEvent &event : recorder.events())
            if (event.kind == ScapiEvent::Spawn)
                marked.emplace_back(event.mark, "start " + runningAfter(event.text));
        std::sort(marked.begin(), marked.end());
        Lines out;
        for (const auto &line : marked)
            out.push_back(line.second);
        return out;
    }
};

} // namespace

// Every way through the cycle, with the index and without its block: the same result, lines,
// stops, starts, write-backs, error records and framework calls. One block is asked for per cycle
// that walks clients, and none is left.
TEST_F(RespawnPass, WithoutItsBlockTheCycleDoesEverythingTheSameWay)
{
    auto rich = [this](servd::ModelStore &m) { richModel(m); };
    // The objects and parameters the fetch adds, so that a fault meets the write-backs.
    richModel(model());
    long fetchObjects, fetchParams;
    {
        utils::ListOwner probe(newListHead());
        char block[GET_BLOCK_LEN] = {};
        kivhelper_reset();
        daemon.callbacks()->getObjList(probe.get(), block, "Device.DynamicDNS.", GET_OPT_SUBTREE, nullptr);
        fetchObjects = kivhelper_calls(KIV_CALL_ADD_OBJ);
        fetchParams = kivhelper_calls(KIV_CALL_ADD_PARAM);
    }
    const Lines eth1{"conn_ifname", "eth1", "ipaddr", "10.0.0.9"};
    const Lines outOfOrder{kS2, kC10H1, kC2H1, kC10, kC3, kS1, kC1H2, kC2, kC1, kS3, kC1H1, kC4, kC3H1};
    const std::string c1Username = "carol";
    const Scenario scenarios[] = {
        {"init", SL_OP_INIT, rich, nullptr, {}, nullptr, nullptr},
        {"init over a list out of order",
         SL_OP_INIT,
         rich,
         nullptr,
         {},
         [&](ObjList *list) { reorder(list, outOfOrder); },
         nullptr},
        {"init with deleted objects of every kind",
         SL_OP_INIT,
         rich,
         nullptr,
         {},
         [](ObjList *list) {
             markDeleted(list, {kS1, kC2, kC1H1});
         },
         nullptr},
        {"modify that changes, deletes and adds",
         SL_OP_MODIFY,
         rich,
         [&](ObjListBuilder &r) {
             r.object(kC1, 5).param("Username", 12, c1Username);
             r.object(kS2, 20, OBJ_FLAG_DELETE).object(kC1H2, 15, OBJ_FLAG_DELETE);
             r.object(kC4 + "Hostname.1.", 15).param("Enable", 16, "true").param("Name", 18, "f");
         },
         {},
         nullptr,
         nullptr},
        {"modify ending on a client's Enable",
         SL_OP_MODIFY,
         [this](servd::ModelStore &m) {
             richModel(m);
             m.set(kC3, "Enable", "maybe");
         },
         [](ObjListBuilder &r) { r.object(kS3, 20).param("Alias", 23, "x"); },
         {},
         nullptr,
         nullptr},
        {"WAN up with restarts and deleted objects", SL_OP_NOTIFY, rich, nullptr, eth1,
         [](ObjList *list) {
             markDeleted(list, {kS3, kC1H2});
         },
         nullptr},
        {"WAN up whose walk ends on a server's Enable", SL_OP_NOTIFY,
         [this](servd::ModelStore &m) {
             richModel(m);
             m.set(kS2, "Enable", "maybe");
         },
         nullptr, eth1, nullptr, nullptr},
        {"WAN up whose walk ends on a hostname's Enable", SL_OP_NOTIFY,
         [this](servd::ModelStore &m) {
             richModel(m);
             m.set(kC10H1, "Enable", "yes");
         },
         nullptr, eth1, nullptr, nullptr},
        // The restart starts Client.10's second hostname, which the walk never reached, once it
        // has passed over as many starts of the clients that take the address as the walk made.
        {"WAN up whose walk ends on a hostname's Enable before another of its client's", SL_OP_NOTIFY,
         [this](servd::ModelStore &m) {
             richModel(m);
             m.set(kC10H1, "Enable", "yes");
             addHostname(kC10 + "Hostname.2.", "g");
         },
         nullptr, eth1, nullptr, nullptr},
        {"init with failing starts",
         SL_OP_INIT,
         rich,
         nullptr,
         {},
         nullptr,
         [](ScapiRecorder &r) { r.failSpawn(2, -5, 256); }},
        {"WAN up with a write-back that cannot be added", SL_OP_NOTIFY, rich, nullptr, eth1, nullptr,
         [&](ScapiRecorder &) { kivhelper_failAt(KIV_CALL_ADD_PARAM, fetchParams + 2); }},
        {"init with a write-back that cannot be added",
         SL_OP_INIT,
         rich,
         nullptr,
         {},
         nullptr,
         [&](ScapiRecorder &) { kivhelper_failAt(KIV_CALL_ADD_OBJ, fetchObjects + 3); }},
        // Client.1.Hostname.1 answers as a client of its own, and Client.1.Hostname.2 as a hostname
        // below it and below Client.1, which both start it: the index is made, and given up.
        {"a hostname below two clients",
         SL_OP_INIT,
         rich,
         nullptr,
         {},
         [](ObjList *list) {
             for (ObjList &obj : framework::objects(list)) {
                 if (text::field(obj.objName) == kC1H1) {
                     obj.oid = 5;
                     for (auto [id, value] : {std::pair<int16_t, const char *>{6, "true"}, {100, "dyn"}, {101, "eth9"}})
                         help_addParamList(&obj, "p", 0, value, 0)->paramId = id;
                 }
                 if (text::field(obj.objName) == kC1H2)
                     text::copyBounded(obj.objName, (std::string(kC1H1) + "Hostname.1.").c_str());
             }
         },
         nullptr},
    };
    // With every line shown, and with DEBUG and INFO held back (the default), where the restart
    // passes over a client the walk went through without a line to say again: what the cycle does
    // does not depend on what it shows.
    const uint16_t levelBefore = unvoziroruzLogLevel;
    std::map<std::string, Observed> shown;
    for (uint16_t level : {7, 5}) {
        unvoziroruzLogLevel = level;
        for (const Scenario &sc : scenarios) {
            SCOPED_TRACE(std::string(sc.what) + " at level " + std::to_string(level));
            const Observed indexed = observe(sc, false);
            const Observed listed = observe(sc, true);
            if (level == 7)
                shown[sc.what] = indexed;
            else
                expectSameEffects(indexed, shown[sc.what]);
            expectSameEffects(indexed, listed);
            EXPECT_EQ(indexed.log, listed.log);
            EXPECT_EQ(indexed.queries, listed.queries);
            EXPECT_FALSE(indexed.events.empty()); // each scenario starts or stops something
            for (const Observed *seen : {&indexed, &listed}) {
                EXPECT_EQ(seen->blocks.asked, 1);
                EXPECT_EQ(seen->blocks.live, 0);
            }
        }
    }
    unvoziroruzLogLevel = levelBefore;
}

// What a cycle that ends before its walk asks for: no block. A walk of many clients asks for one
// block, of a size that grows with the objects as they do.
TEST_F(RespawnPass, OneBlockPerWalkOfASizeThatGrowsWithTheObjects)
{
    addServer(kS1, "dyn");
    addClient(kC1);
    addHostname(kC1H1, "a");
    ObjListBuilder refused;
    refused.object(kC1, 5).param("Enable", 6, "maybe");
    EXPECT_EQ(run(SL_OP_MODIFY, &refused), -217);
    daemon.failQuery(1, -77);
    EXPECT_EQ(run(SL_OP_INIT), -1);
    EXPECT_EQ(indexBlocks().asked, 0);

    size_t sizes[2];
    for (int round = 0; round < 2; ++round) {
        const int clients = 64 << round;
        for (int c = 1; c <= clients; ++c) {
            const std::string path = "Device.DynamicDNS.Client." + std::to_string(c) + ".";
            addClient(path);
            addHostname(path + "Hostname.1.", "h" + std::to_string(c));
            addHostname(path + "Hostname.2.", "i" + std::to_string(c));
        }
        resetIndexBlocks();
        recorder.clear();
        EXPECT_EQ(run(SL_OP_INIT), 0);
        EXPECT_EQ(recorder.spawns().size(), 2u * clients);
        EXPECT_EQ(indexBlocks().asked, 1);
        EXPECT_EQ(indexBlocks().live, 0);
        sizes[round] = indexBlocks().largest;
    }
    // Twice the objects, about twice the block.
    EXPECT_LE(sizes[1], sizes[0] * 21 / 10);
    EXPECT_GE(sizes[1], sizes[0] * 19 / 10);
}

// A deleted server is met by every client that reaches the server walk, in its place among the
// servers: after the starts of the servers before it, before those after it. Clients that never
// reach the walk (disabled, deleted) do not meet it.
TEST_F(RespawnPass, ADeletedServerIsMetOncePerClientThatReachesTheServerWalk)
{
    addServer(kS1, "dyn");
    addServer(kS2, "dyn");
    addServer(kS3, "dyn", "qdns");
    addClient(kC1);
    addHostname(kC1H1, "a");
    addClient(kC2);
    model().set(kC2, "Enable", "false");
    addHostname(kC2H1, "b");
    addClient(kC3, "eth3", "other");
    addClient(kC4);
    addHostname(kC4 + "Hostname.1.", "c");
    ObjListBuilder change;
    change.object(kS2, 20, OBJ_FLAG_DELETE).object(kC4, 5, OBJ_FLAG_DELETE);
    EXPECT_EQ(run(SL_OP_MODIFY, &change), 0);
    const std::string s1(kS1), s2(kS2), s3(kS3);
    EXPECT_EQ(walkLines(), (Lines{"Matched " + s1, "start ez-ipupdate " + std::string(kC1H1), "deleted " + s2,
                                  "Matched " + s3, "start ez-ipupdate " + std::string(kC1H1),
                                  // Client.3 reaches the walk and matches nothing; Client.4 is deleted.
                                  "deleted " + s2, "deleted " + kC4}));
    EXPECT_EQ(indexBlocks().asked, 1);
}

// A server whose Enable is no boolean ends the cycle when the first client reaches it in its
// server walk, whatever its Name: after what the servers before it started, with one record.
TEST_F(RespawnPass, AServerWhoseEnableIsNoBooleanEndsTheCycleWhereTheFirstWalkMeetsIt)
{
    struct Case {
        const char *what;
        const char *badServer; // its Enable is "maybe", its Name "other"
        Lines walk;
    } cases[] = {
        {"after the matching server",
         kS2,
         {"Matched " + std::string(kS1), "start ez-ipupdate " + std::string(kC2H1), "Invalid Parameter value"}},
        {"before it", kS1, {"Invalid Parameter value"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        model() = servd::ModelStore();
        model().set("Device.DynamicDNS.", "SupportedServices", "dyndns,qdns,noip,phddns");
        addServer(kS1, "dyn");
        addServer(kS2, "dyn");
        addServer(kS3, "dyn", "qdns");
        model().set(c.badServer, "Enable", "maybe");
        model().set(c.badServer, "Name", "other");
        addClient(kC1); // disabled: it never reaches the server walk
        model().set(kC1, "Enable", "false");
        addClient(kC2);
        addHostname(kC2H1, "b");
        addClient(kC3);
        addHostname(kC3H1, "c");
        recorder.clear();
        log->clear();
        ObjListBuilder change;
        change.object(kC1, 5).param("Username", 12, "bob");
        EXPECT_EQ(run(SL_OP_MODIFY, &change), -217);
        EXPECT_EQ(walkLines(), c.walk);
        EXPECT_EQ(errorRecords(), (Lines{writeBack(c.badServer, "Enable", "Invalid Parameter value", -217)}));
        EXPECT_EQ(log->syslogCount("}:Error: Reading Bool Val [maybe]\n"), 1u);
        // Client.2 is Connecting when its start was made; nothing is written for Client.3.
        size_t connecting = 0;
        for (const std::string &line : writes()) {
            connecting += line.find(" Status=Connecting") != std::string::npos;
            EXPECT_EQ(line.find(kC3), std::string::npos) << line;
        }
        EXPECT_EQ(connecting, c.walk.size() == 1 ? 0u : 1u);
    }
}

// The restart after a notification meets the servers as the walk does: its "Matched Server" lines
// and its deleted servers' lines come in the same order, one client after the other, around the
// starts of what the stop ended.
TEST_F(RespawnPass, TheRestartMeetsTheServersInTheWalksOrder)
{
    addServer(kS1, "dyn");
    addServer(kS2, "gone");
    addServer(kS3, "dyn", "qdns");
    addClient(kC1);
    model().set(kC1, "X_QUORVA_COM_IpAddr", "10.0.0.1");
    addHostname(kC1H1, "a");
    addClient(kC2, "ppp0");
    addHostname(kC2H1, "b");
    daemon.afterAnswer([](ObjList *list) { markDeleted(list, {kS2}); });
    NotifyList notify;
    notify.add("conn_ifname", "eth1").add("ipaddr", "10.0.0.9");
    EXPECT_EQ(run(SL_OP_NOTIFY, nullptr, &notify), 0);
    const std::string s1(kS1), s2(kS2), s3(kS3), h1(kC1H1), h2(kC2H1);
    // The walk: Client.1 on the notified interface. The restart: Client.1 again, whose starts the
    // walk made, then Client.2 on ppp0.
    const Lines client1 = {"Matched " + s1, "start ez-ipupdate " + h1, "deleted " + s2, "Matched " + s3,
                           "start ez-ipupdate " + h1};
    const Lines restart2 = {"Matched " + s1, "start ez-ipupdate " + h2, "deleted " + s2, "Matched " + s3,
                            "start ez-ipupdate " + h2};
    EXPECT_EQ(walkLines(), (client1 + Lines{"Matched " + s1, "deleted " + s2, "Matched " + s3} + restart2));
    daemon.afterAnswer(nullptr);
}

// Two Client paths whose hashes are equal (a pair for each word size the index hashes in) and
// Server Names of four to seven bytes, which the hash reads as two halves: each hostname is
// still its own client's, and each client matches only the Server of its own Name.
TEST_F(RespawnPass, ClientPathsOfOneHashKeepTheirOwnHostnames)
{
    const bool wide = sizeof(uintptr_t) == 8;
    const std::string a = wide ? "Device.DynamicDNS.Client.96916." : "Device.DynamicDNS.Client.3889.";
    const std::string b = wide ? "Device.DynamicDNS.Client.123080." : "Device.DynamicDNS.Client.567202.";
    ASSERT_EQ(respawn::hashOf(std::string_view(a).substr(0, a.size() - 1)),
              respawn::hashOf(std::string_view(b).substr(0, b.size() - 1)));
    addServer(kS1, "dyn-1");
    addServer(kS2, "dyn-2", "qdns");
    addClient(a, "eth1", "dyn-1");
    addHostname(a + "Hostname.1.", "a.example");
    addClient(b, "eth2", "dyn-2");
    addHostname(b + "Hostname.1.", "b.example");
    EXPECT_EQ(run(SL_OP_INIT), 0);
    EXPECT_EQ(starts(), (Lines{startLine("a.example", a + "Hostname.1.", "eth1"),
                               startLine("b.example", b + "Hostname.1.", "eth2", "qdns")}));
    EXPECT_EQ(indexBlocks().asked, 1);
}

// Many clients, listed out of order: clients between servers, hostnames far after their clients,
// Client.1 beside Client.10 and Client.11, clients matching two servers. The starts and the
// write-backs are what the nesting gives over the list as the daemon answered it.
TEST_F(RespawnPass, ClientsListedOutOfOrderStartInTheOrderTheNestingGives)
{
    addServer(kS1, "a");
    addServer(kS2, "b", "qdns");
    addServer(kS3, "a", "qdns");
    addServer(kS4, "c", "dyndns", "false");
    // The Server each client names: "a" matches two, "c" a disabled one, "x" none.
    const std::string names = "abacbxaababx";
    for (int c = 1; c <= 12; ++c) {
        const std::string path = "Device.DynamicDNS.Client." + std::to_string(c) + ".";
        addClient(path, "eth" + std::to_string(c), names.substr(c - 1, 1));
        for (int h = 1; h <= 2; ++h)
            addHostname(path + "Hostname." + std::to_string(h) + ".",
                        "h" + std::to_string(h) + ".c" + std::to_string(c),
                        (c == 5 && h == 1) || c == 8 ? "false" : "true");
    }
    model().set("Device.DynamicDNS.Client.9.", "Enable", "false");

    // A fixed shuffle of the answer, then Client.10 and Client.11 moved beside Client.1.
    Lines order;
    daemon.afterAnswer([&order](ObjList *list) {
        std::vector<ObjList *> objects;
        for (ObjList &obj : framework::objects(list))
            objects.push_back(&obj);
        uint32_t seed = 12345;
        for (size_t i = objects.size(); i > 1; --i) {
            seed = seed * 1103515245u + 12345u;
            std::swap(objects[i - 1], objects[(seed >> 8) % i]);
        }
        Lines paths;
        for (ObjList *obj : objects)
            if (text::field(obj->objName) != kC10 && text::field(obj->objName) != "Device.DynamicDNS.Client.11.")
                paths.push_back(std::string(text::field(obj->objName)));
        paths.insert(std::find(paths.begin(), paths.end(), std::string(kC1)) + 1,
                     {kC10, "Device.DynamicDNS.Client.11."});
        reorder(list, paths);
        order = paths;
    });
    EXPECT_EQ(run(SL_OP_INIT), 0);
    daemon.afterAnswer(nullptr);
    ASSERT_GT(order.size(), 40u);

    // The nesting over that order, from the model's values: the starts, and each Status in the
    // order its object was first written.
    auto is = [this](const std::string &path, uint16_t oid) {
        const servd::Object *obj = model().find(path);
        return obj && obj->oid == oid;
    };
    Lines nested;
    std::vector<std::pair<std::string, std::string>> written;
    auto write = [&written](const std::string &path, const std::string &value) {
        for (auto &w : written)
            if (w.first == path) {
                w.second = value;
                return;
            }
        written.emplace_back(path, value);
    };
    for (const std::string &client : order) {
        if (!is(client, 5))
            continue;
        if (model().value(client, "Enable") != "true") {
            write(client, "Disabled");
            continue;
        }
        bool matched = false, started = false;
        for (const std::string &server : order) {
            if (!is(server, 20) || model().value(server, "Enable") != "true" ||
                model().value(server, "Name") != model().value(client, "X_QUORVA_COM_Server"))
                continue;
            matched = true;
            for (const std::string &host : order) {
                if (!is(host, 15) || host.rfind(client, 0) != 0)
                    continue;
                if (model().value(host, "Enable") != "true") {
                    write(host, "Disabled");
                    continue;
                }
                if (!started)
                    write(client, "Connecting");
                started = true;
                nested.push_back(startLine(model().value(host, "Name"), host,
                                           model().value(client, "X_QUORVA_COM_Interface"),
                                           model().value(server, "ServiceName")));
            }
        }
        if (!started)
            write(client, matched ? "Disabled" : "Error_Misconfigured");
    }
    Lines nestedWrites;
    for (const auto &w : written)
        nestedWrites.push_back(writeBack(w.first, "Status", w.second, is(w.first, 15) ? 17 : 7));
    EXPECT_EQ(starts(), nested);
    EXPECT_EQ(writes(), nestedWrites);
    // What the nesting gives, in part: Client.10 names "a" and starts each of its hostnames once
    // for Server.1 and once for Server.3, in the order those two come.
    EXPECT_EQ(std::count_if(nested.begin(), nested.end(),
                            [](const std::string &s) { return s.find(" obj=" + kC10H1 + " ") != std::string::npos; }),
              2);
    EXPECT_EQ(indexBlocks().asked, 1);
}
