// SPDX-License-Identifier: MIT
// Interface and server references of a Client kept in step through the daemon double: every
// direction, empty values, misses, failing queries and write-backs, and both sides of a pair.
#include <stdarg.h>
#include <string.h>

#include <string>

#include "model/query_args.h"
#include "utils/client_refs.h"
#include "validate_fixture.h"

using namespace testsupport;

namespace {

// One parameter as the request carries it. The id must belong to the name: 10 and 11 for Server
// and Interface, 100 and 101 for their vendor counterparts.
struct Param {
    const char *name;
    int16_t id;
    std::string value;
};

class ResolveRefs : public ValidateTest {
protected:
    // Validates a request that holds Client.1 alone with the given parameters in the given order.
    // The test then reads what the resolution wrote through written() or requestList().
    int validateClient(std::initializer_list<Param> params)
    {
        ObjListBuilder request;
        request.object(kC1, 5);
        for (const Param &p : params)
            request.param(p.name, p.id, p.value);
        return validate(request);
    }
    // Lists every query the double has recorded as "path|name|value", oldest first. The record
    // grows over the whole test, so a test that loops over cases has to take a count beforehand
    // and look only at what follows it.
    std::vector<std::string> queried() const
    {
        std::vector<std::string> out;
        for (const QueryRecord &q : daemon.queries())
            out.push_back(q.path + "|" + q.name + "|" + q.value);
        return out;
    }
};

} // namespace

// An empty value needs no lookup in either direction: the counterpart is written as empty,
// whichever side of the pair was given. A client can thus drop its reference even if the daemon
// could not answer.
TEST_F(ResolveRefs, EmptyValueEmptiesTheOtherSideWithoutAQuery)
{
    struct Case {
        const char *given;
        int16_t id;
        const char *other;
    };
    const Case cases[] = {
        {"Interface", 11, "X_QUORVA_COM_Interface"},
        {"X_QUORVA_COM_Interface", 101, "Interface"},
        {"Server", 10, "X_QUORVA_COM_Server"},
        {"X_QUORVA_COM_Server", 100, "Server"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        RequestScope local(SL_OP_MODIFY, 9);
        ObjListBuilder request;
        request.object(kC1, 5).param(c.given, c.id, "");
        local.request.objList = request.release();
        // Queries of earlier cases stay recorded, so the check compares with this count and not
        // with zero.
        size_t before = queryCount();
        ASSERT_EQ(utils_validateRequest(&local.request, stored()), 0);
        EXPECT_EQ(queryCount(), before);
        EXPECT_EQ(valueOf(local.request.objList, kC1, c.other), "");
        ObjList *obj = findObject(local.request.objList, kC1);
        // The parameter from the request and the counterpart added to the same object, with no
        // duplicate of either.
        EXPECT_EQ(paramCount(obj), 2u);
        EXPECT_EQ(obj->objFlags, 1u); // the request's own object keeps its flags
    }
}

TEST_F(ResolveRefs, NameGivesThePathWithItsFinalDot)
{
    // Adds an interface and a server with one-letter names for the second case, so a lookup that
    // treated very short names as empty or invalid would be noticed.
    daemon.model().set("Device.IP.Interface.5.", "Name", "e");
    daemon.model().set(kS3, "Name", "n");
    struct Case {
        const char *interface, *server;
        const char *interfacePath, *serverPath;
    } cases[] = {
        {"eth1", "no-ip", "Device.IP.Interface.3.", kS2},
        {"e", "n", "Device.IP.Interface.5.", kS3}, // one character is a Name like any other
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.interface);
        RequestScope local(SL_OP_MODIFY, 9);
        ObjListBuilder request;
        request.object(kC1, 5)
            .param("X_QUORVA_COM_Interface", 101, c.interface)
            .param("X_QUORVA_COM_Server", 100, c.server);
        local.request.objList = request.release();
        const size_t before = queryCount();
        ASSERT_EQ(utils_validateRequest(&local.request, stored()), 0);
        ObjList *client = findObject(local.request.objList, kC1);
        EXPECT_EQ(valueOf(local.request.objList, kC1, "Interface"), c.interfacePath);
        EXPECT_EQ(valueOf(local.request.objList, kC1, "Server"), c.serverPath);
        // The written parameter carries the id of the path side, 11 or 10, not the 101 or 100 of
        // the vendor parameter it was derived from.
        EXPECT_EQ(findParam(client, "Interface")->paramId, 11);
        EXPECT_EQ(findParam(client, "Server")->paramId, 10);
        const std::vector<std::string> all = queried();
        // Compares only the queries of this case. A Name is searched for in the table path,
        // "Device.IP.Interface.", with the name as the value to match, and the interface is asked
        // for before the server. The cast gives the iterator offset a signed type.
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
                  (std::vector<std::string>{std::string("Device.IP.Interface.|Name|") + c.interface,
                                            std::string("Device.DynamicDNS.Server.|Name|") + c.server}));
    }
    // Placed after the loop so that the queries of both cases are checked for the same option and
    // a zeroed block.
    for (const QueryRecord &q : daemon.queries()) {
        EXPECT_EQ(q.option, 0x100u);
        EXPECT_TRUE(q.blockZeroed);
    }
}

