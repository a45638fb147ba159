// SPDX-License-Identifier: MIT
// A deleted WAN connection clears the interface of the clients on it, through the daemon double.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "framework/list_walk.h"
#include "kivhelper_testing.h"
#include "sl/sl_dyndns.h"
#include "support/daemon_double.h"
#include "support/lists.h"
#include "support/log_capture.h"
#include "support/write_backs.h"
#include "unit/utils_request_scope.h"
#include "utils/clean_ups.h"
#include "utils/list_owner.h"
#include "utils/utils.h"
#include "support/model_paths.h"

using namespace testsupport;

namespace {

// What the deletion leaves a client on the interface.
std::vector<std::string> cleared(const std::string &path)
{
    return writeBacksOf(path, cleanups::kInterfaceGone);
}

} // namespace

// What a clean-up leaves a Client, written out: the tests below compare with these tables.
TEST(CleanUps, AGoneServerOrInterfaceLeavesTheClientMisconfigured)
{
    EXPECT_EQ(
        writeBacksOf(kC1, cleanups::kServerGone),
        (std::vector<std::string>{writeBack(kC1, "X_QUORVA_COM_Server", "", 100), writeBack(kC1, "Server", "", 10),
                                  writeBack(kC1, "Status", "Error_Misconfigured", 7)}));
    EXPECT_EQ(writeBacksOf(kC1, cleanups::kInterfaceGone),
              (std::vector<std::string>{writeBack(kC1, "X_QUORVA_COM_Interface", "", 101),
                                        writeBack(kC1, "Interface", "", 11),
                                        writeBack(kC1, "Status", "Error_Misconfigured", 7)}));
}

namespace {

class WanDelete : public ::testing::Test {
protected:
    void SetUp() override
    {
        liveBefore_ = kivhelper_liveBlocks();
        pxSlToCall = daemon_.callbacks();
        setClient(kC1, "eth1");
        setClient(kC2, "ETH1"); // differs in case only
        setClient(kC3, "eth1");
        daemon_.model().set("Device.DynamicDNS.Client.4.", "Enable", "true"); // no interface name at all
    }
    void TearDown() override
    {
        pxSlToCall = nullptr;
        // By now the locals of the test body, notification and scope included, are gone, so any
        // block above the starting count was leaked.
        EXPECT_EQ(kivhelper_liveBlocks(), liveBefore_) << "a list was not freed";
    }

    void setClient(const std::string &path, const std::string &ifName)
    {
        daemon_.model().set(path, "Interface", "Device.IP.Interface.2");
        daemon_.model().set(path, "X_QUORVA_COM_Interface", ifName);
        daemon_.model().set(path, "Status", "Connecting");
    }

    struct Outcome {
        int result;
        std::vector<std::string> writes;
    };
    // The routine is given the notification alone, yet its writes turn up in the scope's request,
    // so the scope has to exist before the call. The write-backs are turned into strings before
    // the scope ends and its list goes away.
    Outcome deleteWan(NotifyList &notify)
    {
        RequestScope scope(SL_OP_NOTIFY);
        int result = utils_updateInterfaceOnWANDelete(notify.get());
        return Outcome{result, writeBacks(scope.request.objList)};
    }

    DaemonDouble daemon_;
    long liveBefore_ = 0;
};

} // namespace

TEST_F(WanDelete, ClearsEveryClientOnTheInterfaceInListOrder)
{
    LogCapture log(7, 1);
    NotifyList notify;
    notify.add("ipaddr", "10.0.0.1").add("conn_ifname", "eth1").add("conn_ifname", "ETH1");
    Outcome outcome = deleteWan(notify);
    EXPECT_EQ(outcome.result, 0);
    // The first conn_ifname counts; Client.2 differs in case and Client.4 has no name.
    EXPECT_EQ(outcome.writes, cleared(kC1) + cleared(kC3));
    EXPECT_EQ(log.syslogCount("{utils_updateInterfaceOnWANDelete, "), 1u);
    EXPECT_EQ(log.syslogCount("}:WAN delete notification received for [eth1]\n"), 1u);

    ASSERT_EQ(daemon_.queries().size(), 1u);
    const QueryRecord &q = daemon_.queries()[0];
    EXPECT_EQ(q.path, "Device.DynamicDNS.Client.");
    EXPECT_EQ(q.option, 0x100u);
    EXPECT_EQ(q.name, "X_QUORVA_COM_Interface");
    EXPECT_EQ(q.value, "__st__");
    EXPECT_TRUE(q.blockZeroed);
}

// Names are compared whole and with case: "eth" is a prefix of "eth1" and "eth10" extends it, and
// neither matches.
TEST_F(WanDelete, LeavesClientsOfOtherInterfacesAlone)
{
    struct Case {
        const char *ifName;
        std::vector<std::string> writes;
    } cases[] = {
        {"eth2", {}},
        {"ETH1", cleared(kC2)},
        {"eth", {}},
        {"eth10", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ifName);
        NotifyList notify;
        notify.add("conn_ifname", c.ifName);
        Outcome outcome = deleteWan(notify);
        EXPECT_EQ(outcome.result, 0) << c.ifName;
        EXPECT_EQ(outcome.writes, c.writes) << c.ifName;
    }
}

