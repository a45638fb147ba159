// SPDX-License-Identifier: MIT
// Requests that carry two operation bits: the entry point runs one operation, and what the other
// bit adds to the cycle must not undo what that operation means.
#include "unit/respawn_fixture.h"

using namespace testsupport;
using Lines = std::vector<std::string>;

namespace {

class CombinedOps : public RespawnTest {
protected:
    void SetUp() override
    {
        RespawnTest::SetUp();
        addServer(kS1, "dyn");
        addClient(kC1, "eth1");
        model().set(kC1, "X_QUORVA_COM_IpAddr", "10.0.0.1");
        addHostname(kC1H1, "a");
        addClient(kC2, "eth1");
        model().set(kC2, "X_QUORVA_COM_IpAddr", "10.0.0.1");
        addHostname(kC2H1, "b");
    }
};

} // namespace

TEST_F(CombinedOps, AModifyWithTheNotificationBitNeverStartsAClientItDeletes)
{
    // The modify stops every program, so the notification's restart after the walk runs too: it
    // must start again what the configuration keeps, and nothing of a client being deleted.
    struct Case {
        const char *what;
        std::vector<std::pair<std::string, std::string>> notified;
    } cases[] = {
        {"no notification data", {}},
        {"the clients' interface with a new address", {{"conn_ifname", "eth1"}, {"ipaddr", "10.0.0.9"}}},
        {"another interface", {{"conn_ifname", "wan9"}, {"ipaddr", "10.0.0.9"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        recorder.clear();
        NotifyList notify;
        for (const auto &entry : c.notified)
            notify.add(entry.first, entry.second);
        ObjListBuilder change;
        change.object(kC2, 5, OBJ_FLAG_DELETE);
        call(SL_OP_MODIFY | SL_OP_NOTIFY, &change, NOTIFY_WAN_UP, &notify);
        EXPECT_EQ(request().result, 0);
        EXPECT_EQ(running(), (std::multiset<std::string>{"ez-ipupdate " + std::string(kC1H1)}));
        for (const std::string &start : starts())
            EXPECT_EQ(start.find(kC2H1), std::string::npos) << start;
    }
}

TEST_F(CombinedOps, AnInitWithTheModifyBitFreesTheErrorsItsValidationRecorded)
{
    kivhelper_reset();
    daemon.recordFrameworkCalls(true);
    ObjListBuilder invalid;
    invalid.object(kC2, 5).param("Enable", 6, "maybe");
    call(SL_OP_INIT | SL_OP_MODIFY, &invalid);
    daemon.recordFrameworkCalls(false);
    EXPECT_EQ(request().result, 0);
    EXPECT_EQ(log->syslogCount("}:Error[-217]:Validation Failed.\n"), 1u);
    EXPECT_EQ(gpxErrObj, nullptr);

    // The cycle's own list and the error list the validation made are both freed, each whole, the
    // way every list of the framework is freed.
    long count = 0;
    const KivArgs *records = kivhelper_records(&count);
    ASSERT_LE(count, 4096);
    long frees = 0;
    for (long i = 0; i < count; ++i) {
        if (records[i].call != KIV_CALL_DEL_OBJ)
            continue;
        ++frees;
        EXPECT_EQ(records[i].first, 4u) << "free " << frees;
        EXPECT_EQ(records[i].second, 3u) << "free " << frees;
    }
    EXPECT_EQ(frees, 2);
    kivhelper_reset();
}
