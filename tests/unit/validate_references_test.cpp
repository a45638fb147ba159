// SPDX-License-Identifier: MIT
// References resolved against the configuration as it will be: a Server the request creates,
// renames or deletes answers before the database, a rename takes its stored clients along, and a
// client whose server the request deletes is left as the deletion's clean-up leaves a stored one.
// Then what the cycle starts from such requests.
#include <string>

#include "support/write_backs.h"
#include "unit/respawn_fixture.h"
#include "validate_fixture.h"

using namespace testsupport;
using Lines = std::vector<std::string>;

namespace {

const std::string kS4 = "Device.DynamicDNS.Server.4.";
const std::string kS5 = "Device.DynamicDNS.Server.5.";
const std::string kC4 = "Device.DynamicDNS.Client.4.";
const std::string kC5 = "Device.DynamicDNS.Client.5.";

const char kCleanUpQuery[] = "Device.DynamicDNS.Client.|Server|__st__";

class References : public ValidateTest {
protected:
    std::vector<std::string> queried() const
    {
        std::vector<std::string> out;
        for (const QueryRecord &q : daemon.queries())
            out.push_back(q.path + "|" + q.name + "|" + q.value);
        return out;
    }
    // Client C's three values the references decide: "Server|X_QUORVA_COM_Server|Status".
    std::string refsOf(const std::string &client)
    {
        return written(client, "Server") + "|" + written(client, "X_QUORVA_COM_Server") + "|" +
               written(client, "Status");
    }
};

// One object of a request in a case table: path, kind, flags and its parameters by name and id.
struct Obj {
    std::string path;
    uint16_t oid;
    uint32_t flags;
    std::vector<std::tuple<const char *, int16_t, std::string>> params;
};

void build(ObjListBuilder &request, const std::vector<Obj> &objects)
{
    for (const Obj &o : objects) {
        request.object(o.path, o.oid, o.flags);
        for (const auto &p : o.params)
            request.param(std::get<0>(p), std::get<1>(p), std::get<2>(p));
    }
}

const Obj kNewServer{
    kS4, 20, OBJ_FLAG_REQUEST, {{"Enable", 21, "true"}, {"Name", 22, "dyn-new"}, {"ServiceName", 24, "dyndns"}}};

Obj client(const std::string &path, const char *name, int16_t id, const std::string &value)
{
    return Obj{path, 5, OBJ_FLAG_REQUEST, {{"Enable", 6, "true"}, {name, id, value}}};
}

Obj server(const std::string &path, uint32_t flags, std::vector<std::tuple<const char *, int16_t, std::string>> params)
{
    return Obj{path, 20, flags, params};
}

} // namespace