// "Conn_ifname" differs in case and does not count as the interface name. An empty conn_ifname is
// treated like a missing one, and in both rounds the routine returns 0 before it asks the daemon.
TEST_F(WanDelete, NotificationWithoutInterfaceNameDoesNothing)
{
    // Otherwise the empty name would match Client.4, which carries no interface name.
    daemon_.model().set("Device.DynamicDNS.Client.4.", "X_QUORVA_COM_Interface", "");
    for (bool withEmptyName : {false, true}) {
        NotifyList notify;
        notify.add("ipaddr", "10.0.0.1").add("Conn_ifname", "eth1");
        if (withEmptyName)
            notify.add("conn_ifname", "");
        Outcome outcome = deleteWan(notify);
        EXPECT_EQ(outcome.result, 0);
        EXPECT_TRUE(outcome.writes.empty());
    }
    EXPECT_TRUE(daemon_.queries().empty());
}

// The field is filled with 'w' to its last byte, so reading it as a terminated string would run on
// past it. Cut to 1023 characters it equals the name stored for Client.2.
TEST_F(WanDelete, LongInterfaceNameIsComparedCutTo1023Characters)
{
    const std::string longName(2000, 'w');
    daemon_.model().set(kC2, "X_QUORVA_COM_Interface", longName.substr(0, 1023));
    NotifyList notify;
    notify.add("conn_ifname", longName);
    for (ParamList &param : framework::params(notify.get()))
        memset(param.paramValue, 'w', sizeof param.paramValue); // a full field, no terminator
    Outcome outcome = deleteWan(notify);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.writes, cleared(kC2));
}

TEST_F(WanDelete, FailedFetchIsPassedUpWithNothingWritten)
{
    LogCapture log(7, 1);
    daemon_.failQuery(1, -77);
    NotifyList notify;
    notify.add("conn_ifname", "eth1");
    Outcome outcome = deleteWan(notify);
    EXPECT_EQ(outcome.result, -77);
    EXPECT_TRUE(outcome.writes.empty());
    // The two dots are expected: the path already ends in one, and the message puts another before
    // the parameter name.
    EXPECT_EQ(log.syslogCount("}:Error[-77]:Retrieving value of [Device.DynamicDNS.Client..X_QUORVA_COM_Interface] "
                              "from DB failed\n"),
              1u);
}

TEST_F(WanDelete, ClientListThatCannotBeCreatedGivesMinus12)
{
    LogCapture log(7, 1);
    NotifyList notify;
    notify.add("conn_ifname", "eth1");
    // Armed after the notification is built, so the first allocation to fail is the routine's
    // client list. No query follows, as there is no list to receive the answer.
    kivhelper_failAt(KIV_CALL_CALLOC, 1);
    Outcome outcome = deleteWan(notify);
    kivhelper_reset();
    EXPECT_EQ(outcome.result, -12);
    EXPECT_TRUE(outcome.writes.empty());
    EXPECT_TRUE(daemon_.queries().empty());
    EXPECT_EQ(log.syslogCount("{HELP_CREATE_OBJ, "), 1u);
    EXPECT_EQ(log.syslogCount("{utils_updateInterfaceOnWANDelete, "), 2u);
    EXPECT_EQ(log.syslogCount("}:Creating Object List failed\n"), 1u);
}

TEST_F(WanDelete, FailedWriteEndsTheRoutineAndKeepsEarlierWrites)
{
    // Parameters the fetch itself adds come before the write-backs' own.
    long fetchParams;
    {
        utils::ListOwner probe(newListHead());
        char block[GET_BLOCK_LEN] = {};
        kivhelper_reset();
        daemon_.callbacks()->getObjList(probe.get(), block, "Device.DynamicDNS.Client.", GET_OPT_BY_PARAM,
                                        "X_QUORVA_COM_Interface", "__st__", nullptr);
        fetchParams = kivhelper_calls(KIV_CALL_ADD_PARAM);
    }
    // Each write of the second client failing in turn: Client.1's are all made, Client.3's up to the
    // one that fails (the object alone when it is the first).
    const std::vector<std::string> firstClient = cleared(kC1), secondClient = cleared(kC3);
    const std::string failures[] = {
        std::string("}:Error[-12]:Updating Status of Object[") + kC3 + "].X_QUORVA_COM_Interface\n",
        std::string("}:Error[-12]:Updating Status of Object[") + kC3 + "].Interface\n",
        std::string("}:Error[-12]:Updating Status of Object[") + kC3 + "].Status\n",
    };
    ASSERT_EQ(secondClient.size(), sizeof failures / sizeof failures[0]);
    for (size_t i = 0; i < secondClient.size(); ++i) {
        const std::string &line = failures[i];
        SCOPED_TRACE(line);
        LogCapture log(7, 1);
        NotifyList notify;
        notify.add("conn_ifname", "eth1");
        kivhelper_failAt(KIV_CALL_ADD_PARAM, fetchParams + static_cast<long>(firstClient.size() + i + 1));
        Outcome outcome = deleteWan(notify);
        kivhelper_reset();
        EXPECT_EQ(outcome.result, -12);
        EXPECT_EQ(outcome.writes,
                  firstClient + (i == 0 ? std::vector<std::string>{kC3}
                                        : std::vector<std::string>(secondClient.begin(), secondClient.begin() + i)));
        EXPECT_EQ(log.syslogCount(line), 1u);
    }
}