TEST_F(ResolveRefs, SeveralObjectsOfOneNameLeaveTheLast)
{
    // eth1 now names both Interface.3 and Interface.7. The answer holds two objects and each match
    // replaces the one before it, so the last path remains and the request still has just two
    // parameters.
    daemon.model().set("Device.IP.Interface.7.", "Name", "eth1");
    ASSERT_EQ(validateClient({{"X_QUORVA_COM_Interface", 101, "eth1"}}), 0);
    EXPECT_EQ(written(kC1, "Interface"), "Device.IP.Interface.7.");
    EXPECT_EQ(paramCount(findObject(requestList(), kC1)), 2u);
}

namespace {

// dottedAnswer has to be a plain function to fit the callback table and cannot capture anything,
// so it finds the callbacks it wraps through this pointer. It must be set before the first query.
SlToCall *gDottedInner = nullptr;

// The double's answers with a final "." added to every returned path.
int dottedAnswer(ObjList *list, void *block, const char *path, uint32_t option, ...)
{
    va_list args;
    va_start(args, option);
    // A variadic call cannot be forwarded as it stands. The arguments are read into a struct and
    // passed on one by one, with a null that is cast to a pointer because an untyped variadic
    // argument gets no conversion.
    const servd::QueryArgs q = servd::readQueryArgs(option, args);
    va_end(args);
    int rc = gDottedInner->getObjList(list, block, path, option, q.name, q.value, static_cast<const char *>(nullptr));
    for (ObjList &obj : framework::objects(list))
        if (utils_getLastChar(obj.objName, '.') == 0)
            utils_strNcat(obj.objName, ".", OBJ_NAME_LEN);
    return rc;
}

} // namespace

// The double normally returns paths without the final dot, and the resolution adds it. Here the
// dot is already there, and the written path must end in one dot, not two.
TEST_F(ResolveRefs, ReturnedPathWithItsDotIsWrittenUnchanged)
{
    SlToCall dotted = *daemon.callbacks();
    dotted.getObjList = dottedAnswer;
    gDottedInner = daemon.callbacks();
    pxSlToCall = &dotted;
    ASSERT_EQ(validateClient({{"X_QUORVA_COM_Interface", 101, "ppp0"}}), 0);
    EXPECT_EQ(written(kC1, "Interface"), "Device.IP.Interface.4.");
    gDottedInner = nullptr;
}

// In this direction the query goes to the referenced object itself and asks for its Name, instead
// of searching the table for a value. The written vendor parameters carry the ids 101 and 100.
TEST_F(ResolveRefs, PathGivesTheNameOfItsObject)
{
    LogCapture log;
    ASSERT_EQ(validateClient({{"Interface", 11, "Device.IP.Interface.4."}, {"Server", 10, kS1}}), 0);
    EXPECT_EQ(written(kC1, "X_QUORVA_COM_Interface"), "ppp0");
    EXPECT_EQ(written(kC1, "X_QUORVA_COM_Server"), "dyn");
    EXPECT_EQ(findParam(findObject(requestList(), kC1), "X_QUORVA_COM_Interface")->paramId, 101);
    EXPECT_EQ(findParam(findObject(requestList(), kC1), "X_QUORVA_COM_Server")->paramId, 100);
    EXPECT_EQ(queried(), (std::vector<std::string>{"Device.IP.Interface.4.|Name|__st__",
                                                   "Device.DynamicDNS.Server.1.|Name|__st__"}));
}

