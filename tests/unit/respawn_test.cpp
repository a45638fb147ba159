// SPDX-License-Identifier: MIT
// The respawn cycle on init and modify: which clients start, in which order, what is written and
// stopped, and what the cycle returns.
#include <functional>

#include "framework/list_walk.h"
#include "sl/launch.h"
#include "unit/respawn_fixture.h"
#include "utils/list_owner.h"

using namespace testsupport;
using Lines = std::vector<std::string>;

// A single enabled client with one hostname gives the shortest full cycle: the stops first, then
// one start, and Connecting as the only write. The stops must precede the start, since a stop made
// later would end the program just started.
TEST_F(RespawnTest, InitStopsOnceThenStartsWithTheDefaultIntervals)
{
    addServer(kS1, "dyn");
    addClient(kC1);
    addHostname(kC1H1, kHome);
    EXPECT_EQ(run(SL_OP_INIT), 0);
    EXPECT_EQ(events(), afterStops({"start " + kStartC1H1}));
    EXPECT_EQ(writes(), (Lines{writeBackOf(kC1, "Status", "Connecting")}));
    // The match, a line for each program stopped, and the start.
    EXPECT_EQ(log->syslogCount("voziroruz{sl_dyndns_respawn_daemon, "), 2 + launch::programs().count);
    EXPECT_EQ(log->syslogCount(std::string("}:Matched Server: ") + kS1 + "\n"), 1u);

    // The whole subtree is asked for once, and clients, servers and hostnames are all picked out
    // of that one answer. The assertion ends the test when there is no query, because the lines
    // below index the first one.
    ASSERT_EQ(daemon.queries().size(), 1u);
    EXPECT_EQ(daemon.queries()[0].path, "Device.DynamicDNS.");
    EXPECT_EQ(daemon.queries()[0].option, 4u);
    EXPECT_TRUE(daemon.queries()[0].blockZeroed);
}

// A modify merges the request over the stored model before anything starts: only Username is sent,
// so "bob" replaces the stored user while the password, interface and intervals stay as stored.
// The changed value belongs to the client, so the starts of both its hostnames carry it.
TEST_F(RespawnTest, ModifyStopsOnceBeforeTheWalkAndStartsWithTheRequestsValues)
{
    addServer(kS1, "dyn");
    addClient(kC1);
    addHostname(kC1H1, kHome);
    addHostname(kC1H2, "second.example.org");
    ObjListBuilder change;
    change.object(kC1, 5).param("Username", 12, "bob");
    EXPECT_EQ(run(SL_OP_MODIFY, &change), 0);
    EXPECT_EQ(events(), afterStops({"start dyndns host=home.example.org obj=" + std::string(kC1H1) +
                                        " user=bob:pw if=eth1 1/30/120",
                                    "start dyndns host=second.example.org obj=" + std::string(kC1H2) +
                                        " user=bob:pw if=eth1 1/30/120"}));
    // The request's own value is written first and the Status after it. Both lines carry flags=1,
    // which the write-backs of an init do not have.
    EXPECT_EQ(writes(), (Lines{writeBackOf(std::string(kC1) + " flags=1", "Username", "bob"),
                               writeBackOf(std::string(kC1) + " flags=1", "Status", "Connecting")}));
}

// The stops of a modify do not depend on finding a client: with only a server in the model they
// are made all the same, and no start follows them.
TEST_F(RespawnTest, ModifyWithoutClientsStopsAndStartsNothing)
{
    addServer(kS1, "dyn");
    ObjListBuilder change;
    change.object(kS1, 20).param("Enable", 21, "false");
    EXPECT_EQ(run(SL_OP_MODIFY, &change), 0);
    EXPECT_EQ(events(), stopsOfTheTable());
}

// Validation comes before the stops, so a request that is refused leaves the running programs
// alone. "maybe" is no readable Enable, hence -217 as the result, one log line, and one error
// record naming the parameter at fault.
TEST_F(RespawnTest, FailedValidationStopsNothing)
{
    addServer(kS1, "dyn");
    addClient(kC1);
    addHostname(kC1H1, kHome);
    ObjListBuilder change;
    change.object(kC1, 5).param("Enable", 6, "maybe");
    EXPECT_EQ(run(SL_OP_MODIFY, &change), -217);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(log->syslogCount("}:Error[-217]:Validation Failed.\n"), 1u);
    EXPECT_EQ(errorRecords(), (Lines{writeBack(kC1, "Enable", "Invalid Parameter value", -217)}));
}

