// SPDX-License-Identifier: MIT
// Every allocation, every list entry and every query of a validation failing in turn: whatever the
// outcome, no list is left behind except the request's and the error list, which are the daemon's.
#include <functional>
#include <string>

#include "validate_fixture.h"

using namespace testsupport;

namespace {

// A request that reaches every step: server checks, a deleted server with two clients to clear,
// both resolution directions of both pairs, a hostname check; optionally a failing check at the end.
void buildRequest(ObjListBuilder &request, bool failAtEnd)
{
    request.object(kS2, 20)
        .param("Enable", 21, "1")
        .param("ServiceName", 24, "noip")
        .param("Protocol", 28, "HTTP")
        .object(kS1, 20, OBJ_FLAG_DELETE)
        .object(kC3, 5) // not one the deleted server's clean-up clears
        .param("Enable", 6, "1")
        .param("Interface", 11, "Device.IP.Interface.3.")
        .param("X_QUORVA_COM_Server", 100, "no-ip")
        .object("Device.DynamicDNS.Client.4.", 5)
        .param("X_QUORVA_COM_Interface", 101, "ppp0")
        .param("Server", 10, kS2)
        .object("Device.DynamicDNS.Client.4.Hostname.1.", 15)
        .param("Enable", 16, "1");
    if (failAtEnd)
        request.object("Device.DynamicDNS.Client.4.Hostname.2.", 15).param("Enable", 16, "bad");
}

struct Counts {
    long calls[3];
    size_t queries;
    int result;
};

class ValidateFaults : public ValidateTest, public ::testing::WithParamInterface<bool> {
protected:
    // One validation on fresh lists; fault is armed just before the call. Frees everything after.
    int runOnce(const std::function<void()> &arm, Counts *counts = nullptr)
    {
        RequestScope local(SL_OP_MODIFY, 9);
        ObjListBuilder request;
        buildRequest(request, GetParam());
        local.request.objList = request.release();
        ObjList *list = stored();
        size_t queriesBefore = queryCount();
        kivhelper_reset();
        arm();
        int result = utils_validateRequest(&local.request, list);
        if (counts) {
            for (int kind = 0; kind < 3; ++kind)
                counts->calls[kind] = kivhelper_calls(static_cast<KivCall>(kind));
            counts->queries = queryCount() - queriesBefore;
            counts->result = result;
        }
        kivhelper_reset();
        daemon.failQuery(0, 0);
        dropStored();
        return result;
    }
};

} // namespace

TEST_P(ValidateFaults, EveryAllocationFailingInTurnLeavesNoList)
{
    LogCapture quiet(0, 0);
    Counts clean{};
    long live = kivhelper_liveBlocks();
    runOnce([] {}, &clean);
    ASSERT_EQ(kivhelper_liveBlocks(), live);
    ASSERT_EQ(clean.result, GetParam() ? -217 : 0);
    ASSERT_EQ(clean.queries, 5u); // clean-up, interface by path, server by Name, interface by Name, server by path
    ASSERT_GT(clean.calls[KIV_CALL_CALLOC], 4);

    for (int kind = 0; kind < 3; ++kind) {
        for (long k = 1; k <= clean.calls[kind]; ++k) {
            SCOPED_TRACE("kind " + std::to_string(kind) + ", call " + std::to_string(k));
            Counts seen{};
            int result = runOnce([&] { kivhelper_failAt(static_cast<KivCall>(kind), k); }, &seen);
            EXPECT_GE(seen.calls[kind], k); // the fault was reached
            EXPECT_EQ(kivhelper_liveBlocks(), live);
            if (kind == KIV_CALL_CALLOC) {
                // Every list head but the error list's is a query list: -12. The error list failing
                // leaves the check's own code.
                bool errorList = GetParam() && k == clean.calls[kind];
                EXPECT_EQ(result, errorList ? -217 : -12);
            }
        }
    }
}

TEST_P(ValidateFaults, EveryQueryFailingInTurnPassesItsCodeOrIsIgnored)
{
    LogCapture quiet(0, 0);
    Counts clean{};
    long live = kivhelper_liveBlocks();
    runOnce([] {}, &clean);
    for (size_t k = 1; k <= clean.queries; ++k) {
        SCOPED_TRACE("query " + std::to_string(k));
        size_t first = queryCount();
        int result = runOnce([&] { daemon.failQuery(static_cast<int>(k), -77); });
        EXPECT_EQ(kivhelper_liveBlocks(), live);
        ASSERT_GE(queryCount() - first, k);
        // Only the clean-up's query is not looked at; the walk then ends as it would have.
        bool cleanUp = daemon.queries()[first + k - 1].path == "Device.DynamicDNS.Client.";
        EXPECT_EQ(result, cleanUp ? clean.result : -77);
    }
}

INSTANTIATE_TEST_SUITE_P(PassingAndRefused, ValidateFaults, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "RefusedAtTheEnd" : "Passing";
                         });
