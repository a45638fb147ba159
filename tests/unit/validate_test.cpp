// SPDX-License-Identifier: MIT
// Validation of a modify request through the daemon double: the value checks, their error records,
// the end of the walk at the first failure, and the clean-up after a deleted server.
#include <dlfcn.h>
#include <string.h>

#include <string>

#include "support/write_backs.h"
#include "utils/clean_ups.h"
#include "validate_fixture.h"

using namespace testsupport;

namespace {

// Runs utils_validateRequest on requests built by hand, with a daemon double answering its
// queries. A test builds a request, hands it over with a stored list fetched just before, and then
// compares the return code with the traces left behind: write-backs in the request, records in
// gpxErrObj, queries counted by the double, and syslog lines. Tests that loop over cases open a
// new RequestScope per case, so a record from one case is not taken for the next one's. The flag
// here steers the replacement of help_addObjList below; it must be false again before other code
// adds objects.
bool gInPathOrder = false;

} // namespace

// The framework may put a new object anywhere in a list. While gInPathOrder is set, it goes right
// behind the last object whose path is smaller, as in a framework that keeps its lists in path order.
extern "C" ObjList *help_addObjList(ObjList *list, const char *path, uint16_t sid, uint16_t oid, uint32_t flags,
                                    uint32_t reserved)
{
    using Add = ObjList *(*)(ObjList *, const char *, uint16_t, uint16_t, uint32_t, uint32_t);
    // RTLD_NEXT asks the dynamic linker for the definition that follows this one in search order,
    // which is the library's own. Looking the name up in the default order could return this very
    // function and recurse without end. The static keeps the result, so the lookup is done once.
    static const Add real = reinterpret_cast<Add>(dlsym(RTLD_NEXT, "help_addObjList"));
    ObjList *obj = real(list, path, sid, oid, flags, reserved);
    // A failed add has to go back as null before obj->link is touched. With the flag down, the
    // object stays where the real function put it.
    if (!obj || !gInPathOrder)
        return obj;
    // Taking the node out first leaves a consistent list of the other objects for the scan. Its
    // own prev and next still hold the old neighbours until they are overwritten below.
    ListLink *node = &obj->link;
    node->prev->next = node->next;
    node->next->prev = node->prev;
    // Starting at the list head covers the case where no path is smaller: the new object then
    // becomes the first entry.
    ListLink *after = &list->link;
    // There is no break, so the last smaller path decides, even when larger ones stand before it.
    // With Server.1., Client.1.Hostname.1. and Client.10.Hostname.1. in the list, a new Client.10.
    // lands behind Client.1.Hostname.1., because '.' sorts before '0'; the Server path is larger
    // and is passed over.
    for (ObjList &other : framework::objects(list))
        if (strncmp(other.objName, obj->objName, OBJ_NAME_LEN) < 0)
            after = &other.link;
    // The order of these four assignments matters: after->next is read twice before the last line
    // overwrites it. Were it set earlier, the node would end up linked to itself and the rest of
    // the list lost.
    node->prev = after;
    node->next = after->next;
    after->next->prev = node;
    after->next = node;
    return obj;
}

TEST_F(ValidateTest, AbsentInputs)
{
    LogCapture log;
    EXPECT_EQ(utils_validateRequest(nullptr, stored()), 0);
    EXPECT_TRUE(log.syslog().empty());

    // This request has no object list either, yet the result is -1 and not 0, so the stored list
    // is tested before the request's own list is looked at.
    EXPECT_EQ(utils_validateRequest(&scope.request, nullptr), -1);
    ASSERT_EQ(log.syslog().size(), 1u);
    EXPECT_EQ(log.syslog()[0].priority, 2);
    EXPECT_NE(log.syslog()[0].text.find("voziroruz{utils_validateRequest, "), std::string::npos);
    EXPECT_NE(log.syslog()[0].text.find("}:Error[-1] : Request from Db return empty list.\n\n"), std::string::npos);

    // A request without an object list, and one with an empty list: nothing is written or asked.
    log.clear();
    // The request still has a null objList here. Validation returns 0 and leaves it null; it does
    // not create an empty list on the way.
    EXPECT_EQ(utils_validateRequest(&scope.request, stored()), 0);
    EXPECT_EQ(scope.request.objList, nullptr);
    ObjListBuilder empty;
    EXPECT_EQ(validate(empty), 0);
    EXPECT_EQ(objectCount(requestList()), 0u);
    EXPECT_EQ(queryCount(), 0u);
    EXPECT_EQ(gpxErrObj, nullptr);
    EXPECT_TRUE(log.syslog().empty());
}

