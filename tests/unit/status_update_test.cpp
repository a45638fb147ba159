// SPDX-License-Identifier: MIT
// Status reports of a running client turned into write-backs of its object.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/list_walk.h"
#include "kivhelper_testing.h"
#include "support/lists.h"
#include "support/log_capture.h"
#include "support/write_backs.h"
#include "unit/utils_request_scope.h"
#include "utils/model_ids.h"
#include "utils/utils.h"

using namespace testsupport;

namespace {

using Report = std::vector<std::pair<std::string, std::string>>;

const std::string kClient = "Device.DynamicDNS.Client.2.";
// A path below kClient. Cases that report on it and expect writes to kClient show that the
// hostname part was cut off.
const std::string kHost = "Device.DynamicDNS.Client.2.Hostname.1.";

// Holds copies as strings, so a test can still compare the writes after report() has freed the
// request they came from.
struct Outcome {
    int result;
    std::vector<std::string> writes;
};

// Runs one report in a scope of its own whose object list starts out null, so the writes returned
// are only those this call added.
Outcome report(const Report &entries)
{
    RequestScope scope(SL_OP_NOTIFY);
    NotifyList notify;
    // The order of entries is kept because the result can depend on it: of two Status entries the
    // later one counts.
    for (const auto &entry : entries)
        notify.add(entry.first, entry.second);
    int result = utils_updateStatus(notify.get());
    // The write-backs have to be read here, as the scope's destructor frees the request's list on
    // return.
    return Outcome{result, writeBacks(scope.request.objList)};
}

} // namespace

