// SPDX-License-Identifier: MIT
// Every framework call and every query of five representative operations failing in turn, through
// the entry point: no list is left behind but the daemon's, and the failure leaves exactly its own
// line, the lines of the routines it passes on through and the result the operation must then have.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/sl_data.h"
#include "support/client_run.h"
#include "support/write_backs.h"
#include "utils/clean_ups.h"
#include "unit/fault_sweep.h"

using namespace testsupport;
using namespace faultsweep;

namespace {

const char *const kFaultNames[kFaultKinds] = {"help_calloc", "help_addObjList",   "help_addParamList",
                                              "getObjList",  "help_mergeObjList", "help_delObj"};

const Operation kOperations[] = {
    {"Init",
     SL_OP_INIT,
     0,
     nullptr,
     {},
     "",
     {"sl_dyndns_respawn_daemon"},
     {writeBackOf(kC1, "Status", "Connecting"), writeBackOf(kC1H2, "Status", "Disabled"),
      writeBackOf(kC2, "Status", "Connecting"), writeBackOf(kC2, "X_QUORVA_COM_Pid", "")},
     2},
    // Deletes the server client 1 names, sets client 1's interface path and client 2's server Name.
    {"Modify",
     SL_OP_MODIFY,
     0,
     [](ObjListBuilder &r) {
         r.object(kS1, 20, OBJ_FLAG_DELETE)
             .object(kC1, 5)
             .param("Interface", 11, "Device.IP.Interface.2.")
             .object(kC2, 5)
             .param("X_QUORVA_COM_Server", 100, "noip-srv");
     },
     {},
     "",
     {"sl_dyndns_respawn_daemon", "utils_validateRequest"},
     writeBacksOf(kC1, cleanups::kServerGone) +
         std::vector<std::string>{writeBackOf(kC1, "X_QUORVA_COM_Interface", "eth2"), writeBackOf(kC2, "Server", kS2),
                                  writeBackOf(kC2, "Status", "Connecting"), writeBackOf(kC2, "X_QUORVA_COM_Pid", "")},
     1},
    {"WanUp",
     SL_OP_NOTIFY,
     NOTIFY_WAN_UP,
     nullptr,
     {{"conn_ifname", "eth1"}, {"ipaddr", "10.0.0.9"}},
     "",
     {"sl_dyndns_respawn_daemon"},
     {writeBackOf(kC1, "X_QUORVA_COM_IpAddr", "10.0.0.9"), writeBackOf(kC2, "X_QUORVA_COM_IpAddr", "10.0.0.9"),
      writeBackOf(kC2, "Status", "Connecting"), writeBackOf(kC2, "X_QUORVA_COM_Pid", "")},
     2},
    {"WanDeletion",
     SL_OP_NOTIFY,
     NOTIFY_WAN_DEL,
     nullptr,
     {{"conn_ifname", "eth1"}},
     "sl_dyndns_notify: Updating Interface on WAN deletion failed\n",
     {"utils_updateInterfaceOnWANDelete"},
     {writeBackOf(kC1, "Interface", ""), writeBackOf(kC2, "X_QUORVA_COM_Interface", ""),
      writeBackOf(kC2, "Status", "Error_Misconfigured")},
     0},
    {"StatusReport",
     SL_OP_NOTIFY,
     NOTIFY_STATUS_UPDATE,
     nullptr,
     {{"obj_name", kC1H1}, {"Status", "Updated"}, {"LastError", "NOERROR"}, {"Pid", "4242"}},
     "sl_dyndns_notify: Updating Status of ez-ipupdate\n",
     {"utils_updateStatus"},
     {writeBackOf(kC1, "Status", "Updated"), writeBackOf(kC1, "LastError", "NOERROR"),
      writeBackOf(kC1, "X_QUORVA_COM_Pid", "4242")},
     0},
};

bool startsWith(const std::string &text, const std::string &head)
{
    return text.compare(0, head.size(), head) == 0;
}

// What the routine whose call failed must log, and the code it passes on.
struct Failure {
    bool ignored = false; // the caller deliberately does not look at this failure
    std::string line;     // "function: text"
    int code = 0;
};

// A library routine's own line when a framework call it made failed, and the code it then returns.
struct OwnLine {
    Fault kind;
    const char *function;
    const char *text; // the line begins with it
    int code;
};

const OwnLine kOwnLines[] = {
    {kCalloc, "sl_dyndns_respawn_daemon", "Memory allocation failure during Object creation.\n", -1},
    {kCalloc, "utils_validateRequest", "Creating Object List failed\n", -12},
    {kCalloc, "utils_updateInterfaceOnWANDelete", "Creating Object List failed\n", -12},
    {kCalloc, "utils_updateParamValueinDB", "Creating object failed\n", 12},
    {kAddObj, "utils_updateParamValueinDB", "Error[-1] : Updating objlist failed [", -1},
    {kAddParam, "utils_updateParamValueinDB", "Error[-12] : Updating Param failed\n", -12},
};

// The line the caller of a failed query logs, by the query it made.
Failure queryFailure(const QueryRecord &q, int code)
{
    std::string c = "Error[" + std::to_string(code) + "]:";
    if (q.option == GET_OPT_SUBTREE)
        return {false, "sl_dyndns_respawn_daemon: Servd Get Value [" + q.path + "] Failed.", -1};
    if (q.path == "Device.DynamicDNS.Client." && q.name == "Server")
        return {true, "", 0}; // the deletion clean-up scans whatever the answer holds
    if (q.path == "Device.DynamicDNS.Client.")
        return {false,
                "utils_updateInterfaceOnWANDelete: " + c + "Retrieving value of [" + q.path + "." + q.name +
                    "] from DB failed\n",
                code};
    std::string what = q.value == GET_BY_PATH_MARK ? q.path + "." + q.name : q.path + "." + q.value;
    return {false, "utils_validateRequest: " + c + "Retrieving value of [" + what + "] from DB failed.\n", code};
}

std::string joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += "  " + line + (line.empty() || line.back() != '\n' ? "\n" : "");
    return text;
}

