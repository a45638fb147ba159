// SPDX-License-Identifier: MIT
// Reading one parameter out of a fetched list, completing the paths it passes.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "support/lists.h"
#include "support/log_capture.h"
#include "utils/utils.h"

using namespace testsupport;

namespace {

// Checks utils_getParamValue, which looks through an object list for a path and a parameter name
// and copies the value into the caller's buffer. Out supplies that buffer already holding
// "untouched", so a test can tell a miss, which writes nothing, from a copy. The search also
// changes the list: it appends the missing final dot to the names it passes, which is why tests
// read the names back afterwards.
struct Out {
    Out() { strcpy(buf, "untouched"); }
    char buf[PARAM_VALUE_LEN];
};

} // namespace

TEST(ParamRead, CompletesPathsUpToTheMatchOnly)
{
    ObjListBuilder list;
    // The first two names lack the dot that the searched path has, so the second can match only
    // after it has been completed. The third lies behind the match and stays as it is.
    list.object("Device.IP.Interface", 0)
        .param("Enable", 2, "1")
        .object("Device.DynamicDNS.Server", 0)
        .param("Name", 3, "srv")
        .object("Device.Other", 0);
    Out out;
    ASSERT_EQ(utils_getParamValue(list.get(), "Device.DynamicDNS.Server.", "Name", out.buf), 0);
    EXPECT_STREQ(out.buf, "srv");
    EXPECT_EQ(objectNames(list.get()),
              (std::vector<std::string>{"Device.IP.Interface.", "Device.DynamicDNS.Server.", "Device.Other"}));

    // Nothing matches: every object is completed.
    ASSERT_EQ(utils_getParamValue(list.get(), "Device.Nothing.", "Name", out.buf), -1);
    // Still the value of the first search: a miss does not clear the buffer.
    EXPECT_STREQ(out.buf, "srv");
    EXPECT_EQ(objectNames(list.get()).back(), "Device.Other.");
}

TEST(ParamRead, GoesOnPastAnObjectWithoutTheParameter)
{
    // The first object has the right path but no Name, so the search moves on; of the two that
    // have it, the earlier one wins.
    ObjListBuilder list;
    list.object("Device.IP.Interface.", 0)
        .param("Enable", 2, "1")
        .object("Device.IP.Interface.", 0)
        .param("Name", 3, "eth1")
        .object("Device.IP.Interface.", 0)
        .param("Name", 3, "eth2");
    Out out;
    ASSERT_EQ(utils_getParamValue(list.get(), "Device.IP.Interface.", "Name", out.buf), 0);
    EXPECT_STREQ(out.buf, "eth1");
}

TEST(ParamRead, MissesLeaveTheOutputAndLogIt)
{
    struct Case {
        const char *what;
        bool emptyList;
        const char *path;
        const char *name;
    };
    // Only names in the list are completed, not the path passed in, so a caller who leaves out the
    // dot finds nothing.
    const Case cases[] = {
        {"empty list", true, "Device.IP.Interface.", "Name"},
        {"path without its dot", false, "Device.IP.Interface", "Name"},
        {"other parameter", false, "Device.IP.Interface.", "Status"},
        {"name compared whole", false, "Device.IP.Interface.", "Nam"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ObjListBuilder list;
        if (!c.emptyList)
            list.object("Device.IP.Interface.", 0).param("Name", 3, "eth1");
        LogCapture log;
        Out out;
        EXPECT_EQ(utils_getParamValue(list.get(), c.path, c.name, out.buf), -1);
        EXPECT_STREQ(out.buf, "untouched");
        // The line prints the buffer's content, so the buffer must hold terminated text before the
        // call even though a miss does not fill it.
        ASSERT_EQ(log.syslog().size(), 1u);
        EXPECT_EQ(log.syslog()[0].priority, 7);
        EXPECT_NE(log.syslog()[0].text.find("voziroruz{utils_getParamValue, "), std::string::npos);
        EXPECT_NE(log.syslog()[0].text.find("}:Param Value Returns [-1][untouched] \n"), std::string::npos);
    }
}

TEST(ParamRead, LongValuesAreCut)
{
    const std::string value(1100, 'n');
    ObjListBuilder list;
    list.object("Device.IP.Interface.", 0).param("Name", 3, value);
    // The stand-in keeps 1023 characters as well; the copy into out must hold its bound.
    ParamList *param = findParam(findObject(list.get(), "Device.IP.Interface."), "Name");
    // With no terminator to stop at, the copy has to be limited by the field's size.
    memset(param->paramValue, 'n', sizeof param->paramValue); // no terminator inside the field
    char out[PARAM_VALUE_LEN + 8];
    memset(out, 'Z', sizeof out);
    ASSERT_EQ(utils_getParamValue(list.get(), "Device.IP.Interface.", "Name", out), 0);
    EXPECT_EQ(std::string(out), value.substr(0, 1023));
    // This is the first byte past the PARAM_VALUE_LEN bytes the call may use; 1023 characters and
    // their terminator must end before it.
    EXPECT_EQ(out[PARAM_VALUE_LEN], 'Z');
}

TEST(ParamRead, APathWithoutRoomForItsDotEndsTheSearch)
{
    // 255 characters, a dot and a terminator need 257 bytes, one more than the 256 available. The
    // search gives up there, although the next object would have matched.
    const std::string longPath(255, 'p');
    ObjListBuilder list;
    list.object(longPath, 0).param("Name", 3, "a").object("Device.IP.Interface.", 0).param("Name", 3, "eth1");
    LogCapture log;
    Out out;
    EXPECT_EQ(utils_getParamValue(list.get(), "Device.IP.Interface.", "Name", out.buf), -1);
    EXPECT_STREQ(out.buf, "untouched");
    EXPECT_EQ(log.syslogCount("}:String Concatanation :[" + longPath + "][.][256] failed\n"), 1u);
    EXPECT_EQ(log.syslogCount("Param Value Returns [-1][untouched] \n"), 1u);
    EXPECT_EQ(objectNames(list.get())[0], longPath);
}
