// SPDX-License-Identifier: MIT
// Write-back into the request in progress, and the two path helpers it relies on.
#include <gtest/gtest.h>

#include <string.h>
#include <syslog.h>

#include <string>

#include "framework/list_walk.h"
#include "kivhelper_testing.h"
#include "path_buf.h"
#include "support/lists.h"
#include "support/log_capture.h"
#include "utils/utils.h"
#include "utils_request_scope.h"

using namespace testsupport;

namespace {

int write(PathBuf &path, const char *name, int16_t id, const std::string &value, uint32_t flags = 4)
{
    return utils_updateParamValueinDB(path.buf, name, id, value.c_str(), flags);
}

class ParamWrite : public ::testing::Test {
protected:
    void TearDown() override { kivhelper_reset(); }
    RequestScope scope;
    // Read afresh on each use, because a write can replace a null list with a new one.
    ObjList *list() { return scope.request.objList; }
};

} // namespace

TEST_F(ParamWrite, CreatesTheRequestListWhenAbsent)
{
    PathBuf path("Device.DynamicDNS.Client.1.");
    ASSERT_EQ(write(path, "Status", 7, "Connecting"), 0);
    ASSERT_NE(list(), nullptr);
    ASSERT_EQ(objectCount(list()), 1u);
    ObjList *obj = findObject(list(), "Device.DynamicDNS.Client.1.");
    ASSERT_NE(obj, nullptr);
    // The caller passes neither sid nor oid. A new object gets sid 42 and oid 0, and takes its
    // flags from the argument.
    EXPECT_EQ(obj->sid, 42);
    EXPECT_EQ(obj->oid, 0);
    EXPECT_EQ(obj->objFlags, 4u);
    ASSERT_EQ(paramCount(obj), 1u);
    EXPECT_EQ(findParam(obj, "Status")->paramId, 7);
    EXPECT_EQ(valueOf(list(), "Device.DynamicDNS.Client.1.", "Status"), "Connecting");
}

TEST_F(ParamWrite, CompletesPathsWithinTheirBound)
{
    struct Case {
        std::string path;
        int result;
        std::string after; // the caller's buffer after the call
    };
    // 254 characters, the dot and the terminator fill the 256 bytes exactly; 255 would need 257,
    // so that path is refused and left unchanged.
    const std::string p254(254, 'a'), p255(255, 'b');
    const Case cases[] = {
        {"Device.DynamicDNS.Client.2", 0, "Device.DynamicDNS.Client.2."},
        {"Device.DynamicDNS.Client.3.", 0, "Device.DynamicDNS.Client.3."},
        {"", 0, "."},
        {p254, 0, p254 + "."},
        {p255, -1, p255},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.size());
        LogCapture log;
        PathBuf path(c.path);
        // The list does not exist before the first case and grows with each success, so the count
        // is taken anew each time.
        size_t before = list() ? objectCount(list()) : 0;
        EXPECT_EQ(write(path, "Status", 7, "x"), c.result);
        EXPECT_EQ(std::string(path.buf), c.after);
        EXPECT_EQ(path.buf[OBJ_NAME_LEN - 1], '\0');
        if (c.result == 0) {
            EXPECT_EQ(valueOf(list(), c.after, "Status"), "x");
        } else {
            EXPECT_EQ(objectCount(list()), before);
            EXPECT_EQ(log.syslogCount("String Concatanation :[" + c.path + "][.][256] failed\n"), 1u);
        }
        // This closing line is logged for a failure too; the number in its brackets is what tells
        // the outcomes apart.
        EXPECT_EQ(log.syslogCount("Update Object To DB Success[" + std::to_string(c.result) + "] pcPath : [" + c.after +
                                  "] pcParamName:[Status] pcParamValue:[x]\n"),
                  1u);
    }
}