std::string joinedNames(const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "" : " or ") + name;
    return text;
}

// The failing call's site: a query, the daemon answering a query, or a routine of the library,
// which then names the failure with one of its own lines.
bool failureOf(Fault fault, long k, const Outcome &seen, Failure &failure)
{
    if (fault == kMerge || fault == kDelObj) {
        failure.ignored = true;
        return true;
    }
    if (fault == kQuery) {
        failure = queryFailure(seen.queries.at(static_cast<size_t>(k - 1)), kQueryCode);
        return true;
    }
    for (size_t i = 0; i < seen.spans.size(); ++i) {
        if (seen.spans[i].before[fault] < k && k <= seen.spans[i].after[fault]) {
            failure = queryFailure(seen.queries.at(i), servd::kFaultResources);
            return true;
        }
    }
    std::vector<const OwnLine *> rows;
    for (const std::string &line : seen.lines)
        for (const OwnLine &row : kOwnLines)
            if (startsWith(line, std::string(row.function) + ": " + row.text))
                rows.push_back(&row), failure.line = line;
    if (rows.size() != 1) {
        ADD_FAILURE() << rows.size() << " lines of a routine whose framework call failed, want 1:\n"
                      << joined(seen.lines);
        return false;
    }
    EXPECT_EQ(kFaultNames[rows[0]->kind], std::string(kFaultNames[fault])) << failure.line;
    failure.code = rows[0]->code;
    return true;
}

void expectReported(const Operation &op, Fault fault, long k, const Outcome &clean, const Outcome &seen)
{
    EXPECT_GE(seen.calls[fault], k) << "the fault was not reached";
    EXPECT_EQ(seen.leaked, 0) << "blocks left unfreed";
    Failure failure;
    if (!failureOf(fault, k, seen, failure))
        return;

    std::vector<std::string> want;
    if (fault == kCalloc)
        want.push_back("HELP_CREATE_OBJ:  malloc failed\n");
    if (!failure.ignored) {
        want.push_back(failure.line);
        std::string code = "Error[" + std::to_string(failure.code) + "]:";
        std::string via = failure.line.substr(0, failure.line.find(':'));
        if (via == "utils_updateParamValueinDB") {
            // The routine that made the write names the object and parameter, with the same code.
            std::string caller = want.size() < seen.lines.size() ? seen.lines[want.size()] : "";
            size_t colon = caller.find(": ");
            std::string writer = caller.substr(0, colon);
            if (colon == std::string::npos ||
                std::find(op.writers.begin(), op.writers.end(), writer) == op.writers.end() ||
                !startsWith(caller.substr(colon + 2), code))
                caller = "<a line of " + joinedNames(op.writers) + " beginning " + code + ">";
            else
                via = writer;
            want.push_back(caller);
        }
        if (op.ops & SL_OP_MODIFY) {
            if (via == "utils_validateRequest") {
                want.push_back("sl_dyndns_respawn_daemon: " + code + "Validation Failed.\n");
                EXPECT_EQ(seen.stops, 0) << "stopped although the modify was refused";
            }
            want.push_back("sl_dyndns_handler: Operation is not successfull, requesting rollback\n");
        } else if (*op.ownLine) {
            want.push_back(op.ownLine);
        }
    }
    EXPECT_EQ(joined(seen.lines), joined(want));

    if (!failure.ignored) {
        // The failure ends the operation: no write is tried after it, but for the restart of what a
        // notification's stop ended, which starts as init does.
        const bool restarts = (op.ops & SL_OP_NOTIFY) && seen.stops > 0;
        auto at = std::find(seen.log.begin(), seen.log.end(), failure.line);
        EXPECT_EQ(std::count_if(at, seen.log.end(),
                                [restarts](const std::string &line) {
                                    return startsWith(line, "utils_updateParamValueinDB: Add object to DB") &&
                                           !(restarts &&
                                             line.find("] Name : [Status] Value : [Connecting]") != std::string::npos);
                                }),
                  0)
            << "written after " << failure.line;
    }
    bool passedOn = (op.ops & SL_OP_MODIFY) && !failure.ignored;
    EXPECT_EQ(seen.result, passedOn ? failure.code : clean.result);
    if (passedOn) {
        // No error was recorded: the request's list goes and nothing is handed over.
        EXPECT_TRUE(seen.listGone);
        EXPECT_TRUE(seen.reportedNone);
    }
    if (fault == kDelObj) {
        EXPECT_EQ(seen.writes, clean.writes);
        EXPECT_EQ(seen.spawns, clean.spawns);
    }
}

