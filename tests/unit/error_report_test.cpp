// SPDX-License-Identifier: MIT
// The error list of a refused modify, and the rule that decides whether a failed check is recorded.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "kivhelper_testing.h"
#include "path_buf.h"
#include "support/lists.h"
#include "support/log_capture.h"
#include "utils/check_failure.h"
#include "utils/utils.h"
#include "utils_request_scope.h"

using namespace testsupport;

namespace {

// Exercises the global error list that a refused modify builds up. A report first makes sure the
// list exists, then completes the object path with a dot in the caller's buffer, and then adds or
// updates the entry for that object and parameter. The tests fail these steps in turn and check
// what is left behind after each. The last test covers the filter in front, which passes a failure
// on to the list depending on the operation in progress and the code, and hands the code back
// either way.
int report(const std::string &path, const char *name, const std::string &message, int16_t code)
{
    // Completing the path writes into the buffer, so a constant string has to be copied to a
    // writable one of full size first.
    PathBuf buf(path);
    return utils_updateErrForParam(buf.buf, name, message.c_str(), code);
}

class ErrorReport : public ::testing::Test {
protected:
    // Runs before the scope member is destroyed, so a fault still armed by a test cannot hit the
    // scope's own cleanup or the next test.
    void TearDown() override { kivhelper_reset(); }
    RequestScope scope{SL_OP_MODIFY, 0x1234};
};

} // namespace

TEST_F(ErrorReport, FirstReportCreatesTheListWithOneEntry)
{
    LogCapture log;
    PathBuf path("Device.DynamicDNS.Client.1");
    ASSERT_EQ(utils_updateErrForParam(path.buf, "Enable", "Invalid Parameter value", -217), 0);
    EXPECT_STREQ(path.buf, "Device.DynamicDNS.Client.1.");
    ASSERT_NE(gpxErrObj, nullptr);
    ASSERT_EQ(objectNames(gpxErrObj), (std::vector<std::string>{"Device.DynamicDNS.Client.1."}));
    ObjList *obj = findObject(gpxErrObj, "Device.DynamicDNS.Client.1.");
    // The sid comes from the request scope, not from an argument of the report.
    EXPECT_EQ(obj->sid, 0x1234);
    EXPECT_EQ(obj->oid, 0);
    EXPECT_EQ(obj->objFlags, 4u);
    ASSERT_EQ(paramCount(obj), 1u);
    ParamList *param = findParam(obj, "Enable");
    EXPECT_STREQ(param->paramValue, "Invalid Parameter value");
    // An error entry reuses the parameter's fields: the message is stored as its value and the
    // code as its id.
    EXPECT_EQ(param->paramId, -217);
    EXPECT_EQ(log.syslogCount("voziroruz{utils_updateErrForParam, "), 1u);
    EXPECT_EQ(log.syslogCount("}:Updating Error parameter - Return Value:[0] pcPath:[Device.DynamicDNS.Client.1.] "
                              "pcParamName:[Enable] pcParamValue:[Invalid Parameter value]\n"),
              1u);
}

TEST_F(ErrorReport, OneEntryPerObjectAndParameter)
{
    // 0x70005 cut to 16 bits is 5, the sid expected below.
    gunSid = 0x70005; // only the low 16 bits reach the entry
    ASSERT_EQ(report("A.", "Enable", "Invalid Parameter value", -217), 0);
    ASSERT_EQ(report("A.", "Protocol", "Value Should be present in SupportedList", -217), 0);
    ASSERT_EQ(report("B", "Enable", "first", -217), 0);
    const std::string longMessage(1100, 'm');
    // "B" was completed to "B." before the lookup, so this hits the same entry. Both message and
    // code are replaced, and the 1100 characters are cut to 1023.
    ASSERT_EQ(report("B.", "Enable", longMessage, -5), 0);

    EXPECT_EQ(objectNames(gpxErrObj), (std::vector<std::string>{"A.", "B."}));
    EXPECT_EQ(findObject(gpxErrObj, "A.")->sid, 5);
    EXPECT_EQ(paramCount(findObject(gpxErrObj, "A.")), 2u);
    ObjList *b = findObject(gpxErrObj, "B.");
    ASSERT_EQ(paramCount(b), 1u);
    EXPECT_EQ(std::string(findParam(b, "Enable")->paramValue), longMessage.substr(0, 1023));
    EXPECT_EQ(findParam(b, "Enable")->paramId, -5);
}

TEST_F(ErrorReport, EmptyPathNamesTheObjectDot)
{
    PathBuf path("");
    ASSERT_EQ(utils_updateErrForParam(path.buf, "Enable", "m", -217), 0);
    EXPECT_STREQ(path.buf, ".");
    EXPECT_EQ(objectNames(gpxErrObj), (std::vector<std::string>{"."}));
}

TEST_F(ErrorReport, APathWithoutRoomForItsDotIsNotRecorded)
{
    LogCapture log;
    // 255 characters and the terminator fill the 256 bytes exactly, so a dot would need a 257th.
    // With 254 characters, the dot and the terminator just fit.
    const std::string longPath(255, 'p');
    PathBuf path(longPath);
    EXPECT_EQ(utils_updateErrForParam(path.buf, "Enable", "m", -217), -1);
    EXPECT_EQ(std::string(path.buf), longPath);
    EXPECT_EQ(path.buf[255], '\0');
    ASSERT_NE(gpxErrObj, nullptr); // the list is made first
    EXPECT_EQ(objectCount(gpxErrObj), 0u);
    EXPECT_EQ(log.syslogCount("}:String Concatanation :[" + longPath + "][.][256] failed\n"), 1u);
    EXPECT_EQ(log.syslogCount("Updating Error parameter - Return Value:[-1] pcPath:[" + longPath + "]"), 1u);

    // 254 characters still take the dot.
    PathBuf fits(std::string(254, 'q'));
    EXPECT_EQ(utils_updateErrForParam(fits.buf, "Enable", "m", -217), 0);
    EXPECT_EQ(std::string(fits.buf), std::string(254, 'q') + ".");
}