TEST_F(ParamWrite, OverwriteKeepsIdAndFlagsAndCutsLongValues)
{
    ObjListBuilder request;
    request.object("Device.DynamicDNS.Client.1.", 5, 1).param("Status", 7, "Disabled");
    scope.request.objList = request.release();

    PathBuf path("Device.DynamicDNS.Client.1.");
    const std::string longValue(1100, 'v');
    // Id 17 and flags 4 are ignored here because the object and parameter already exist; only the
    // value changes, cut to 1023 characters.
    ASSERT_EQ(write(path, "Status", 17, longValue), 0);
    ObjList *obj = findObject(list(), "Device.DynamicDNS.Client.1.");
    ASSERT_EQ(objectCount(list()), 1u);
    ASSERT_EQ(paramCount(obj), 1u);
    ParamList *param = findParam(obj, "Status");
    EXPECT_EQ(param->paramId, 7);
    EXPECT_EQ(obj->objFlags, 1u);
    EXPECT_EQ(obj->oid, 5);
    EXPECT_EQ(std::string(param->paramValue), longValue.substr(0, 1023));

    // The empty value clears it.
    ASSERT_EQ(write(path, "Status", 7, ""), 0);
    EXPECT_EQ(valueOf(list(), "Device.DynamicDNS.Client.1.", "Status"), "");
}

TEST_F(ParamWrite, AddsAMissingParameterToAFoundObject)
{
    ObjListBuilder request;
    request.object("Device.DynamicDNS.Client.1.", 5, 1).param("Enable", 6, "1");
    scope.request.objList = request.release();

    // The path has no dot, yet it must reach the existing object: completion comes before the
    // lookup, otherwise a second object would be added.
    PathBuf path("Device.DynamicDNS.Client.1");
    ASSERT_EQ(write(path, "X_QUORVA_COM_Pid", 103, "321"), 0);
    ObjList *obj = findObject(list(), "Device.DynamicDNS.Client.1.");
    ASSERT_EQ(objectCount(list()), 1u);
    // Flags 4 apply only to an object the call adds, so this one keeps 1, while the new parameter
    // does take the id passed in.
    EXPECT_EQ(obj->objFlags, 1u);
    ASSERT_EQ(paramCount(obj), 2u);
    EXPECT_EQ(findParam(obj, "X_QUORVA_COM_Pid")->paramId, 103);
    EXPECT_EQ(findParam(obj, "X_QUORVA_COM_Pid")->paramValue, std::string("321"));
}

TEST_F(ParamWrite, UpdatesTheEarlierOfTwoEqualPathsAndFindsItsOwnAdditions)
{
    ObjListBuilder request;
    request.object("A.", 5, 1).param("Status", 7, "first").object("A.", 5, 1).param("Status", 7, "second");
    scope.request.objList = request.release();

    PathBuf a("A.");
    // The search stops at the first equal path, so the second "A." keeps its old value.
    ASSERT_EQ(write(a, "Status", 7, "new"), 0);
    std::vector<std::string> values;
    for (ObjList &obj : framework::objects(list()))
        values.push_back(findParam(&obj, "Status")->paramValue);
    EXPECT_EQ(values, (std::vector<std::string>{"new", "second"}));

    PathBuf b("B.");
    ASSERT_EQ(write(b, "Status", 7, "one"), 0);
    // "B" becomes "B." before the lookup and so finds the object added just above; the list ends
    // with one "B." holding two parameters.
    PathBuf again("B");
    ASSERT_EQ(write(again, "LastError", 8, "two"), 0);
    EXPECT_EQ(objectNames(list()), (std::vector<std::string>{"A.", "A.", "B."}));
    EXPECT_EQ(paramCount(findObject(list(), "B.")), 2u);
}

TEST_F(ParamWrite, FlagsTwoAddsTheObjectWithoutTheParameter)
{
    PathBuf path("Device.DynamicDNS.Client.4.");
    // With flags 2 the call still returns 0, but it adds only the object; the value is not stored
    // anywhere.
    ASSERT_EQ(write(path, "Status", 7, "x", 2), 0);
    ObjList *obj = findObject(list(), "Device.DynamicDNS.Client.4.");
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->objFlags, 2u);
    EXPECT_EQ(obj->sid, 42);
    EXPECT_EQ(obj->oid, 0);
    EXPECT_EQ(paramCount(obj), 0u);
}