TEST_F(References, AServerTheRequestCarriesAnswersBeforeTheDatabase)
{
    daemon.model().set(kS3, "Name", "dyn"); // a second server of that Name
    struct Case {
        const char *what;
        std::vector<Obj> request;
        int result;
        std::string refs; // of Client.5, the new client
        Lines queries;
    } cases[] = {
        {"a new server by path", {kNewServer, client(kC5, "Server", 10, kS4)}, 0, kS4 + "|dyn-new|<absent>", {}},
        {"a new server by Name",
         {kNewServer, client(kC5, "X_QUORVA_COM_Server", 100, "dyn-new")},
         0,
         kS4 + "|dyn-new|<absent>",
         {}},
        // The whole request is searched, whatever its order; a path may lack its final dot.
        {"the server after its client", {client(kC5, "Server", 10, kS4), kNewServer}, 0, kS4 + "|dyn-new|<absent>", {}},
        {"a path without its final dot",
         {kNewServer, client(kC5, "Server", 10, "Device.DynamicDNS.Server.4")},
         0,
         "Device.DynamicDNS.Server.4|dyn-new|<absent>",
         {}},
        {"a server of the request without Name: the stored one",
         {server(kS1, OBJ_FLAG_REQUEST, {{"Enable", 21, "true"}}), client(kC5, "Server", 10, kS1)},
         0,
         std::string(kS1) + "|dyn|<absent>",
         {"Device.DynamicDNS.Server.1.|Name|__st__"}},
        {"a renamed server by path",
         {server(kS1, OBJ_FLAG_REQUEST, {{"Name", 22, "dyn-other"}}), client(kC5, "Server", 10, kS1)},
         0,
         std::string(kS1) + "|dyn-other|<absent>",
         {kCleanUpQuery}},
        // Of the two "dyn" servers of the database the request renames one away: the other stands.
        {"the stored Name of a server renamed away",
         {server(kS3, OBJ_FLAG_REQUEST, {{"Name", 22, "x"}}), client(kC5, "X_QUORVA_COM_Server", 100, "dyn")},
         0,
         std::string(kS1) + "|dyn|<absent>",
         {kCleanUpQuery, "Device.DynamicDNS.Server.|Name|dyn"}},
        {"a Name no server has once renamed",
         {server(kS1, OBJ_FLAG_REQUEST, {{"Name", 22, "x"}}), server(kS3, OBJ_FLAG_REQUEST, {{"Name", 22, "y"}}),
          client(kC5, "X_QUORVA_COM_Server", 100, "dyn")},
         -1,
         "<absent>|dyn|<absent>",
         {kCleanUpQuery, kCleanUpQuery, "Device.DynamicDNS.Server.|Name|dyn"}},
        // The request's servers of a Name answer alone, in request order: the last one stands.
        {"two servers of the request with one Name",
         {server(kS4, OBJ_FLAG_REQUEST, {{"Name", 22, "twin"}}), client(kC5, "X_QUORVA_COM_Server", 100, "twin"),
          server(kS5, OBJ_FLAG_REQUEST, {{"Name", 22, "twin"}})},
         0,
         kS5 + "|twin|<absent>",
         {}},
        {"the request's server before the database's",
         {server(kS4, OBJ_FLAG_REQUEST, {{"Name", 22, "dyn"}}), client(kC5, "X_QUORVA_COM_Server", 100, "dyn")},
         0,
         kS4 + "|dyn|<absent>",
         {}},
        // A server the request deletes is a reference to nothing: the clean-up's values, no refusal.
        {"a deleted server by path",
         {server(kS1, OBJ_FLAG_DELETE, {}), client(kC5, "Server", 10, kS1)},
         0,
         "||Error_Misconfigured",
         {kCleanUpQuery}},
        {"a deleted server by path, the client first",
         {client(kC5, "Server", 10, kS1), server(kS1, OBJ_FLAG_DELETE, {})},
         0,
         "||Error_Misconfigured",
         {kCleanUpQuery}},
        {"every server of the Name deleted",
         {server(kS1, OBJ_FLAG_DELETE, {}), server(kS3, OBJ_FLAG_DELETE, {}),
          client(kC5, "X_QUORVA_COM_Server", 100, "dyn")},
         0,
         "||Error_Misconfigured",
         {kCleanUpQuery, kCleanUpQuery, "Device.DynamicDNS.Server.|Name|dyn"}},
        {"one of two servers of the Name deleted",
         {server(kS3, OBJ_FLAG_DELETE, {}), client(kC5, "X_QUORVA_COM_Server", 100, "dyn")},
         0,
         std::string(kS1) + "|dyn|<absent>",
         {kCleanUpQuery, "Device.DynamicDNS.Server.|Name|dyn"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RequestScope local(SL_OP_MODIFY, 9);
        ObjListBuilder request;
        build(request, c.request);
        local.request.objList = request.release();
        const size_t before = queryCount();
        EXPECT_EQ(utils_validateRequest(&local.request, stored()), c.result);
        EXPECT_EQ(valueOf(local.request.objList, kC5, "Server") + "|" +
                      valueOf(local.request.objList, kC5, "X_QUORVA_COM_Server") + "|" +
                      valueOf(local.request.objList, kC5, "Status"),
                  c.refs);
        const Lines all = queried();
        EXPECT_EQ(Lines(all.begin() + static_cast<long>(before), all.end()), c.queries);
        EXPECT_EQ(gpxErrObj, nullptr);
    }
}

TEST_F(References, ARenameCarriesTheStoredClientsThatNameTheServer)
{
    servd::ModelStore &m = daemon.model();
    m.set(kC4, "Server", "");
    m.set(kC4, "X_QUORVA_COM_Server", "dyn"); // by the old Name, without a path: carried
    m.set(kC5, "Server", "");
    m.set(kC5, "X_QUORVA_COM_Server", "other");
    m.set("Device.DynamicDNS.Client.6.", "Server", kS2);
    m.set("Device.DynamicDNS.Client.6.", "X_QUORVA_COM_Server", "dyn"); // another path: not carried
    ObjListBuilder request;
    request.object(kS1, 20).param("Name", 22, "dyn-other");
    LogCapture log;
    ASSERT_EQ(validate(request), 0);
    // Client.1 and 2 name it by its exact path; Client.3 without the final dot does not (the
    // deletion's rule).
    EXPECT_EQ(writeBacks(requestList()), (Lines{std::string(kS1) + " flags=1 Name=dyn-other #22",
                                                writeBackOf(kC1, "X_QUORVA_COM_Server", "dyn-other"),
                                                writeBackOf(kC2, "X_QUORVA_COM_Server", "dyn-other"),
                                                writeBackOf(kC4, "X_QUORVA_COM_Server", "dyn-other")}));
    EXPECT_EQ(queried(), (Lines{kCleanUpQuery}));
    EXPECT_EQ(log.syslogCount("}:Server [Device.DynamicDNS.Server.1.] renamed from [dyn] to [dyn-other].\n"), 1u);
}

TEST_F(References, ARenameLeavesTheClientsTheRequestSetsItself)
{
    daemon.model().set(kC4, "Server", "");
    daemon.model().set(kC4, "X_QUORVA_COM_Server", "dyn");
    // Client.1 moves to Server.2, Client.2 names the renamed server by path, Client.4 names
    // Server.2 by Name; only Client.3 (the path without its dot) is no client of the server.
    const std::vector<Obj> clients = {client(kC1, "Server", 10, kS2), client(kC2, "Server", 10, kS1),
                                      client(kC4, "X_QUORVA_COM_Server", 100, "no-ip")};
    const Obj rename = server(kS1, OBJ_FLAG_REQUEST, {{"Name", 22, "dyn-other"}});
    for (bool serverFirst : {true, false}) {
        SCOPED_TRACE(serverFirst ? "the server first" : "the clients first");
        RequestScope local(SL_OP_MODIFY, 9);
        std::vector<Obj> objects = clients;
        objects.insert(serverFirst ? objects.begin() : objects.end(), rename);
        ObjListBuilder request;
        build(request, objects);
        local.request.objList = request.release();
        ASSERT_EQ(utils_validateRequest(&local.request, stored()), 0);
        ObjList *list = local.request.objList;
        EXPECT_EQ(valueOf(list, kC1, "X_QUORVA_COM_Server"), "no-ip");
        EXPECT_EQ(valueOf(list, kC2, "X_QUORVA_COM_Server"), "dyn-other");
        EXPECT_EQ(valueOf(list, kC4, "Server"), kS2);
        EXPECT_EQ(valueOf(list, kC4, "X_QUORVA_COM_Server"), "no-ip");
        EXPECT_EQ(objectCount(list), 4u); // nothing added: each was written in its own object
    }
}

TEST_F(References, ARenameIsANameOtherThanTheStoredOne)
{
    struct Case {
        const char *what;
        Obj server;
        Lines carried; // Client.1's and 2's X_QUORVA_COM_Server, when written
        size_t queries;
    } cases[] = {
        {"the stored Name again", server(kS1, OBJ_FLAG_REQUEST, {{"Name", 22, "dyn"}}), {}, 0},
        {"no Name", server(kS1, OBJ_FLAG_REQUEST, {{"Enable", 21, "true"}}), {}, 0},
        {"a server the database does not hold", server(kS4, OBJ_FLAG_REQUEST, {{"Name", 22, "dyn"}}), {}, 0},
        // An empty Name is a Name: the clients then match a server whose Name is empty.
        {"to empty", server(kS1, OBJ_FLAG_REQUEST, {{"Name", 22, ""}}), {"", ""}, 1},
        // Names are no unique key here: the clients then match both servers.
        {"to another server's Name", server(kS1, OBJ_FLAG_REQUEST, {{"Name", 22, "no-ip"}}), {"no-ip", "no-ip"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RequestScope local(SL_OP_MODIFY, 9);
        ObjListBuilder request;
        build(request, {c.server});
        local.request.objList = request.release();
        const size_t before = queryCount();
        ASSERT_EQ(utils_validateRequest(&local.request, stored()), 0);
        EXPECT_EQ(queryCount() - before, c.queries);
        Lines carried;
        for (const char *path : {kC1, kC2})
            if (findObject(local.request.objList, path))
                carried.push_back(valueOf(local.request.objList, path, "X_QUORVA_COM_Server"));
        EXPECT_EQ(carried, c.carried);
    }
}

TEST_F(References, ADeletionLeavesTheClientsTheRequestSetsItself)
{
    ObjListBuilder request;
    request.object(kS1, 20, OBJ_FLAG_DELETE).object(kC1, 5).param("Server", 10, kS2);
    ASSERT_EQ(validate(request), 0);
    EXPECT_EQ(refsOf(kC1), std::string(kS2) + "|no-ip|<absent>");
    EXPECT_EQ(refsOf(kC2), "||Error_Misconfigured");
}

TEST_F(References, TheRenamesListsAreFreedWhateverFails)
{
    struct Case {
        KivCall call;
        long nth;
        int result;
        const char *logged;
    } cases[] = {
        {KIV_CALL_CALLOC, 1, -12, "}:Creating Object List failed\n"},
        // The answer holds Client.1 to 3 with their Server; the write adds Client.1 to the request.
        {KIV_CALL_ADD_OBJ, 4, -1,
         "}:Error[-1]:Updating Status of Object[Device.DynamicDNS.Client.1.].X_QUORVA_COM_Server\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.logged);
        RequestScope local(SL_OP_MODIFY, 9);
        ObjListBuilder request;
        request.object(kS1, 20).param("Name", 22, "dyn-other");
        local.request.objList = request.release();
        ObjList *list = stored();
        const long live = kivhelper_liveBlocks();
        LogCapture log;
        kivhelper_failAt(c.call, c.nth);
        EXPECT_EQ(utils_validateRequest(&local.request, list), c.result);
        kivhelper_reset();
        EXPECT_EQ(log.syslogCount(c.logged), 1u);
        EXPECT_EQ(kivhelper_liveBlocks(), live); // the answer freed, nothing written
        EXPECT_EQ(findObject(local.request.objList, kC2), nullptr);
    }
}

// Through the cycle: what such requests start.
TEST_F(RespawnTest, OneRequestProvisionsAServerAndAClientOfIt)
{
    const std::string c3h2 = std::string(kC3) + "Hostname.2.";
    for (bool byPath : {true, false}) {
        SCOPED_TRACE(byPath ? "by path" : "by Name");
        startOver();
        model().set("Device.IP.Interface.3.", "Name", "eth3");
        recorder.clear();
        ObjListBuilder change;
        change.object(kS4, 20)
            .param("Enable", 21, "true")
            .param("Name", 22, "dyn-new")
            .param("ServiceName", 24, "dyndns")
            .object(kC3, 5)
            .param("Enable", 6, "true")
            .param("Username", 12, "alice")
            .param("Password", 13, "pw")
            .param("Interface", 11, "Device.IP.Interface.3.");
        if (byPath)
            change.param("Server", 10, kS4);
        else
            change.param("X_QUORVA_COM_Server", 100, "dyn-new");
        change.object(kC3H1, 15)
            .param("Enable", 16, "true")
            .param("Name", 18, "c")
            .object(c3h2, 15)
            .param("Enable", 16, "true")
            .param("Name", 18, "d");
        EXPECT_EQ(run(SL_OP_MODIFY, &change), 0);
        EXPECT_EQ(starts(), (Lines{kStartC1H1, startLine("c", kC3H1, "eth3"), startLine("d", c3h2, "eth3")}));
        EXPECT_EQ(valueOf(request().objList, kC3, byPath ? "X_QUORVA_COM_Server" : "Server"), byPath ? "dyn-new" : kS4);
    }
}

TEST_F(RespawnTest, RenamedServersKeepTheirClientsRunning)
{
    struct Case {
        const char *what;
        const char *name;
        Lines starts;
    } cases[] = {
        {"a new Name", "dyn-other", {kStartC1H1, startLine("b", kC2H1, "ppp0")}},
        // Server.2 has that Name too: both clients match both servers and start twice.
        {"another server's Name",
         "two",
         {kStartC1H1, kStartC1H1, startLine("b", kC2H1, "ppp0"), startLine("b", kC2H1, "ppp0")}},
        // An empty Name: the clients follow, and so does the one whose server was deleted.
        {"the empty Name",
         "",
         {kStartC1H1, startLine("b", kC2H1, "ppp0"), startLine("o", "Device.DynamicDNS.Client.9.Hostname.1.", "eth9")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        startOver();
        model().set(kC1, "Server", kS1); // by path; Client.2 by Name only
        addServer(kS2, "two");
        addClient(kC2, "ppp0", "dyn");
        addHostname(kC2H1, "b");
        addClient("Device.DynamicDNS.Client.9.", "eth9", ""); // left by a deleted server
        model().set("Device.DynamicDNS.Client.9.", "Server", "");
        addHostname("Device.DynamicDNS.Client.9.Hostname.1.", "o");
        recorder.clear();
        ObjListBuilder change;
        change.object(kS1, 20).param("Name", 22, c.name);
        EXPECT_EQ(run(SL_OP_MODIFY, &change), 0);
        EXPECT_EQ(starts(), c.starts);
        EXPECT_EQ(valueOf(request().objList, kC1, "X_QUORVA_COM_Server"), c.name);
        EXPECT_EQ(valueOf(request().objList, kC2, "X_QUORVA_COM_Server"), c.name);
    }
}

TEST_F(RespawnTest, AnInitWithTheModifyBitCarriesARenameToo)
{
    startOver();
    ObjListBuilder change;
    change.object(kS1, 20).param("Name", 22, "dyn-other");
    call(SL_OP_INIT | SL_OP_MODIFY, &change);
    EXPECT_EQ(request().result, 0);
    EXPECT_EQ(starts(), (Lines{kStartC1H1}));
    EXPECT_EQ(valueOf(request().objList, kC1, "X_QUORVA_COM_Server"), "dyn-other");
}