// The number that marks an Enable depends on the object: 6 for object 5, 16 for object 15, 21 for
// object 20. The last three cases pair an object with a number that is not its own, and "yes" then
// passes unchecked. An empty value is accepted, as is the prefix "t".
TEST_F(ValidateTest, EnableValuesOfEveryKind)
{
    struct Case {
        uint16_t oid;
        const char *path;
        int16_t id;
        const char *value;
        int result;
    };
    const Case cases[] = {
        {5, kC1, 6, "TRUE", 0},
        {5, kC1, 6, "false", 0},
        {5, kC1, 6, "1", 0},
        {5, kC1, 6, "0", 0},
        {5, kC1, 6, "", 0},
        {5, kC1, 6, "yes", -217},
        {15, "Device.DynamicDNS.Client.1.Hostname.1.", 16, "t", 0},
        {15, "Device.DynamicDNS.Client.1.Hostname.1.", 16, "on", -217},
        {20, kS1, 21, "FaLsE", 0},
        {20, kS1, 21, "10", -217},
        // Ids that are no Enable of that object are not checked.
        {15, "Device.DynamicDNS.Client.1.Hostname.1.", 6, "yes", 0},
        {20, kS1, 16, "yes", 0},
        {1, "Device.DynamicDNS.", 6, "yes", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.id) + "=" + c.value);
        // A scope per case keeps the error lists apart: the "yes" case leaves a record, and the
        // "t" case right after it expects gpxErrObj to be null again.
        RequestScope local(SL_OP_MODIFY, 9);
        ObjListBuilder request;
        request.object(c.path, c.oid).param("Enable", c.id, c.value);
        local.request.objList = request.release();
        LogCapture log;
        EXPECT_EQ(utils_validateRequest(&local.request, stored()), c.result);
        if (c.result == 0) {
            EXPECT_EQ(gpxErrObj, nullptr);
            continue;
        }
        EXPECT_EQ(log.syslogCount("}:Error[-217]:Invalid Parameter value\n"), 1u);
        ASSERT_NE(gpxErrObj, nullptr);
        ASSERT_EQ(objectNames(gpxErrObj), (std::vector<std::string>{c.path}));
        ObjList *errObj = findObject(gpxErrObj, c.path);
        ASSERT_EQ(paramCount(errObj), 1u);
        // A record reuses the parameter entry: the value field carries the message and the id
        // field the error code, in place of the parameter's own id.
        EXPECT_STREQ(findParam(errObj, "Enable")->paramValue, "Invalid Parameter value");
        EXPECT_EQ(findParam(errObj, "Enable")->paramId, -217);
    }
}

// The bad Enable stands in the middle of the first object, so the test covers both kinds of stop:
// the interface name behind it in the same object is not resolved, and the two later objects are
// not visited. Alias, which comes before it, passes without a check.
TEST_F(ValidateTest, FirstFailureEndsTheWalk)
{
    ObjListBuilder request;
    request.object(kC1, 5)
        .param("Alias", 8, "a")
        .param("Enable", 6, "yes")
        .param("X_QUORVA_COM_Interface", 101, "eth1")
        .object(kS1, 20)
        .param("Enable", 21, "maybe")
        .object(kC2, 5)
        .param("X_QUORVA_COM_Interface", 101, "ppp0");
    LogCapture log;
    EXPECT_EQ(validate(request), -217);
    // Fetching the stored list does not count here, because the fixture asks the model directly
    // instead of going through the callbacks. The number therefore covers just the queries made by
    // the validation.
    EXPECT_EQ(queryCount(), 0u); // no reference of either client was resolved
    EXPECT_EQ(objectNames(gpxErrObj), (std::vector<std::string>{kC1}));
    EXPECT_EQ(paramCount(findObject(gpxErrObj, kC1)), 1u);
    EXPECT_EQ(written(kC1, "Interface"), "<absent>");
    EXPECT_EQ(written(kC2, "Interface"), "<absent>");
    // The validation logs this line once for an object it visits, which lets the tests count how
    // far the walk got.
    EXPECT_EQ(log.syslogCount("ObjName is "), 1u);
    EXPECT_EQ(log.syslogCount("}:ObjName is Device.DynamicDNS.Client.1.\n"), 1u);
}