TEST_F(ErrorReport, ListThatCannotBeCreatedIsTriedAgainLater)
{
    LogCapture log;
    long live = kivhelper_liveBlocks();
    // Fails the next allocation alone; the second report below goes through without resetting
    // anything.
    kivhelper_failAt(KIV_CALL_CALLOC, 1);
    PathBuf path("A");
    EXPECT_EQ(utils_updateErrForParam(path.buf, "Enable", "m", -217), -1);
    EXPECT_EQ(gpxErrObj, nullptr);
    EXPECT_STREQ(path.buf, "A"); // completion comes after the list
    EXPECT_EQ(kivhelper_liveBlocks(), live);
    EXPECT_EQ(log.syslogCount(" malloc failed\n"), 1u);
    EXPECT_EQ(log.syslogCount("}:Error[-1] : creating object list failed\n"), 1u);
    EXPECT_EQ(log.syslogCount("Updating Error parameter - Return Value:[-1] pcPath:[A] "), 1u);

    // Uses the same buffer, still "A", so this also shows that the failed attempt left the path
    // fit for another try.
    EXPECT_EQ(utils_updateErrForParam(path.buf, "Enable", "m", -217), 0);
    EXPECT_EQ(objectNames(gpxErrObj), (std::vector<std::string>{"A."}));
}

// Three places can refuse an entry, and they leave different remains. A parameter refused for a
// known object changes nothing, a refused object leaves no trace, but a parameter refused for a
// new object leaves that object in the list without parameters.
TEST_F(ErrorReport, RefusedEntriesGiveMinusTwelve)
{
    ASSERT_EQ(report("A.", "Enable", "m", -217), 0);
    LogCapture log;

    // The count starts when the fault is armed, so 1 is the next call even though parameters were
    // added before.
    kivhelper_failAt(KIV_CALL_ADD_PARAM, 1);
    EXPECT_EQ(report("A.", "Protocol", "m", -217), -12);
    EXPECT_EQ(log.syslogCount("}:Error[-12] : Updating Param failed\n"), 1u);
    EXPECT_EQ(paramCount(findObject(gpxErrObj, "A.")), 1u);

    kivhelper_failAt(KIV_CALL_ADD_OBJ, 1);
    EXPECT_EQ(report("B", "Enable", "m", -217), -12);
    EXPECT_EQ(log.syslogCount("}:Error[-12] : Updating objlist failed- Objname [B.]\n"), 1u);
    EXPECT_EQ(objectNames(gpxErrObj), (std::vector<std::string>{"A."}));

    kivhelper_failAt(KIV_CALL_ADD_PARAM, 1);
    EXPECT_EQ(report("C.", "Enable", "m", -217), -12);
    EXPECT_EQ(log.syslogCount("}:Error[-12] : Updating ParamList failed\n"), 1u);
    EXPECT_EQ(objectNames(gpxErrObj), (std::vector<std::string>{"A.", "C."}));
    EXPECT_EQ(paramCount(findObject(gpxErrObj, "C.")), 0u);
    EXPECT_EQ(log.syslogCount("Updating Error parameter - Return Value:[-12] "), 3u);
}

// Uses no fixture, because each case opens a request scope of its own with other operation bits.
// The modify bit may be combined with others: together with notify the failure is still recorded.
TEST(CheckFailure, RecordsOnlyForAModifyAndMeaningfulCodes)
{
    struct Case {
        uint32_t ops;
        int code;
        bool recorded;
    };
    const Case cases[] = {
        {SL_OP_MODIFY, -217, true}, {SL_OP_MODIFY | SL_OP_NOTIFY, -217, true},
        {SL_OP_MODIFY, -12, true},  {SL_OP_MODIFY, 70000 - 65536 * 2, true}, // stored in 16 bits
        {SL_OP_MODIFY, -1, false},  {SL_OP_MODIFY, -246, false},
        {SL_OP_INIT, -217, false},  {SL_OP_NOTIFY, -217, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.ops) + "/" + std::to_string(c.code));
        RequestScope scope(c.ops, 7);
        char path[OBJ_NAME_LEN] = "Device.DynamicDNS.Server.1";
        EXPECT_EQ(utils::recordCheckFailure(path, "Protocol", "Value Should be present in SupportedList", c.code),
                  c.code);
        if (!c.recorded) {
            EXPECT_EQ(gpxErrObj, nullptr);
            // A failure that is not recorded does not get its path completed either.
            EXPECT_STREQ(path, "Device.DynamicDNS.Server.1");
            continue;
        }
        ASSERT_NE(gpxErrObj, nullptr);
        ParamList *param = findParam(findObject(gpxErrObj, "Device.DynamicDNS.Server.1."), "Protocol");
        ASSERT_NE(param, nullptr);
        EXPECT_STREQ(param->paramValue, "Value Should be present in SupportedList");
        EXPECT_EQ(param->paramId, static_cast<int16_t>(c.code));
    }
    // No request in progress: nothing to record into.
    char path[OBJ_NAME_LEN] = "A.";
    EXPECT_EQ(utils::recordCheckFailure(path, "Enable", "m", -217), -217);
    EXPECT_EQ(gpxErrObj, nullptr);
}