// Two levels of being off are told apart. A client that is off, or has no Enable or no interface
// name, is left before its hostnames are looked at: one Disabled for the client and one log line
// about the interface, even where the Enable was the cause. A hostname that is off is found later,
// inside the server walk, so it gets its own Disabled and the log line does not appear.
TEST_F(RespawnTest, DisabledClientsAndHostnames)
{
    struct Case {
        const char *what;
        std::function<void(servd::ModelStore &)> change;
        Lines writes;
        Lines starts;
        size_t noInterfaceLines;
    } cases[] = {
        {"client disabled",
         [](servd::ModelStore &m) { m.set(kC1, "Enable", "false"); },
         {writeBackOf(kC1, "Status", "Disabled")},
         {},
         1},
        {"client without Enable",
         [this](servd::ModelStore &m) {
             // The client is removed and built again without an Enable, since a missing parameter
             // is another case than an empty one. Server and interface are set as usual, so the
             // absent Enable is the only thing left that can keep it from starting.
             m.removeObject(kC1);
             addHostname(kC1H1, kHome);
             m.set(kC1, "X_QUORVA_COM_Server", "dyn");
             m.set(kC1, "X_QUORVA_COM_Interface", "eth1");
         },
         {writeBackOf(kC1, "Status", "Disabled")},
         {},
         1},
        {"client without interface name",
         [](servd::ModelStore &m) { m.set(kC1, "X_QUORVA_COM_Interface", ""); },
         {writeBackOf(kC1, "Status", "Disabled")},
         {},
         1},
        // Nothing runs for a client whose every hostname is off: its Status says so, after theirs.
        {"hostname disabled",
         [](servd::ModelStore &m) { m.set(kC1H1, "Enable", "0"); },
         {writeBackOf(kC1H1, "Status", "Disabled"), writeBackOf(kC1, "Status", "Disabled")},
         {},
         0},
        {"one of two hostnames disabled",
         [](servd::ModelStore &m) {
             // The client's Connecting comes after the first hostname's Disabled, which shows that
             // it is written at the first start and not when the client is reached. One hostname
             // that starts is enough to keep the client from being marked Disabled.
             m.set(kC1H1, "Enable", "false");
             m.set(kC1H2, "Enable", "true");
             m.set(kC1H2, "Name", "second.example.org");
         },
         {writeBackOf(kC1H1, "Status", "Disabled"), writeBackOf(kC1, "Status", "Connecting")},
         {startLine("second.example.org", kC1H2)},
         0},
        {"hostname without Enable",
         [](servd::ModelStore &m) {
             // Only Name is put back, so the hostname exists but has no Enable, and that reads as
             // off just as "0" does.
             m.removeObject(kC1H1);
             m.set(kC1H1, "Name", "x");
         },
         {writeBackOf(kC1H1, "Status", "Disabled"), writeBackOf(kC1, "Status", "Disabled")},
         {},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        startOver();
        c.change(model());
        // Both records are emptied after the model is prepared, so the counts and lists below hold
        // what this case's run made and do not add up over the table.
        recorder.clear();
        log->clear();
        EXPECT_EQ(run(SL_OP_INIT), 0) << c.what;
        EXPECT_EQ(writes(), c.writes) << c.what;
        EXPECT_EQ(starts(), c.starts) << c.what;
        EXPECT_EQ(log->syslogCount("}:No Interface present, No need to proceed.\n"), c.noInterfaceLines) << c.what;
    }
}

// The two words an Enable is stored as are told apart before the rule; every other text still
// goes by the rule: any prefix of a word in any case, nothing more.
TEST_F(RespawnTest, EnableTextsReadAsTheRuleReadsThem)
{
    // The empty text reads as false and is no error, and "1" and "0" are taken beside the words.
    // Length matters: "fals" is a prefix of "false" and is accepted, while "falsee" runs past the
    // word and gives -217. Blanks are not trimmed on either side, so "true " and " true" fail too.
    struct Case {
        const char *enable;
        int result;   // of the cycle
        bool started; // the hostname
    } cases[] = {
        {"true", 0, true},      {"false", 0, false},     {"TRUE", 0, true},      {"True", 0, true},
        {"tru", 0, true},       {"t", 0, true},          {"FALSE", 0, false},    {"fals", 0, false},
        {"1", 0, true},         {"0", 0, false},         {"", 0, false},         {"truee", -217, false},
        {"true ", -217, false}, {"falsee", -217, false}, {" true", -217, false}, {"yes", -217, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("[") + c.enable + "]");
        // The same text is tried as the Enable of the client, the hostname and the server, 48 runs
        // in all, because all three must read alike: off at any level means no start with result
        // 0, and an unreadable text at any level makes the cycle return -217.
        for (const std::string &path : {std::string(kC1), std::string(kC1H1), std::string(kS1)}) {
            SCOPED_TRACE(path);
            // The model is rebuilt for each path, or an unreadable Enable left on the client would
            // decide the runs meant for the hostname and the server.
            startOver();
            model().set(path, "Enable", c.enable);
            recorder.clear();
            EXPECT_EQ(run(SL_OP_INIT), c.result);
            EXPECT_EQ(starts().size(), c.started ? 1u : 0u);
        }
    }
}

// Four servers cover the ways to be chosen or skipped: 1 and 3 share the name "dyn" and both serve
// every client here, 2 has another name, and 4 has the right name but is disabled. A match does
// not end the server walk, so a hostname is started once for each matching server.
TEST_F(RespawnTest, StartsNestClientsThenMatchingEnabledServersThenHostnames)
{
    addServer(kS1, "dyn", "dyndns");
    addServer(kS2, "other", "dyndns");
    addServer("Device.DynamicDNS.Server.3.", "dyn", "qdns");
    addServer("Device.DynamicDNS.Server.4.", "dyn", "dyndns", "false");
    addClient(kC1);
    addHostname(kC1H1, "a");
    addHostname(kC1H2, "b");
    addClient(kC2, "ppp0");
    addHostname(kC2H1, "c");
    // Client.10 comes after Client.2 and keeps its hostnames to itself.
    addClient("Device.DynamicDNS.Client.10.", "eth10");
    addHostname("Device.DynamicDNS.Client.10.Hostname.1.", "d");
    EXPECT_EQ(run(SL_OP_INIT), 0);
    const std::string c10h1 = "Device.DynamicDNS.Client.10.Hostname.1.";
    // Client.1 gives a and b for Server.1, then a and b again for Server.3, so servers are the
    // outer loop and hostnames the inner one. With one hostname each, the other two clients add
    // two starts apiece: 4 + 2 + 2 = 8.
    EXPECT_EQ(starts(), (Lines{startLine("a", kC1H1), startLine("b", kC1H2), startLine("a", kC1H1, "eth1", "qdns"),
                               startLine("b", kC1H2, "eth1", "qdns"), startLine("c", kC2H1, "ppp0"),
                               startLine("c", kC2H1, "ppp0", "qdns"), startLine("d", c10h1, "eth10"),
                               startLine("d", c10h1, "eth10", "qdns")}));
    // Connecting is written once per client, however many starts it has; Client.1 has four.
    EXPECT_EQ(writes(), (Lines{writeBackOf(kC1, "Status", "Connecting"), writeBackOf(kC2, "Status", "Connecting"),
                               writeBackOf("Device.DynamicDNS.Client.10.", "Status", "Connecting")}));
    // The match is logged for each pair of client and server, not for each hostname: 3 clients by
    // 2 servers makes 6 lines, although there are 8 starts.
    EXPECT_EQ(log->syslogCount(std::string("}:Matched Server: ") + kS1 + "\n"), 3u);
    EXPECT_EQ(log->syslogCount("}:Matched Server: Device.DynamicDNS.Server.3.\n"), 3u);
    EXPECT_EQ(log->syslogCount("}:Matched Server: "), 6u);
}

// Two ways of starting nothing leave different marks. Without an enabled server of the same name
// the client ends as Error_Misconfigured. When a server matches but its service selects no
// program, as "DynDNS" does where "dyndns" would, Connecting has already been written and stays.
TEST_F(RespawnTest, ServerMatchesOnItsExactName)
{
    struct Case {
        const char *what;
        std::function<void(servd::ModelStore &)> change;
        Lines starts;
        Lines writes;
    } cases[] = {
        // A client that no enabled server matches runs nothing: the configuration cannot work.
        {"name differs in case",
         [](servd::ModelStore &m) { m.set(kS1, "Name", "Dyn"); },
         {},
         {writeBackOf(kC1, "Status", "Error_Misconfigured")}},
        {"server disabled",
         [](servd::ModelStore &m) { m.set(kS1, "Enable", "false"); },
         {},
         {writeBackOf(kC1, "Status", "Error_Misconfigured")}},
        {"empty names match",
         [](servd::ModelStore &m) {
             // An empty name is compared like any other, so two empty ones are equal and the
             // client starts.
             m.set(kS1, "Name", "");
             m.set(kC1, "X_QUORVA_COM_Server", "");
         },
         {kStartC1H1},
         {writeBackOf(kC1, "Status", "Connecting")}},
        {"a server without Name matches nothing",
         [](servd::ModelStore &m) {
             // Here the server has no Name at all. The client's empty name must not match it, so
             // absent and empty have to stay distinct when the names are compared.
             m.removeObject(kS1);
             m.set(kS1, "Enable", "true");
             m.set(kS1, "ServiceName", "dyndns");
             m.set(kC1, "X_QUORVA_COM_Server", "");
         },
         {},
         {writeBackOf(kC1, "Status", "Error_Misconfigured")}},
        {"service that names no program",
         [](servd::ModelStore &m) { m.set(kS1, "ServiceName", "DynDNS"); },
         {},
         {writeBackOf(kC1, "Status", "Connecting")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        startOver();
        c.change(model());
        recorder.clear();
        EXPECT_EQ(run(SL_OP_INIT), 0) << c.what;
        EXPECT_EQ(starts(), c.starts) << c.what;
        EXPECT_EQ(writes(), c.writes) << c.what;
    }
}

// Leading blanks and one sign are accepted, reading ends at the first character that is no digit,
// and a text without digits gives 0. Values beyond the int range are held at its ends, so
// "99999999999" becomes 2147483647. The shown order is the reverse of the columns: check "  45",
// retry "-5" and retries "x" come out as 0/-5/45.
TEST_F(RespawnTest, IntervalsAreReadLikeAtoi)
{
    struct Case {
        const char *check;
        const char *retry;
        const char *retries;
        const char *shown; // retries/retry/check
    } cases[] = {
        {"300", "60", "3", "3/60/300"},
        {"  45", "-5", "x", "0/-5/45"},
        {"+7", "12abc", "", "0/12/7"},
        {"99999999999", "-99999999999", "\t2", "2/-2147483648/2147483647"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.check);
        startOver();
        model().set(kS1, "CheckInterval", c.check);
        model().set(kS1, "RetryInterval", c.retry);
        model().set(kS1, "MaxRetries", c.retries);
        recorder.clear();
        EXPECT_EQ(run(SL_OP_INIT), 0);
        ASSERT_EQ(starts().size(), 1u);
        // The numbers are the last word of the start line, so the text after its final blank is
        // what gets compared.
        EXPECT_EQ(starts()[0].substr(starts()[0].rfind(' ') + 1), c.shown);
    }
}

// Every client reads every server, also past the first ones, which a cycle reads only once.
TEST_F(RespawnTest, ClientsStartFromServersFarDownTheList)
{
    startOver();
    // Each added server has a name of its own, s2 to s40, so a client matches exactly one. Servers
    // 40 and 3 also get different MaxRetries, which shows in the start line whose settings were
    // used.
    for (int i = 2; i <= 40; ++i)
        addServer("Device.DynamicDNS.Server." + std::to_string(i) + ".", "s" + std::to_string(i));
    model().set("Device.DynamicDNS.Server.40.", "MaxRetries", "40");
    model().set("Device.DynamicDNS.Server.3.", "MaxRetries", "3");
    model().set(kC1, "X_QUORVA_COM_Server", "s40");
    addClient(kC2, "ppp0", "s3");
    addHostname(kC2H1, "c");
    // The third client goes back to s40 after the second used s3, so what was read for one client
    // must still be right for a later one that needs another server.
    addClient("Device.DynamicDNS.Client.3.", "eth3", "s40");
    addHostname("Device.DynamicDNS.Client.3.Hostname.1.", "d");
    EXPECT_EQ(run(SL_OP_INIT), 0);
    auto start = [](const std::string &host, const std::string &obj, const char *ifName, const char *numbers) {
        return "dyndns host=" + host + " obj=" + obj + " user=alice:pw if=" + ifName + " " + numbers;
    };
    EXPECT_EQ(starts(), (Lines{start(kHome, kC1H1, "eth1", "40/30/120"), start("c", kC2H1, "ppp0", "3/30/120"),
                               start("d", "Device.DynamicDNS.Client.3.Hostname.1.", "eth3", "40/30/120")}));
    EXPECT_EQ(log->syslogCount("}:Matched Server: Device.DynamicDNS.Server.40.\n"), 2u);
}

TEST_F(RespawnTest, DeletedObjectsAreLoggedAndPassedOver)
{
    addServer(kS1, "dyn");
    addServer(kS2, "dyn", "qdns");
    addClient(kC1);
    addHostname(kC1H1, "a");
    addHostname(kC1H2, "b");
    addClient(kC2);
    addHostname(kC2H1, "c");
    ObjListBuilder change;
    // The third argument, 2, marks the object as deleted. One client, one server and one hostname
    // are marked, each of which would otherwise add starts: Client.2's own, those for "qdns", and
    // the one for "b". What remains is "a" on Server.1.
    change.object(kC2, 5, 2).object(kS2, 20, 2).object(kC1H2, 15, 2);
    EXPECT_EQ(run(SL_OP_MODIFY, &change), 0);
    EXPECT_EQ(starts(), (Lines{startLine("a", kC1H1)}));
    // Client.2 is passed over before its server walk, so the deleted server is met once.
    for (const char *path : {kC2, kS2, kC1H2})
        EXPECT_EQ(cycleLines(std::string("Object is Set to delete [") + path + "]."), 1u) << path;
    // The request's own objects, then the one write-back.
    EXPECT_EQ(writes(), (Lines{std::string(kC2) + " flags=2", std::string(kS2) + " flags=2",
                               std::string(kC1H2) + " flags=2", writeBackOf(kC1, "Status", "Connecting")}));
}

namespace {

// A daemon whose answer carries object paths without their final dots.
struct FixedObject {
    const char *path;
    uint16_t oid;
    std::vector<std::pair<int16_t, std::string>> params;
};
// The answering function is called through a plain function pointer and cannot capture anything,
// so the test hands it the objects here. The vector is local to the test, which therefore sets
// this before the run and clears it at the end.
const std::vector<FixedObject> *gFixedAnswer;

// The requested path and options are ignored and the objects are returned in the order listed,
// with their paths exactly as written. Parameter names are made up from the numbers, "p6" for 6,
// so a run can only find its values by paramId.
int fixedGetObjList(ObjList *list, void *, const char *, uint32_t, ...)
{
    for (const FixedObject &fixed : *gFixedAnswer) {
        ObjList *obj = help_addObjList(list, fixed.path, 0, fixed.oid, 0, 0);
        for (const auto &param : fixed.params)
            if (ParamList *p =
                    help_addParamList(obj, ("p" + std::to_string(param.first)).c_str(), 0, param.second.c_str(), 0))
                p->paramId = param.first;
    }
    return 0;
}

} // namespace

TEST_F(RespawnTest, HostnamesBelongToTheirClientWithOrWithoutFinalDots)
{
    // Both sets hold just what a start needs: an Enable, the server name and the interface for a
    // client, an Enable and a name for a hostname. Whether a hostname starts then depends on its
    // path alone.
    const std::vector<std::pair<int16_t, std::string>> client = {{6, "true"}, {100, "dyn"}, {101, "eth1"}};
    const std::vector<std::pair<int16_t, std::string>> host = {{16, "true"}, {18, "h"}};
    const std::vector<FixedObject> answer = {
        {"Device.DynamicDNS.Client.1", 5, client},
        {"Device.DynamicDNS.Client.1.Hostname.1", 15, host},
        {"Device.DynamicDNS.Client.10.Hostname.1", 15, host},
        {"Device.DynamicDNS.Client.10", 5, client},
        {"Device.DynamicDNS.Client.2.", 5, client},
        {"Device.DynamicDNS.Client.2.Hostname.1", 15, host},
        {"Device.DynamicDNS.Client.20.Hostname.1.", 15, host},
        {"Device.DynamicDNS.Client.1Hostname.9", 15, host},
        {"Device.DynamicDNS.Server.1", 20, {{21, "true"}, {22, "dyn"}, {24, "dyndns"}}},
    };
    gFixedAnswer = &answer;
    SlToCall table{};
    table.getObjList = fixedGetObjList;
    pxSlToCall = &table;
    EXPECT_EQ(run(SL_OP_INIT), 0);
    std::vector<std::string> objects;
    for (const std::string &line : recorder.spawns()) {
        std::vector<std::string> words = shellWords(line);
        // at() also guards the subtraction: with fewer than two words the index wraps to a huge
        // value and throws instead of reading outside the vector.
        objects.push_back(words.at(words.size() - 2)); // --obj_name's value, before --daemon
    }
    // Client.1 is a textual prefix of Client.10, yet must not take its hostname, and that hostname
    // is found although it is listed before its client. Client.20 does not exist and
    // "Client.1Hostname.9" has no dot after the number, so neither starts. The paths are still
    // without a final dot, as no hostname was written to before its start.
    EXPECT_EQ(objects, (Lines{"Device.DynamicDNS.Client.1.Hostname.1", "Device.DynamicDNS.Client.10.Hostname.1",
                              "Device.DynamicDNS.Client.2.Hostname.1"}));
    // Each client's Status was written before its start, which completed its path with the dot.
    for (const char *path :
         {"Device.DynamicDNS.Client.1.", "Device.DynamicDNS.Client.10.", "Device.DynamicDNS.Client.2."})
        EXPECT_EQ(cycleLines(std::string("Starting Daemon: [ez-ipupdate] Object [") + path + "] cmd ["), 1u) << path;
    gFixedAnswer = nullptr;
}

// A hostname whose start failed has its Status written, which completes its path with the dot: its
// start for the next server of its client names it so.
TEST_F(RespawnTest, AStartAfterAWriteBackNamesTheObjectAsTheWriteCompletedIt)
{
    const std::vector<FixedObject> answer = {
        {"Device.DynamicDNS.Client.1", 5, {{6, "true"}, {100, "dyn"}, {101, "eth1"}}},
        {"Device.DynamicDNS.Client.1.Hostname.1", 15, {{16, "true"}, {18, "h"}}},
        {"Device.DynamicDNS.Server.1", 20, {{21, "true"}, {22, "dyn"}, {24, "dyndns"}}},
        {"Device.DynamicDNS.Server.2", 20, {{21, "true"}, {22, "dyn"}, {24, "qdns"}}},
    };
    gFixedAnswer = &answer;
    SlToCall table{};
    table.getObjList = fixedGetObjList;
    pxSlToCall = &table;
    // The first spawn fails, which is the start for Server.1. The cycle goes on to Server.2 and
    // still returns 0, so a failed start is reported in the Status and not in the result.
    recorder.failSpawn(1, -5, 256);
    EXPECT_EQ(run(SL_OP_INIT), 0);
    std::vector<std::string> objects;
    for (const std::string &line : recorder.spawns()) {
        std::vector<std::string> words = shellWords(line);
        objects.push_back(words.at(words.size() - 2));
    }
    // The same hostname appears twice: first as the answer gave it, then with the dot that the
    // write of its Status added between the two starts.
    EXPECT_EQ(objects, (Lines{"Device.DynamicDNS.Client.1.Hostname.1", "Device.DynamicDNS.Client.1.Hostname.1."}));
    gFixedAnswer = nullptr;
}