TEST_F(ValidateTest, ErrorRecordCarriesTheNameAsTheRequestCarriesIt)
{
    // The check goes by id; the record names the parameter as it arrived.
    ObjListBuilder request;
    // The path also comes without its final dot, and the record is still found under kC1.
    request.object("Device.DynamicDNS.Client.1", 5).param("enable", 6, "yes");
    EXPECT_EQ(validate(request), -217);
    ASSERT_NE(findObject(gpxErrObj, kC1), nullptr);
    EXPECT_EQ(findParam(findObject(gpxErrObj, kC1), "enable")->paramId, -217);
}

// The operation decides whether a record is made, not whether the value is checked: under
// SL_OP_INIT the bogus name still gives -217, but gpxErrObj stays null.
TEST_F(ValidateTest, OutsideAModifyNothingIsRecorded)
{
    scope.request.ops = SL_OP_INIT;
    ObjListBuilder request;
    request.object(kS1, 20).param("ServiceName", 24, "bogus");
    EXPECT_EQ(validate(request), -217);
    EXPECT_EQ(gpxErrObj, nullptr);
}

// ServiceName is held against SupportedServices, "dyndns,qdns,noip,phddns" in the fixture, so
// "dns" fails although it is part of three entries. Protocol is held against "HTTP,HTTPS" from
// Server.1, which is why "UDP" fails even though the changed Server.2 lists exactly that. The two
// messages differ by one blank, "Supported List" against "SupportedList", and the test pins both
// spellings.
TEST_F(ValidateTest, ServiceNameAndProtocolMustBeListed)
{
    struct Case {
        const char *name;
        int16_t id;
        const char *value;
        int result;
        // Null for accepted values; the loop moves on to the next case before either text is used.
        const char *logged;
        const char *recorded;
    };
    const Case cases[] = {
        {"ServiceName", 24, "qdns", 0, nullptr, nullptr},
        {"ServiceName", 24, "phddns", 0, nullptr, nullptr},
        {"ServiceName", 24, "dns", -217, "}:Error[-217]:Value Should be present in Supported List\n",
         "Value Should be present in Supported List"},
        {"ServiceName", 24, "", -217, "}:Error[-217]:Value Should be present in Supported List\n",
         "Value Should be present in Supported List"},
        {"Protocol", 28, "HTTPS", 0, nullptr, nullptr},
        // The first stored server's list counts, whichever server is changed.
        {"Protocol", 28, "UDP", -217, "}:Error[-217]:Value Should be present in SupportedList\n",
         "Value Should be present in SupportedList"},
        {"Protocol", 28, "http", -217, "}:Error[-217]:Value Should be present in SupportedList\n",
         "Value Should be present in SupportedList"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        RequestScope local(SL_OP_MODIFY, 9);
        ObjListBuilder request;
        // The closing Enable "x" is a tripwire that makes the result -217 in both outcomes. What
        // tells them apart is the record: it names Enable if the listed value passed, and c.name
        // if it did not.
        request.object(kS2, 20).param("Enable", 21, "1").param(c.name, c.id, c.value).param("Enable", 21, "x");
        local.request.objList = request.release();
        LogCapture log;
        int result = utils_validateRequest(&local.request, stored());
        if (c.result == 0) {
            // The later Enable "x" is reached only when the listed value passed.
            EXPECT_EQ(result, -217);
            EXPECT_EQ(findParam(findObject(gpxErrObj, kS2), "Enable")->paramId, -217);
            EXPECT_EQ(findParam(findObject(gpxErrObj, kS2), c.name), nullptr);
            continue;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(log.syslogCount(c.logged), 1u);
        ObjList *errObj = findObject(gpxErrObj, kS2);
        // A single entry proves that the walk ended at the refused value; going on would have
        // added the record for Enable "x" as well.
        ASSERT_EQ(paramCount(errObj), 1u);
        EXPECT_STREQ(findParam(errObj, c.name)->paramValue, c.recorded);
        EXPECT_EQ(findParam(errObj, c.name)->paramId, -217);
    }
}

TEST_F(ValidateTest, WithoutSupportedServicesEveryServiceNameIsRefused)
{
    daemon.model().set("Device.DynamicDNS.", "SupportedServices", "");
    ObjListBuilder request;
    request.object(kS1, 20).param("ServiceName", 24, "dyndns");
    EXPECT_EQ(validate(request), -217);

    // And with no list object at all in the stored configuration.
    RequestScope local(SL_OP_MODIFY, 9);
    ObjListBuilder again;
    again.object(kS1, 20).param("ServiceName", 24, "dyndns");
    local.request.objList = again.release();
    // This stored list has a server but no object 1, so there is nowhere to read SupportedServices
    // from. That is refused in the same way as an empty list text.
    ObjListBuilder bare;
    bare.object(kS1, 20).param("SupportedProtocols", 27, "HTTP");
    EXPECT_EQ(utils_validateRequest(&local.request, bare.get()), -217);
}

TEST_F(ValidateTest, DeletedServerClearsTheClientsThatNameItExactly)
{
    ObjListBuilder request;
    request.object(kS1, 20, OBJ_FLAG_DELETE).param("Enable", 21, "invalid").param("ServiceName", 24, "bogus");
    LogCapture log;
    ASSERT_EQ(validate(request), 0);
    EXPECT_EQ(gpxErrObj, nullptr);

    ASSERT_EQ(queryCount(), 1u);
    const QueryRecord &q = daemon.queries()[0];
    EXPECT_EQ(q.path, "Device.DynamicDNS.Client.");
    EXPECT_EQ(q.option, 0x100u);
    EXPECT_EQ(q.name, "Server");
    EXPECT_EQ(q.value, "__st__");
    EXPECT_TRUE(q.blockZeroed);

    EXPECT_EQ(objectNames(requestList()), (std::vector<std::string>{kS1, kC1, kC2}));
    for (const char *client : {kC1, kC2}) {
        SCOPED_TRACE(client);
        ObjList *obj = findObject(requestList(), client);
        EXPECT_EQ(obj->objFlags, 4u);
        EXPECT_EQ(obj->sid, 9);
        std::vector<std::string> lines;
        for (ParamList &param : framework::params(obj))
            lines.push_back(writeBack(obj->objName, param.paramName, param.paramValue, param.paramId));
        EXPECT_EQ(lines, writeBacksOf(client, cleanups::kServerGone));
    }
    EXPECT_EQ(findObject(requestList(), kC3), nullptr);
    EXPECT_EQ(log.syslogCount("}:Object is Set to delete [Device.DynamicDNS.Server.1.]."), 1u);
    EXPECT_EQ(log.syslogCount("}:param : [Device.DynamicDNS.Server.1.] obj [Device.DynamicDNS.Server.1.]"), 2u);
    EXPECT_EQ(log.syslogCount("}:param : [Device.DynamicDNS.Server.1] obj [Device.DynamicDNS.Server.1.]"), 1u);
}

TEST_F(ValidateTest, DeletedServerWithoutTheFinalDotMatchesOnlyThatSpelling)
{
    ObjListBuilder request;
    // The second flag shows that deletion is recognised by its bit, not by comparing the whole
    // flags value.
    request.object("Device.DynamicDNS.Server.1", 20, OBJ_FLAG_DELETE | OBJ_FLAG_REQUEST);
    ASSERT_EQ(validate(request), 0);
    EXPECT_EQ(written(kC3, "Status"), "Error_Misconfigured");
    EXPECT_EQ(findObject(requestList(), kC1), nullptr);
    EXPECT_EQ(findObject(requestList(), kC2), nullptr);
}

// The failed query's -9 does not come back. The -217 belongs to the bad Enable of the next object,
// and the unchanged count of two objects shows that nothing was written for the clients.
TEST_F(ValidateTest, CleanUpGoesOnWhenTheClientQueryFails)
{
    daemon.failQuery(1, -9);
    ObjListBuilder request;
    request.object(kS1, 20, OBJ_FLAG_DELETE).object(kS2, 20).param("Enable", 21, "nope");
    EXPECT_EQ(validate(request), -217); // the walk went on to the next object
    EXPECT_EQ(objectCount(requestList()), 2u);
}

// Unlike a deleted server, a deleted client still has its parameters handled. The clean-up query
// goes out first and finds no client whose Server is Client.1, then "eth1" is looked up and its
// path written to Interface.
TEST_F(ValidateTest, DeletedClientIsCheckedCleanedUpAndResolved)
{
    ObjListBuilder request;
    request.object(kC1, 5, OBJ_FLAG_DELETE).param("X_QUORVA_COM_Interface", 101, "eth1");
    LogCapture log;
    ASSERT_EQ(validate(request), 0);
    ASSERT_EQ(queryCount(), 2u);
    EXPECT_EQ(daemon.queries()[0].path, "Device.DynamicDNS.Client.");
    EXPECT_EQ(daemon.queries()[1].path, "Device.IP.Interface.");
    EXPECT_EQ(written(kC1, "Interface"), "Device.IP.Interface.3.");
    EXPECT_EQ(log.syslogCount("Object is Set to delete [Device.DynamicDNS.Client.1.]."), 1u);
}

TEST_F(ValidateTest, CleanUpWriteFailuresEndTheValidation)
{
    struct Case {
        KivCall call;
        // Counted among the clean-up's own writes; the entries that the daemon's answer adds are
        // put on top further down.
        long nth;
        int result;
        const char *logged;
    };
    // Client.1 is not in the request: the first write adds it, the next two add parameters.
    const Case cases[] = {
        {KIV_CALL_ADD_OBJ, 1, -1,
         "}:Error[-1]:Updating Status of Object[Device.DynamicDNS.Client.1.].X_QUORVA_COM_Server\n"},
        {KIV_CALL_ADD_PARAM, 2, -12, "}:Error[-12]:Updating Status of Object[Device.DynamicDNS.Client.1.].Server\n"},
        {KIV_CALL_ADD_PARAM, 3, -12, "}:Error[-12]:Updating Status of Object[Device.DynamicDNS.Client.1.].Status\n"},
        {KIV_CALL_CALLOC, 1, -12, "}:Creating Object List failed\n"},
    };
    // The clean-up runs for a deleted object of either kind; Client.1's Server names the one deleted.
    struct Deleted {
        const char *path;
        uint16_t oid;
    } deleted[] = {{kS1, 20}, {kC3, 5}};
    for (const Deleted &d : deleted) {
        // Client.1 has to point at whatever is deleted in this round, or the clean-up would find
        // nothing to write and the armed fault would not be reached.
        daemon.model().set(kC1, "Server", d.path);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(d.path) + ": " + c.logged);
            RequestScope local(SL_OP_MODIFY, 9);
            ObjListBuilder request;
            request.object(d.path, d.oid, OBJ_FLAG_DELETE);
            local.request.objList = request.release();
            ObjList *list = stored();
            LogCapture log;
            // Counted from the call on: the daemon's answer adds entries too, so fail from the writes.
            long answerObjs = 0, answerParams = 0;
            if (c.call != KIV_CALL_CALLOC) {
                // Client.1, 2 and 3 with their Server each come back from the query.
                answerObjs = 3;
                answerParams = 3;
            }
            // For the Server write this gives 3 + 2 = 5: three parameters arrive with the answer,
            // the first write is number four, the second is number five. Creating the query list
            // comes before any answer, so its count stays at 1. Arming after request and stored
            // list are built keeps their allocations out of the count.
            kivhelper_failAt(c.call, c.nth + (c.call == KIV_CALL_ADD_OBJ ? answerObjs : answerParams));
            EXPECT_EQ(utils_validateRequest(&local.request, list), c.result);
            kivhelper_reset();
            EXPECT_EQ(log.syslogCount(c.logged), 1u);
            // A failed write is an internal error, not a bad value from the user, so it leaves a
            // log line and a code but no record.
            EXPECT_EQ(gpxErrObj, nullptr);
            EXPECT_EQ(findObject(local.request.objList, kC2), nullptr); // the scan stopped at Client.1
        }
    }
}