class FaultSweep : public ::testing::TestWithParam<Operation> {};
class FaultSweepAfterAFailedStart : public ::testing::TestWithParam<Operation> {};

std::vector<Operation> operationsThatStart()
{
    std::vector<Operation> starting;
    for (const Operation &op : kOperations)
        if (op.cleanSpawns > 0)
            starting.push_back(op);
    return starting;
}

std::string operationName(const ::testing::TestParamInfo<Operation> &info)
{
    return info.param.name;
}

} // namespace

TEST_P(FaultSweep, CleanRunReachesEveryStep)
{
    ClientRun files; // phddns starts write the development library's file
    const Operation &op = GetParam();
    Outcome clean = runOnce(op);
    EXPECT_EQ(clean.result, 0);
    EXPECT_EQ(joined(clean.lines), "");
    EXPECT_EQ(clean.leaked, 0);
    EXPECT_EQ(clean.spawns.size(), op.cleanSpawns);
    // Every list a query filled is freed, and a modify merges once; both reach the interposed calls.
    EXPECT_EQ(clean.calls[kDelObj], clean.calls[kQuery]);
    EXPECT_EQ(clean.calls[kMerge], (op.ops & SL_OP_MODIFY) ? 1 : 0);
    for (const std::string &write : op.cleanWrites)
        EXPECT_NE(std::find(clean.writes.begin(), clean.writes.end(), write), clean.writes.end())
            << write << " missing from\n"
            << joined(clean.writes);
}

TEST_P(FaultSweep, EveryFailingCallIsReportedAndLeavesNoList)
{
    ClientRun files;
    const Operation &op = GetParam();
    Outcome clean = runOnce(op);
    ASSERT_EQ(clean.result, 0);
    ASSERT_EQ(joined(clean.lines), "");
    for (int kind = 0; kind < kFaultKinds; ++kind) {
        Fault fault = static_cast<Fault>(kind);
        for (long k = 1; k <= clean.calls[fault]; ++k) {
            SCOPED_TRACE(std::string(kFaultNames[fault]) + " call " + std::to_string(k) + " of " +
                         std::to_string(clean.calls[fault]));
            expectReported(op, fault, k, clean, runOnce(op, fault, k));
        }
    }
}

// A failure after a failure: the first start fails, which ends nothing but writes the Status
// "Error" of its hostname and client, and then each later call of that run fails in turn.
TEST_P(FaultSweepAfterAFailedStart, EveryLaterCallFailingIsReportedToo)
{
    ClientRun files;
    const Operation &op = GetParam();
    Outcome failedStart = runOnce(op, kCalloc, 0, 1);
    ASSERT_EQ(failedStart.result, 0); // a start that fails refuses nothing
    ASSERT_EQ(joined(failedStart.lines), "");
    ASSERT_EQ(failedStart.spawns.size(), op.cleanSpawns);
    long later = 0;
    for (int kind = 0; kind < kFaultKinds; ++kind) {
        Fault fault = static_cast<Fault>(kind);
        for (long k = failedStart.callsBeforeFailedStart[fault] + 1; k <= failedStart.calls[fault]; ++k, ++later) {
            SCOPED_TRACE(std::string("start 1, then ") + kFaultNames[fault] + " call " + std::to_string(k) + " of " +
                         std::to_string(failedStart.calls[fault]));
            expectReported(op, fault, k, failedStart, runOnce(op, fault, k, 1));
        }
    }
    EXPECT_GT(later, 0) << "no call came after the failed start";
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultSweep, ::testing::ValuesIn(kOperations), operationName);
INSTANTIATE_TEST_SUITE_P(Operations, FaultSweepAfterAFailedStart, ::testing::ValuesIn(operationsThatStart()),
                         operationName);