TEST_F(ResolveRefs, InterfacePairComesBeforeTheServerPair)
{
    // The server side is listed first in the object; the interface is still resolved first.
    ASSERT_EQ(validateClient({{"X_QUORVA_COM_Server", 100, "dyn"}, {"Interface", 11, "Device.IP.Interface.3."}}), 0);
    // The two pairs choose their direction separately: the interface goes from path to name and
    // the server from name to path within the same request.
    EXPECT_EQ(queried(),
              (std::vector<std::string>{"Device.IP.Interface.3.|Name|__st__", "Device.DynamicDNS.Server.|Name|dyn"}));
    EXPECT_EQ(written(kC1, "X_QUORVA_COM_Interface"), "eth1");
    EXPECT_EQ(written(kC1, "Server"), kS1);
}

TEST_F(ResolveRefs, MissesGiveMinusOneWithoutARecord)
{
    struct Case {
        Param param;
        size_t queries;
    };
    // This object exists but has no Name, so following its path succeeds without yielding anything
    // to write. It must end like a path that leads nowhere.
    daemon.model().addObject("Device.DynamicDNS.Server.3."); // a server without a Name
    // Two names that no object has and two paths that give no Name. Each is recognised only from
    // the daemon's answer, hence one query per case.
    const Case cases[] = {
        {{"X_QUORVA_COM_Interface", 101, "wlan9"}, 1},
        {{"X_QUORVA_COM_Server", 100, "unknown"}, 1},
        {{"Interface", 11, "Device.IP.Interface.9."}, 1},
        {{"Server", 10, "Device.DynamicDNS.Server.3."}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.param.name + std::string("=") + c.param.value);
        RequestScope local(SL_OP_MODIFY, 9);
        ObjListBuilder request;
        request.object(kC1, 5).param(c.param.name, c.param.id, c.param.value);
        local.request.objList = request.release();
        size_t before = queryCount();
        // Created inside the loop, so that the count of one error line applies to this case alone.
        LogCapture log;
        EXPECT_EQ(utils_validateRequest(&local.request, stored()), -1);
        EXPECT_EQ(queryCount() - before, c.queries);
        EXPECT_EQ(log.syslogCount("}:Error[-1]:Invalid Parameter value\n"), 1u);
        EXPECT_EQ(gpxErrObj, nullptr);
        // Only the parameter from the request is left. A miss must not write an empty counterpart,
        // as that would look like the accepted result of an empty value.
        EXPECT_EQ(paramCount(findObject(local.request.objList, kC1)), 1u); // nothing written
    }
}