TEST_F(ParamWrite, RequestListThatCannotBeCreatedGivesTwelve)
{
    LogCapture log;
    long live = kivhelper_liveBlocks();
    // The list is still absent, so the first allocation is the one that would create it.
    kivhelper_failAt(KIV_CALL_CALLOC, 1);
    PathBuf path("Device.DynamicDNS.Client.1");
    // This failure gives a positive 12, unlike the -1 and -12 of refused entries, so a caller that
    // tests only for negative results would miss it.
    EXPECT_EQ(write(path, "Status", 7, "x"), 12);
    EXPECT_EQ(list(), nullptr);
    EXPECT_EQ(std::string(path.buf), "Device.DynamicDNS.Client.1"); // completion comes later
    EXPECT_EQ(log.syslogCount(" malloc failed\n"), 1u);
    EXPECT_EQ(log.syslogCount("}:Creating object failed\n"), 1u);
    EXPECT_EQ(log.syslogCount("Update Object To DB Success[12] pcPath : [Device.DynamicDNS.Client.1] "), 1u);
    EXPECT_EQ(kivhelper_liveBlocks(), live);
}

TEST_F(ParamWrite, RefusedEntriesAreReported)
{
    // With a list already in place the call skips creating one, and the failures armed below hit
    // the adding of entries.
    ObjListBuilder request;
    request.object("Device.DynamicDNS.Client.1.", 5, 1);
    scope.request.objList = request.release();
    {
        LogCapture log;
        kivhelper_failAt(KIV_CALL_ADD_OBJ, 1);
        PathBuf path("Device.DynamicDNS.Client.9");
        EXPECT_EQ(write(path, "Status", 7, "x"), -1);
        // The caller's buffer has its dot even though the write failed, because completion comes
        // before the object is added.
        EXPECT_EQ(std::string(path.buf), "Device.DynamicDNS.Client.9.");
        EXPECT_EQ(log.syslogCount("Error[-1] : Updating objlist failed [Device.DynamicDNS.Client.9.]\n"), 1u);
        EXPECT_EQ(log.syslogCount("Update Object To DB Success[-1] pcPath : [Device.DynamicDNS.Client.9.]"), 1u);
        EXPECT_EQ(objectCount(list()), 1u);
    }
    {
        // Parameter refused on an object found in the list, then on one just added.
        LogCapture log;
        kivhelper_failAt(KIV_CALL_ADD_PARAM, 1);
        PathBuf found("Device.DynamicDNS.Client.1.");
        EXPECT_EQ(write(found, "Status", 7, "x"), -12);
        EXPECT_EQ(paramCount(findObject(list(), "Device.DynamicDNS.Client.1.")), 0u);
        // Armed again for the second write, which gets past adding its object and fails at the
        // parameter.
        kivhelper_failAt(KIV_CALL_ADD_PARAM, 1);
        PathBuf added("Device.DynamicDNS.Client.2.");
        EXPECT_EQ(write(added, "Status", 7, "x"), -12);
        // The new object is not taken back when its parameter is refused; it stays in the list,
        // empty.
        EXPECT_EQ(paramCount(findObject(list(), "Device.DynamicDNS.Client.2.")), 0u);
        EXPECT_EQ(log.syslogCount("Error[-12] : Updating Param failed\n"), 2u);
        EXPECT_EQ(log.syslogCount("Update Object To DB Success[-12] "), 2u);
    }
}

