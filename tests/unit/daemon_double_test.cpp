// SPDX-License-Identifier: MIT
// The daemon double: variadic queries reach the store, chosen queries fail, handed-over lists are
// kept and freed, and a call runs the library's entry point with the double's table.
#include <gtest/gtest.h>

#include <string.h>

#include "kivhelper_testing.h"
#include "sl/sl_dyndns.h"
#include "support/daemon_double.h"
#include "support/lists.h"
#include "utils/list_owner.h"

using namespace testsupport;

namespace {

// Drives the daemon double the way the library does, through its callback table, and compares the
// answers with what was put in its model. Queries come back as lists owned by the test, while a
// reported error list passes to the double, which frees it at the end of its life. Block counts
// taken around an inner scope show that both kinds of list are gone. The last test goes through
// the entry point instead, which reads its log setting from the same table.
TEST(DaemonDouble, RoutesBothQueryFormsAndRecordsThem)
{
    long live = kivhelper_liveBlocks();
    {
        DaemonDouble daemon;
        daemon.model().set("Device.IP.Interface.3.", "Name", "eth1");
        daemon.model().set("Device.DynamicDNS.Client.1.", "Enable", "true");
        char block[GET_BLOCK_LEN] = {};

        // The subtree answer holds the queried object itself, although the model was given
        // parameters for Client.1 alone.
        utils::ListOwner subtree(newListHead());
        EXPECT_EQ(daemon.callbacks()->getObjList(subtree.get(), block, "Device.DynamicDNS.", GET_OPT_SUBTREE, nullptr),
                  0);
        EXPECT_EQ(objectNames(subtree.get()),
                  (std::vector<std::string>{"Device.DynamicDNS.", "Device.DynamicDNS.Client.1."}));

        utils::ListOwner byName(newListHead());
        // A by-parameter query takes a name and a value before the closing null; the subtree form
        // has the null straight after the option.
        EXPECT_EQ(daemon.callbacks()->getObjList(byName.get(), block, "Device.IP.Interface.", GET_OPT_BY_PARAM, "Name",
                                                 "eth1", nullptr),
                  0);
        EXPECT_EQ(objectNames(byName.get()), (std::vector<std::string>{"Device.IP.Interface.3"}));

        // One nonzero byte is enough to clear blockZeroed. It is set after the first two queries,
        // so q[0] still reports a zeroed block.
        block[17] = 1;
        utils::ListOwner dirty(newListHead());
        EXPECT_EQ(daemon.callbacks()->getObjList(dirty.get(), block, "Device.IP.Interface.3.", GET_OPT_BY_PARAM, "Name",
                                                 "__st__", nullptr),
                  0);
        EXPECT_EQ(valueOf(dirty.get(), "Device.IP.Interface", "Name"), "eth1");

        const std::vector<QueryRecord> &q = daemon.queries();
        ASSERT_EQ(q.size(), 3u);
        EXPECT_EQ(q[0].path, "Device.DynamicDNS.");
        EXPECT_EQ(q[0].option, 4u);
        EXPECT_EQ(q[0].name, "");
        EXPECT_TRUE(q[0].blockZeroed);
        EXPECT_EQ(q[1].name, "Name");
        EXPECT_EQ(q[1].value, "eth1");
        EXPECT_EQ(q[2].value, "__st__");
        EXPECT_FALSE(q[2].blockZeroed);
    }
    EXPECT_EQ(kivhelper_liveBlocks(), live);
}

TEST(DaemonDouble, FailsTheChosenQueryOnlyWithoutFillingIt)
{
    DaemonDouble daemon;
    daemon.model().set("Device.DynamicDNS.Server.1.", "Name", "dyn");
    char block[GET_BLOCK_LEN] = {};
    // Queries count from 1, so of the codes below, codes[1] is the one that gets -77.
    daemon.failQuery(2, -77);
    int codes[3];
    size_t counts[3];
    for (int i = 0; i < 3; ++i) {
        utils::ListOwner list(newListHead());
        codes[i] = daemon.callbacks()->getObjList(list.get(), block, "Device.DynamicDNS.", GET_OPT_SUBTREE, nullptr);
        counts[i] = objectCount(list.get());
    }
    EXPECT_EQ(codes[0], 0);
    EXPECT_EQ(codes[1], -77);
    EXPECT_EQ(codes[2], 0);
    EXPECT_EQ(counts[1], 0u);
    EXPECT_EQ(counts[2], 2u);
    EXPECT_EQ(daemon.queries().size(), 3u); // the failed one is recorded too
}

TEST(DaemonDouble, KeepsReportedListsAndFreesThemOnce)
{
    long live = kivhelper_liveBlocks();
    {
        DaemonDouble daemon;
        ObjListBuilder errors;
        errors.object("Device.DynamicDNS.Client.1.", 0, 4).param("Enable", -217, "Invalid Parameter value");
        // From here the builder no longer owns the list; the double does once it is reported, and
        // a second owner would free it twice.
        ObjList *list = errors.release();
        EXPECT_EQ(daemon.callbacks()->reportErrObj(list, "sl_dyndns"), 0);
        ASSERT_EQ(daemon.reported().size(), 1u);
        EXPECT_EQ(daemon.reported()[0], list);
        EXPECT_EQ(daemon.reportedNames()[0], "sl_dyndns");
        EXPECT_GT(kivhelper_liveBlocks(), live);
    }
    EXPECT_EQ(kivhelper_liveBlocks(), live);
}

TEST(DaemonDouble, CallRunsTheEntryPointWithItsLogSetting)
{
    DaemonDouble daemon;
    daemon.setLogSetting(42);
    // Both settings are globals that outlive the test, so they are put back at the end.
    uint16_t level = unvoziroruzLogLevel, type = unvoziroruzLogType;
    SlData request{};
    request.ops = SL_OP_LOGLEVEL;
    daemon.call(request);
    EXPECT_EQ(request.result, 0);
    EXPECT_EQ(pxSlToCall, daemon.callbacks());
    EXPECT_EQ(unvoziroruzLogLevel, 4);
    EXPECT_EQ(unvoziroruzLogType, 2);
    unvoziroruzLogLevel = level;
    unvoziroruzLogType = type;
}

} // namespace