TEST_F(ResolveRefs, FailingQueryPassesItsCodeThrough)
{
    struct Case {
        Param param;
        // The two dots in a row come from joining the path, which already ends in one, to the next
        // part with another. That part is "Name" when a path was given and the searched name
        // itself, such as eth1, when a name was given.
        const char *logged;
    };
    const Case cases[] = {
        {{"Interface", 11, "Device.IP.Interface.3."},
         "}:Error[-9004]:Retrieving value of [Device.IP.Interface.3..Name] from DB failed.\n"},
        {{"X_QUORVA_COM_Interface", 101, "eth1"},
         "}:Error[-9004]:Retrieving value of [Device.IP.Interface..eth1] from DB failed.\n"},
        {{"Server", 10, kS1},
         "}:Error[-9004]:Retrieving value of [Device.DynamicDNS.Server.1..Name] from DB failed.\n"},
        {{"X_QUORVA_COM_Server", 100, "dyn"},
         "}:Error[-9004]:Retrieving value of [Device.DynamicDNS.Server..dyn] from DB failed.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.param.name);
        RequestScope local(SL_OP_MODIFY, 9);
        ObjListBuilder request;
        request.object(kC1, 5).param(c.param.name, c.param.id, c.param.value);
        local.request.objList = request.release();
        // Makes the lookup itself fail. The daemon's code has to come back unchanged, so that a
        // caller can tell a failed query from a miss, which gives -1.
        daemon.failQuery(1, -9004);
        LogCapture log;
        EXPECT_EQ(utils_validateRequest(&local.request, stored()), -9004);
        EXPECT_EQ(log.syslogCount(c.logged), 1u);
        EXPECT_EQ(gpxErrObj, nullptr);
        EXPECT_EQ(paramCount(findObject(local.request.objList, kC1)), 1u);
    }
    // The daemon's own refusal of a path outside its model comes through as well.
    RequestScope local(SL_OP_MODIFY, 9);
    ObjListBuilder request;
    request.object(kC1, 5).param("Interface", 11, "Not.A.Model.Path.");
    local.request.objList = request.release();
    EXPECT_EQ(utils_validateRequest(&local.request, stored()), servd::kFaultInvalidName);

    // A daemon without the query callback answers every query with -1.
    SlToCall withoutQueries = *daemon.callbacks();
    withoutQueries.getObjList = nullptr;
    pxSlToCall = &withoutQueries;
    RequestScope bare(SL_OP_MODIFY, 9);
    ObjListBuilder byName;
    byName.object(kC1, 5).param("X_QUORVA_COM_Interface", 101, "eth1");
    bare.request.objList = byName.release();
    EXPECT_EQ(utils_validateRequest(&bare.request, stored()), -1);
    // The global pointer refers to a local variable until here and must be put back before that
    // variable goes out of scope.
    pxSlToCall = daemon.callbacks();
}

// Covers both directions with an empty and a looked-up value. The empty write and the value write
// have separate messages, but both return the -12 of the failed add.
TEST_F(ResolveRefs, FailedWriteBacksAreLoggedAndReturned)
{
    struct Case {
        Param param;
        const char *logged;
    };
    const Case cases[] = {
        {{"Interface", 11, ""},
         "}:Error[-12]:Object[Device.DynamicDNS.Client.1.]Param [X_QUORVA_COM_Interface] Empty.\n"},
        {{"X_QUORVA_COM_Server", 100, ""}, "}:Error[-12]:Object[Device.DynamicDNS.Client.1.]Param [Server] Empty.\n"},
        {{"Interface", 11, "Device.IP.Interface.3."},
         "}:Error[-12]:Object[Device.DynamicDNS.Client.1.]Param [X_QUORVA_COM_Interface] Value[eth1] Failed.\n"},
        // The log names the path as the daemon returned it.
        {{"X_QUORVA_COM_Server", 100, "dyn"},
         "}:Error[-12]:Object[Device.DynamicDNS.Client.1.]Param [Server] Value[Device.DynamicDNS.Server.1] Failed.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.logged);
        RequestScope local(SL_OP_MODIFY, 9);
        ObjListBuilder request;
        request.object(kC1, 5).param(c.param.name, c.param.id, c.param.value);
        local.request.objList = request.release();
        // Fetched before the failure is armed, unlike in the other tests, so that parameters added
        // while building the stored list cannot use it up.
        ObjList *list = stored();
        LogCapture log;
        // An answer holds the one Name parameter; the write's entry comes after it.
        bool queried = !c.param.value.empty();
        // With an empty value there is no query, so the write-back is the first parameter added
        // and the first add must fail. With "dyn" the answer's Name is the first add and the
        // write-back the second.
        kivhelper_failAt(KIV_CALL_ADD_PARAM, queried ? 2 : 1);
        EXPECT_EQ(utils_validateRequest(&local.request, list), -12);
        // The next case builds its request from parameters too, so the counter has to be cleared
        // before the loop goes round.
        kivhelper_reset();
        EXPECT_EQ(log.syslogCount(c.logged), 1u);
        EXPECT_EQ(gpxErrObj, nullptr);
    }
}

TEST_F(ResolveRefs, ResolutionLogsUnderTheValidationsName)
{
    LogCapture log;
    ASSERT_EQ(validateClient({{"X_QUORVA_COM_Interface", 101, "wlan9"}}), -1);
    // Makes sure the line exists exactly once; otherwise the loop below could find nothing to
    // check and pass silently.
    ASSERT_EQ(log.syslogCount("}:Error[-1]:Invalid Parameter value\n"), 1u);
    for (const SyslogEntry &entry : log.syslog())
        if (entry.text.find("Invalid Parameter value") != std::string::npos) {
            EXPECT_EQ(entry.text.rfind("voziroruz{utils_validateRequest, ", 0), 0u) << entry.text;
        }
}

// When both sides of a pair arrive, the path decides: the Name is looked up from it and written
// over the vendor value the request carried.
TEST_F(ResolveRefs, BothSidesOfAPairThePathDecides)
{
    // pathName and nameName say which parameter is which side of the pair, so that the checks stay
    // the same whatever order the request lists them in.
    struct Case {
        const char *what;
        std::vector<Param> params;
        const char *pathName;
        const char *nameName;
        std::string path;
        std::string name;
        // At most one query, made from the path. A query for the name the request carried, such as
        // ppp0, would show that the wrong side was followed.
        std::vector<std::string> queries;
    };
    // An empty path wins as well: "dyn" is emptied without a query. The other way round, an empty
    // name beside Interface.4 does not clear the path but is filled with ppp0.
    const Case cases[] = {
        {"interface, path first",
         {{"Interface", 11, "Device.IP.Interface.3."}, {"X_QUORVA_COM_Interface", 101, "ppp0"}},
         "Interface",
         "X_QUORVA_COM_Interface",
         "Device.IP.Interface.3.",
         "eth1",
         {"Device.IP.Interface.3.|Name|__st__"}},
        {"interface, name first",
         {{"X_QUORVA_COM_Interface", 101, "ppp0"}, {"Interface", 11, "Device.IP.Interface.3."}},
         "Interface",
         "X_QUORVA_COM_Interface",
         "Device.IP.Interface.3.",
         "eth1",
         {"Device.IP.Interface.3.|Name|__st__"}},
        {"server, name first",
         {{"X_QUORVA_COM_Server", 100, "dyn"}, {"Server", 10, kS2}},
         "Server",
         "X_QUORVA_COM_Server",
         kS2,
         "no-ip",
         {"Device.DynamicDNS.Server.2.|Name|__st__"}},
        {"empty path empties the name",
         {{"X_QUORVA_COM_Server", 100, "dyn"}, {"Server", 10, ""}},
         "Server",
         "X_QUORVA_COM_Server",
         "",
         "",
         {}},
        {"empty name, path given",
         {{"Interface", 11, "Device.IP.Interface.4."}, {"X_QUORVA_COM_Interface", 101, ""}},
         "Interface",
         "X_QUORVA_COM_Interface",
         "Device.IP.Interface.4.",
         "ppp0",
         {"Device.IP.Interface.4.|Name|__st__"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        size_t before = queryCount();
        RequestScope local(SL_OP_MODIFY, 9);
        ObjListBuilder request;
        request.object(kC1, 5);
        for (const Param &p : c.params)
            request.param(p.name, p.id, p.value);
        local.request.objList = request.release();
        ASSERT_EQ(utils_validateRequest(&local.request, stored()), 0);
        ObjList *obj = findObject(local.request.objList, kC1);
        // Both parameters were in the request already, so the name must be overwritten in place; a
        // third parameter would mean it was added a second time.
        EXPECT_EQ(paramCount(obj), 2u);
        EXPECT_EQ(valueOf(local.request.objList, kC1, c.pathName), c.path);
        EXPECT_EQ(valueOf(local.request.objList, kC1, c.nameName), c.name);
        std::vector<std::string> asked;
        // Starts at the count taken before the call, as the double still holds the queries of the
        // earlier cases.
        for (size_t i = before; i < daemon.queries().size(); ++i)
            asked.push_back(daemon.queries()[i].path + "|" + daemon.queries()[i].name + "|" +
                            daemon.queries()[i].value);
        EXPECT_EQ(asked, c.queries);
    }
}

TEST_F(ResolveRefs, DirectCallResolvesFromTheGivenRefs)
{
    // The resolution reads only the refs it is handed, not the object's parameters.
    ObjListBuilder request;
    request.object(kC1, 5).param("Interface", 11, "Device.IP.Interface.4.");
    scope.request.objList = request.release();
    ValidationScratch work{};
    work.refs.hasXInterface = true;
    strcpy(work.refs.ifaceRef, "eth1");
    ASSERT_EQ(utils::resolveClientRefs(findObject(requestList(), kC1), work), 0);
    EXPECT_EQ(written(kC1, "Interface"), "Device.IP.Interface.3.");
    EXPECT_EQ(queryCount(), 1u);
}
