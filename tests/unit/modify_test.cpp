// SPDX-License-Identifier: MIT
// A modify's outcome: commit turns request flags into 4; a failure frees the request and hands the
// error list to the daemon in its place.
#include <gtest/gtest.h>

#include "kivhelper_testing.h"
#include "sl/sl_dyndns.h"
#include "support/daemon_double.h"
#include "support/lists.h"
#include "support/log_capture.h"
#include "support/scapi_recorder.h"
#include "support/program_services.h"

using namespace testsupport;

namespace {

class Modify : public ::testing::Test {
protected:
    void SetUp() override
    {
        daemon.model().set("Device.DynamicDNS.", "SupportedServices", programServices());
        baseline = kivhelper_liveBlocks();
    }
    void TearDown() override { kivhelper_reset(); }

    SlData modify(ObjList *list)
    {
        SlData data{};
        data.sid = 5;
        data.ops = SL_OP_MODIFY;
        data.objList = list;
        daemon.call(data);
        return data;
    }

    DaemonDouble daemon;
    ScapiRecorder scapi;
    long baseline = 0;
};

} // namespace

TEST_F(Modify, CommitReplacesTheFlagsOfRequestObjectsWithFour)
{
    ObjListBuilder request;
    // Incoming flags 1, 3, 2, 4, 9 become 4, 4, 2, 4, 4: an object flagged 2 keeps its flag and
    // the other four are overwritten.
    request.object("Device.Other.1.", 0, 1).object("Device.Other.2.", 0, 3).object("Device.Other.3.", 0, 2);
    request.object("Device.Other.4.", 0, 4).object("Device.Other.5.", 0, 9);
    SlData data = modify(request.get());
    EXPECT_EQ(data.result, 0);
    ASSERT_EQ(data.objList, request.get());
    std::vector<uint32_t> flags;
    for (const std::string &name : objectNames(data.objList))
        flags.push_back(findObject(data.objList, name)->objFlags);
    EXPECT_EQ(flags, (std::vector<uint32_t>{4, 4, 2, 4, 4}));
    EXPECT_TRUE(daemon.reported().empty());
    EXPECT_EQ(gpxSlData, nullptr);
    EXPECT_EQ(gpxErrObj, nullptr);
}

TEST_F(Modify, RefusedModifyHandsTheErrorListOverInPlaceOfTheRequest)
{
    LogCapture log(7, 1);
    ObjListBuilder request;
    // "yes" is not accepted for Enable, which refuses the whole request; Username gets no object
    // of its own in the error list.
    request.object("Device.DynamicDNS.Client.1.", 5).param("Enable", 6, "yes").param("Username", 12, "bob");
    SlData data = modify(request.release());

    EXPECT_EQ(data.result, -217);
    ASSERT_NE(data.objList, nullptr);
    ASSERT_EQ(daemon.reported().size(), 1u);
    EXPECT_EQ(daemon.reported()[0], data.objList);
    EXPECT_EQ(daemon.reportedNames()[0], "sl_dyndns");
    EXPECT_EQ(gpxErrObj, data.objList);
    EXPECT_EQ(objectNames(data.objList), std::vector<std::string>{"Device.DynamicDNS.Client.1."});
    ParamList *error = findParam(findObject(data.objList, "Device.DynamicDNS.Client.1."), "Enable");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(std::string(error->paramValue), "Invalid Parameter value");
    // In an error record paramId carries the error code, not the parameter's own id 6, and
    // paramValue carries the message.
    EXPECT_EQ(error->paramId, -217);
    EXPECT_EQ(findObject(data.objList, "Device.DynamicDNS.Client.1.")->sid, 5);
    // The request's own list is gone; only the error list (a head, one object, one parameter) is left.
    EXPECT_EQ(kivhelper_liveBlocks(), baseline + 3);
    EXPECT_TRUE(log.contains("Operation is not successfull, requesting rollback\n"));
    EXPECT_TRUE(log.contains("DynDNS ops = 2 Returns [-217]\n"));
    EXPECT_TRUE(scapi.events().empty()); // nothing stopped, nothing started
}

TEST_F(Modify, FailureWithoutErrorRecordsLeavesNoListAndReportsNothing)
{
    daemon.failQuery(1, -5); // the configuration cannot be fetched
    ObjListBuilder request;
    request.object("Device.DynamicDNS.Client.1.", 5).param("Enable", 6, "1");
    SlData data = modify(request.release());
    // The query's -5 is not passed on; the caller sees -1.
    EXPECT_EQ(data.result, -1);
    EXPECT_EQ(data.objList, nullptr);
    EXPECT_TRUE(daemon.reported().empty());
    // The request is freed even though no error list takes its place.
    EXPECT_EQ(kivhelper_liveBlocks(), baseline);
}

TEST_F(Modify, ErrorListOfTheLastModifyIsNotTouchedByTheNext)
{
    ObjListBuilder refused;
    refused.object("Device.DynamicDNS.Client.1.", 5).param("Enable", 6, "maybe");
    SlData first = modify(refused.release());
    ASSERT_NE(first.objList, nullptr);

    ObjListBuilder fine;
    fine.object("Device.Other.1.", 0, 1);
    SlData second = modify(fine.get());
    EXPECT_EQ(second.result, 0);
    // The next modify drops the pointer without freeing the list behind it, because that list now
    // has another owner.
    EXPECT_EQ(gpxErrObj, nullptr);
    // The first error list still belongs to the daemon and is whole.
    EXPECT_EQ(objectCount(first.objList), 1u);
}

TEST_F(Modify, InitWithTheModifyBitAlsoSetFreesTheErrorsItsCycleRecorded)
{
    ObjListBuilder refused;
    refused.object("Device.DynamicDNS.Client.1.", 5).param("Enable", 6, "maybe");
    SlData failed = modify(refused.release());
    ObjList *daemonsErrors = failed.objList;
    ASSERT_NE(daemonsErrors, nullptr);

    ObjListBuilder request;
    request.object("Device.DynamicDNS.Client.2.", 5).param("Enable", 6, "yes");
    // Taken once both lists exist, so equality below means the call gave back whatever it
    // allocated itself.
    long before = kivhelper_liveBlocks();
    SlData init{};
    init.ops = SL_OP_INIT | SL_OP_MODIFY;
    init.objList = request.get();
    daemon.call(init);
    // The same bad Enable value that fails a plain modify does not fail this call, and the request
    // stays in place.
    EXPECT_EQ(init.result, 0);
    EXPECT_EQ(init.objList, request.get());
    // The pointer is back at the first modify's list, not at errors from this call.
    EXPECT_EQ(gpxErrObj, daemonsErrors);
    EXPECT_EQ(kivhelper_liveBlocks(), before);
    // The single report is the one from the first modify.
    EXPECT_EQ(daemon.reported().size(), 1u);
}
