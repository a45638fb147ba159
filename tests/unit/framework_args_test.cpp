// SPDX-License-Identifier: MIT
// The constant arguments the library passes to the framework, as the framework receives them:
// help_calloc(1, sizeof(ObjList), "help_objlist", line), the zeros of help_addObjList and
// help_addParamList, flags 4 on every object it adds, and help_delObj(list, 4, 3).
#include "unit/respawn_fixture.h"

using namespace testsupport;

TEST_F(RespawnTest, FrameworkReceivesTheConstantArgumentsOnEveryCall)
{
    addServer(kS1, "dyn");
    addClient(kC1);
    addHostname(kC1H1, "a");
    addHostname(kC1H2, "b", "false");
    addClient(kC2, "ppp0");
    model().set(kC2, "Server", kS1);
    addHostname(kC2H1, "c");

    kivhelper_reset();
    daemon.recordFrameworkCalls(true);
    call(SL_OP_INIT);
    ObjListBuilder change;
    change.object(kC1, 5).param("X_QUORVA_COM_Interface", 101, "");
    call(SL_OP_MODIFY, &change);
    ObjListBuilder refused; // leaves an error list behind
    refused.object(kC2, 5).param("Enable", 6, "yes");
    call(SL_OP_MODIFY, &refused);
    ObjListBuilder deletion; // a Server deletion queries and clears the clients that name it
    deletion.object(kS1, 20, OBJ_FLAG_DELETE);
    call(SL_OP_MODIFY, &deletion);
    NotifyList up;
    up.add("conn_ifname", "ppp0").add("ipaddr", "192.0.2.1");
    call(SL_OP_NOTIFY, nullptr, NOTIFY_WAN_UP, &up);
    NotifyList del;
    del.add("conn_ifname", "ppp0");
    call(SL_OP_NOTIFY, nullptr, NOTIFY_WAN_DEL, &del);
    NotifyList status;
    status.add("obj_name", kC1H1).add("Status", "Updated").add("Pid", "77");
    call(SL_OP_NOTIFY, nullptr, NOTIFY_STATUS_UPDATE, &status);
    daemon.recordFrameworkCalls(false);

    long count = 0;
    const KivArgs *records = kivhelper_records(&count);
    ASSERT_GT(count, 0);
    ASSERT_LE(count, 4096);
    long seen[4] = {};
    int callocLine = 0;
    for (long i = 0; i < count; ++i) {
        const KivArgs &r = records[i];
        SCOPED_TRACE("call " + std::to_string(i) + " of kind " + std::to_string(r.call));
        ++seen[r.call];
        switch (r.call) {
        case KIV_CALL_CALLOC:
            EXPECT_EQ(r.first, 1u);
            EXPECT_EQ(r.second, sizeof(ObjList));
            EXPECT_STREQ(r.file, "help_objlist");
            EXPECT_GT(r.line, 0);
            // One constructor makes every list head, so one line stands in every call.
            if (callocLine == 0)
                callocLine = r.line;
            EXPECT_EQ(r.line, callocLine);
            break;
        case KIV_CALL_ADD_OBJ:
            EXPECT_EQ(r.first, 0u);
            EXPECT_EQ(r.second, 0u);
            EXPECT_EQ(r.flags, 4u);
            break;
        case KIV_CALL_ADD_PARAM:
            EXPECT_EQ(r.first, 0u);
            EXPECT_EQ(r.second, 0u);
            break;
        case KIV_CALL_DEL_OBJ:
            EXPECT_EQ(r.first, 4u);
            EXPECT_EQ(r.second, 3u);
            break;
        }
    }
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_GT(seen[kind], 0) << "no call of kind " << kind;
    kivhelper_reset();
}
