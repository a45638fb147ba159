// SPDX-License-Identifier: MIT
// Every allocation, every list entry and every query of a validation failing in turn: whatever the
// outcome, no list is left behind except the request's and the error list, which are the daemon's.
#include <algorithm>
#include <functional>
#include <string>

#include "support/write_backs.h"

#include "validate_fixture.h"

using namespace testsupport;

namespace {

const char kC6[] = "Device.DynamicDNS.Client.6.";

// A request that reaches every step: server checks, a deleted server with two clients to clear, a
// renamed one with a client to carry, both resolution directions of both pairs through the
// database and of the server pair through the request, a hostname check; optionally a failing
// check at the end.
void buildRequest(ObjListBuilder &request, bool failAtEnd)
{
    request.object(kS2, 20)
        .param("Enable", 21, "1")
        .param("ServiceName", 24, "noip")
        .param("Protocol", 28, "HTTP")
        .object(kS3, 20)
        .param("Name", 22, "third-new")
        .object("Device.DynamicDNS.Server.4.", 20)
        .param("Name", 22, "fresh")
        .param("ServiceName", 24, "dyndns")
        .object("Device.DynamicDNS.Client.5.", 5)
        .param("Server", 10, "Device.DynamicDNS.Server.4.")
        .object("Device.DynamicDNS.Client.7.", 5)
        .param("X_QUORVA_COM_Server", 100, "fresh")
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
    std::vector<std::string> writes;
};

class ValidateFaults : public ValidateTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        ValidateTest::SetUp();
        daemon.model().set(kS3, "Name", "third");
        daemon.model().set(kC6, "Server", kS3);
    }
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
            counts->writes = writeBacks(local.request.objList);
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
    // The rename's and the deletion's clean-up, then interface by path, server by Name, interface by
    // Name, server by path; the request answers Client.5's and Client.7's server references itself.
    ASSERT_EQ(clean.queries, 6u);
    for (const std::string &step :
         {writeBackOf(kC6, "X_QUORVA_COM_Server", "third-new"),
          writeBackOf("Device.DynamicDNS.Client.5. flags=1", "X_QUORVA_COM_Server", "fresh"),
          writeBackOf("Device.DynamicDNS.Client.7. flags=1", "Server", "Device.DynamicDNS.Server.4.")})
        EXPECT_NE(std::find(clean.writes.begin(), clean.writes.end(), step), clean.writes.end()) << step;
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
        // Only the clean-ups' query (a deletion's, a rename's) is not looked at; the walk then ends as
        // it would have.
        bool cleanUp = daemon.queries()[first + k - 1].path == "Device.DynamicDNS.Client.";
        EXPECT_EQ(result, cleanUp ? clean.result : -77);
    }
}

INSTANTIATE_TEST_SUITE_P(PassingAndRefused, ValidateFaults, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "RefusedAtTheEnd" : "Passing";
                         });