TEST_F(ParamWrite, LogsUnderItsOwnNameInOrder)
{
    ObjListBuilder request;
    request.object("P.", 5, 1).param("Status", 7, "old");
    scope.request.objList = request.release();
    LogCapture log;
    PathBuf path("P");
    ASSERT_EQ(write(path, "Status", 7, "new"), 0);
    const auto &lines = log.syslog();
    ASSERT_EQ(lines.size(), 3u);
    // The first line is logged before the path is completed and shows [P]; the later two show
    // [P.].
    EXPECT_EQ(lines[0].priority, LOG_DEBUG);
    EXPECT_NE(lines[0].text.find("voziroruz{utils_updateParamValueinDB, "), std::string::npos);
    EXPECT_NE(lines[0].text.find("}:Add object to DB : ObjName [P] Name : [Status] Value : [new]\n"),
              std::string::npos);
    EXPECT_EQ(lines[1].priority, LOG_DEBUG);
    EXPECT_NE(lines[1].text.find("}:Object and Param present in psxldata updating DB pcPath : [P.] "
                                 "pcParamName:[Status] pcParamValue:[new]\n"),
              std::string::npos);
    // Only the closing result line has info priority; the two steps before it are logged as debug.
    EXPECT_EQ(lines[2].priority, LOG_INFO);
    EXPECT_NE(lines[2].text.find("voziroruz{utils_updateParamValueinDB, "), std::string::npos);
    EXPECT_NE(lines[2].text.find("}:Update Object To DB Success[0] pcPath : [P.] pcParamName:[Status] "
                                 "pcParamValue:[new]\n"),
              std::string::npos);
}

TEST(StrNcat, AppendsOnlyWhenTheTerminatorFits)
{
    struct Case {
        const char *dest;
        const char *src;
        uint32_t size;
        int result;
        const char *after;
    };
    // The size counts the whole destination buffer with its terminator: "ab" and "cd" need 5
    // bytes, so 4 is refused. A refused append leaves the destination as it was, with no partial
    // copy.
    const Case cases[] = {
        {"ab", "cd", 5, 0, "abcd"}, {"ab", "cd", 4, -1, "ab"}, {"", "", 1, 0, ""},
        {"", "x", 1, -1, ""},       {"abc", "", 4, 0, "abc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.dest) + "+" + c.src + "/" + std::to_string(c.size));
        LogCapture log;
        char buf[16] = {};
        // The longest result, "abcd", takes 5 bytes, so the marker bytes from index 8 on must
        // survive every case.
        memset(buf + 8, 'Z', 8);
        strcpy(buf, c.dest);
        EXPECT_EQ(utils_strNcat(buf, c.src, c.size), c.result);
        EXPECT_STREQ(buf, c.after);
        EXPECT_EQ(buf[8], 'Z'); // nothing written past the buffer's own content
        if (c.result != 0)
            EXPECT_EQ(log.syslogCount("Not Enough memory to concat string dest[" + std::to_string(strlen(c.dest)) +
                                      "] src [" + std::to_string(strlen(c.src)) + "] BufSize [" +
                                      std::to_string(c.size) + "]\n"),
                      1u);
        else
            EXPECT_TRUE(log.syslog().empty());
    }
}

TEST(GetLastChar, TestsOnlyTheFinalByteOfATextOfAnyLength)
{
    // Each name gives the length once one more character is added: 254 + 1, 255 + 1 and 1999 + 1.
    // At 256 a length kept in 8 bits would wrap to 0.
    const std::string p255(254, 'p'), p256(255, 'p'), p2000(1999, 'p');
    struct Case {
        std::string text;
        char c;
        int result;
    } cases[] = {
        {"Device.", '.', 1},  {".", '.', 1},         {"Device", '.', 0},    {".Device", '.', 0},
        {"", '.', 0},         {"abc", 'c', 1},       {p255 + ".", '.', 1},  {p256 + ".", '.', 1},
        {p256 + "x", '.', 0}, {p2000 + ".", '.', 1}, {p2000 + "x", 'x', 1}, {p2000 + "x", '.', 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(utils_getLastChar(c.text.c_str(), c.c), c.result) << c.text.size() << " characters";
    // A null text gives 0, the same answer as an empty one, so callers need no check of their own.
    EXPECT_EQ(utils_getLastChar(nullptr, '.'), 0);
}