TEST_F(ValidateTest, ObjectsTheCleanUpAppendsAreNotWalked)
{
    ObjListBuilder request;
    request.object(kS1, 20, OBJ_FLAG_DELETE);
    LogCapture log;
    ASSERT_EQ(validate(request), 0);
    EXPECT_EQ(objectNames(requestList()), (std::vector<std::string>{kS1, kC1, kC2}));
    // Three objects are in the list at the end, but one was walked: the clients added during the
    // walk are not visited in turn.
    EXPECT_EQ(log.syslogCount("}:ObjName is "), 1u);
    EXPECT_EQ(log.syslogCount("}:ObjName is Device.DynamicDNS.Server.1.\n"), 1u);
}

// Covers additions that land in the middle of the list. In path order Client.1. goes to the front
// and Client.10. between the two hostnames, so a walk that stops after the original number of
// nodes, or starts on whatever node comes next, would visit an added client or miss the bad
// hostname at the end.
TEST_F(ValidateTest, EveryObjectOfTheRequestIsWalkedWhereverTheCleanUpPutsItsClients)
{
    // Client.10. sorts between Client.1.Hostname.1. and its own hostname.
    const std::string c10 = "Device.DynamicDNS.Client.10.";
    daemon.model().set(c10, "Server", kS1);
    for (bool inPathOrder : {false, true}) {
        SCOPED_TRACE(inPathOrder ? "inserted in path order" : "appended");
        RequestScope local(SL_OP_MODIFY, 9);
        LogCapture log;
        ObjListBuilder request;
        request.object(kS1, 20, OBJ_FLAG_DELETE)
            .object(kC1H1, 15)
            .param("Enable", 16, "true")
            .object(c10 + "Hostname.1.", 15)
            .param("Enable", 16, "maybe");
        local.request.objList = request.release();
        // The flag is raised for this one call and lowered before the checks, since it is global
        // and would otherwise change the placement of objects in later tests.
        gInPathOrder = inPathOrder;
        const int rc = utils_validateRequest(&local.request, stored());
        gInPathOrder = false;
        EXPECT_EQ(rc, -217); // the last object the user sent was checked
        // The three are the server and the two hostnames. The clients added by the clean-up are
        // not among them.
        EXPECT_EQ(log.syslogCount("}:ObjName is "), 3u);
        EXPECT_EQ(valueOf(local.request.objList, c10, "Status"), "Error_Misconfigured");
    }
}