// Status and LastError move the target from a hostname to its client, but Pid does not. With
// Status "Updated" and Pid "12" on kHost both writes go to kClient, while Pid "12" alone stays on
// kHost.
TEST(StatusUpdate, ReportsBecomeWriteBacksOfTheClient)
{
    struct Case {
        const char *what;
        Report entries;
        std::vector<std::string> writes;
    } cases[] = {
        {"object name only", {{"obj_name", kClient}}, {}},
        {"no object name", {{"Status", "Up"}, {"LastError", "x"}, {"Pid", "7"}}, {}},
        {"empty object name", {{"obj_name", ""}, {"Status", "Up"}}, {}},
        {"client path kept as it is",
         {{"obj_name", kClient}, {"Status", "Updated"}},
         {writeBackOf(kClient, "Status", "Updated")}},
        {"all three, in the order Status, LastError, Pid",
         {{"Pid", "4711"}, {"LastError", "badauth"}, {"obj_name", kClient}, {"Status", "Error"}},
         {writeBackOf(kClient, "Status", "Error"), writeBackOf(kClient, "LastError", "badauth"),
          writeBackOf(kClient, "X_QUORVA_COM_Pid", "4711")}},
        {"hostname report goes to its client",
         {{"obj_name", kHost}, {"Status", "Updated"}, {"Pid", "12"}},
         {writeBackOf(kClient, "Status", "Updated"), writeBackOf(kClient, "X_QUORVA_COM_Pid", "12")}},
        {"a status of one character cuts as well",
         {{"obj_name", kHost}, {"Status", "U"}},
         {writeBackOf(kClient, "Status", "U")}},
        {"last error alone cuts as well",
         {{"obj_name", kHost}, {"LastError", "nohost"}},
         {writeBackOf(kClient, "LastError", "nohost")}},
        {"pid alone is written to the uncut path",
         {{"obj_name", kHost}, {"Pid", "12"}},
         {writeBack(kHost, "X_QUORVA_COM_Pid", "12", model::kClientXPidId)}},
        {"names in another case are ignored",
         {{"obj_name", kClient}, {"status", "Up"}, {"PID", "1"}, {"lasterror", "e"}, {"Obj_name", "X."}},
         {}},
        {"the last of repeated names wins",
         {{"obj_name", "Device.DynamicDNS.Client.1."},
          {"Status", "Connecting"},
          {"obj_name", kClient},
          {"Status", "Updated"}},
         {writeBackOf(kClient, "Status", "Updated")}},
        {"other names are ignored",
         {{"obj_name", kClient}, {"ipaddr", "1.2.3.4"}, {"Status", "Up"}},
         {writeBackOf(kClient, "Status", "Up")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Outcome outcome = report(c.entries);
        // A report that leads to no write, such as one without an object name, still counts as
        // success.
        EXPECT_EQ(outcome.result, 0) << c.what;
        // Compares order as well as content, so Pid reported first must still be written last.
        EXPECT_EQ(outcome.writes, c.writes) << c.what;
    }
}

TEST(StatusUpdate, LongValuesAreCutTo1023Characters)
{
    // The daemon may fill the whole value field, without a terminator.
    RequestScope scope(SL_OP_NOTIFY);
    NotifyList notify;
    notify.add("obj_name", kClient).add("Status", "").add("LastError", std::string(2000, 'e'));
    // Status was added empty just to have an entry. Its field is overwritten in place up to the
    // last byte, so a reader that looks for a terminator would run past the field.
    for (ParamList &param : framework::params(notify.get()))
        if (std::string(param.paramName) == "Status")
            memset(param.paramValue, 's', sizeof param.paramValue);
    EXPECT_EQ(utils_updateStatus(notify.get()), 0);
    EXPECT_EQ(writeBacks(scope.request.objList),
              (std::vector<std::string>{writeBackOf(kClient, "Status", std::string(1023, 's')),
                                        writeBackOf(kClient, "LastError", std::string(1023, 'e'))}));
}

TEST(StatusUpdate, LogsThePidAndTheObject)
{
    LogCapture log(7, 1);
    report({{"obj_name", kHost}, {"Pid", "4711"}});
    // The two checks below account for both lines, so any further message from the function would
    // raise this count.
    EXPECT_EQ(log.syslogCount("{utils_updateStatus, "), 2u);
    EXPECT_EQ(log.syslogCount("}:PID Received [4711]\n"), 1u);
    EXPECT_EQ(log.syslogCount("}:notification received for updating status [" + kHost + "]\n"), 1u);
}

// Each write adds one parameter, in the order Status, LastError, Pid. Failing the second addition
// therefore loses LastError and Pid but keeps Status.
TEST(StatusUpdate, FailedWriteEndsTheReportAndKeepsEarlierWrites)
{
    const Report full = {{"obj_name", kHost}, {"Status", "Error"}, {"LastError", "badauth"}, {"Pid", "9"}};
    struct Case {
        KivCall call;
        long nth;
        // The sign differs by cause: 12 when the list cannot be created, -12 when a parameter
        // cannot be added.
        int result;
        // The message names the client path, already cut, and says Error and Pid where the
        // parameters are LastError and X_QUORVA_COM_Pid.
        std::string line;
        std::vector<std::string> writes;
    } cases[] = {
        // The request's list cannot be created: the Status write fails, nothing follows.
        {KIV_CALL_CALLOC, 1, 12, "}:Error[12]:Updating Status of Object[" + kClient + "].Status\n", {}},
        {KIV_CALL_ADD_PARAM,
         2,
         -12,
         "}:Error[-12]:Updating Status of Object[" + kClient + "].Error\n",
         {writeBackOf(kClient, "Status", "Error")}},
        {KIV_CALL_ADD_PARAM,
         3,
         -12,
         "}:Error[-12]:Updating Status of Object[" + kClient + "].Pid\n",
         {writeBackOf(kClient, "Status", "Error"), writeBackOf(kClient, "LastError", "badauth")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        LogCapture log(7, 1);
        long liveBefore = kivhelper_liveBlocks();
        {
            // Armed before report() builds its notify list, so nth is right only as long as
            // filling that list makes no counted call of the same kind.
            kivhelper_failAt(c.call, c.nth);
            Outcome outcome = report(full);
            // Disarms the fault before anything else runs, so one that was not reached cannot hit
            // the next case.
            kivhelper_reset();
            EXPECT_EQ(outcome.result, c.result) << c.line;
            EXPECT_EQ(outcome.writes, c.writes) << c.line;
        }
        EXPECT_EQ(log.syslogCount(c.line), 1u) << c.line;
        // By now report() has released its request and notify list, so a higher count means the
        // failed write left a block behind.
        EXPECT_EQ(kivhelper_liveBlocks(), liveBefore);
    }
}