TEST_F(ValidateTest, LongRequestsAreWalkedWholeInTheirOrder)
{
    // More objects than one block of taken pointers holds; the first refused one ends the walk.
    for (size_t bad : {size_t(255), size_t(256), size_t(599)}) {
        SCOPED_TRACE(bad);
        RequestScope local(SL_OP_MODIFY, 9);
        LogCapture log;
        ObjListBuilder request;
        for (size_t i = 0; i < 600; ++i)
            request.object("Device.DynamicDNS.Client.1.Hostname." + std::to_string(i + 1) + ".", 15)
                .param("Enable", 16, i == bad || i == 599 ? "maybe" : "true");
        local.request.objList = request.release();
        EXPECT_EQ(utils_validateRequest(&local.request, stored()), -217);
        // Index 255 is the object Hostname.256., and 256 objects are logged up to and including
        // it.
        EXPECT_EQ(log.syslogCount("}:ObjName is "), bad + 1);
        EXPECT_EQ(
            writeBacks(gpxErrObj),
            (std::vector<std::string>{writeBack("Device.DynamicDNS.Client.1.Hostname." + std::to_string(bad + 1) + ".",
                                                "Enable", "Invalid Parameter value", -217)}));
    }
}

// The clean-up sends this marker as the value to look for, and clients come back whatever their
// Server is. As a name typed by a user it would therefore not select one object, so it is refused
// before a query is made. The near misses are asked for and end with -1 because no object has that
// name.
TEST_F(ValidateTest, TheDaemonsQueryMarkerIsNoName)
{
    struct Case {
        const char *name;
        int16_t id;
        const char *value;
        int result;
        size_t queries;
    } cases[] = {
        {"X_QUORVA_COM_Server", 100, "__st__", -217, 0},
        {"X_QUORVA_COM_Interface", 101, "__st__", -217, 0},
        // Only the marker itself: a Name that merely holds it is looked up like any other.
        {"X_QUORVA_COM_Interface", 101, "__st__0", -1, 1},
        {"X_QUORVA_COM_Server", 100, " __st__", -1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        RequestScope local(SL_OP_MODIFY, 9);
        LogCapture log;
        ObjListBuilder request;
        request.object(kC1, 5).param(c.name, c.id, c.value);
        local.request.objList = request.release();
        // The double is shared by all cases and its record of queries keeps growing, so the
        // difference is what belongs to this case.
        const size_t queriesBefore = queryCount();
        EXPECT_EQ(utils_validateRequest(&local.request, stored()), c.result);
        EXPECT_EQ(queryCount() - queriesBefore, c.queries);
        if (c.result == -217) {
            EXPECT_EQ(writeBacks(gpxErrObj),
                      (std::vector<std::string>{writeBack(kC1, c.name, "Invalid Parameter value", -217)}));
            EXPECT_EQ(log.syslogCount("}:Error[-217]:Invalid Parameter value\n"), 1u);
        }
    }
}
