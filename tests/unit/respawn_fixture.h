// SPDX-License-Identifier: MIT
// The respawn cycle against the daemon double, with recorded stops and starts (nothing runs).
#ifndef VOZIRORUZ_TESTS_RESPAWN_FIXTURE_H
#define VOZIRORUZ_TESTS_RESPAWN_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kivhelper_testing.h"
#include "sl/respawn.h"
#include "sl/sl_dyndns.h"
#include "support/daemon_double.h"
#include "support/lists.h"
#include "support/model_paths.h"
#include "support/log_capture.h"
#include "support/scapi_recorder.h"
#include "support/write_backs.h"
#include "unit/utils_request_scope.h"

namespace testsupport {

const std::string kHome = "home.example.org";
// The start startOver()'s model makes, as describeStart() shows it.
const std::string kStartC1H1 = "dyndns host=home.example.org obj=Device.DynamicDNS.Client.1.Hostname.1. "
                               "user=alice:pw if=eth1 1/30/120";

// Splits a command line the way the shell does for the forms the library writes: blanks between
// words, '...' taken literally, a backslash quoting the next character.
std::vector<std::string> shellWords(const std::string &line);

// A recorded start in short: "<service or program> host=<--host> obj=<--obj_name> ...".
std::string describeStart(const std::string &line);

// "stop <name>" for every program of the library's table, in the table's stop order: what every stop
// of the library makes, as events() and timeline() show it.
std::vector<std::string> stopsOfTheTable();
// The lines of a stop followed by those given.
std::vector<std::string> afterStops(std::vector<std::string> lines);

class RespawnTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    servd::ModelStore &model() { return daemon.model(); }
    // One enabled client on eth1 naming server "dyn" (dyndns), with one enabled hostname.
    void addClient(const std::string &path, const std::string &ifName = "eth1", const std::string &server = "dyn");
    void addHostname(const std::string &path, const std::string &name, const std::string &enable = "true");
    void addServer(const std::string &path, const std::string &name, const std::string &service = "dyndns",
                   const std::string &enable = "true");
    // A model of its own: Server.1 "dyn" (dyndns), Client.1 on eth1 naming it, and its hostname.
    void startOver();

    // One cycle with a fresh request; the request and what the cycle wrote into it stay until the
    // next run or the end of the test.
    int run(uint32_t ops, ObjListBuilder *request = nullptr, NotifyList *notify = nullptr);
    // The same through the entry point.
    void call(uint32_t ops, ObjListBuilder *request = nullptr, uint32_t notifyId = 0, NotifyList *notify = nullptr);

    SlData &request() { return scope_->request; }
    std::vector<std::string> writes() { return writeBacks(scope_->request.objList); }
    // "stop <name>" and "start <describeStart>" in the order they happened.
    std::vector<std::string> events() const;
    std::vector<std::string> starts() const;
    // What the recorded stops and starts leave running: "ez-ipupdate <obj>", "noip2 <user>" and
    // "phddns", each as often as it runs.
    std::multiset<std::string> running() const;
    // From the log: "write <path> <name>=<value>", "stop <name>" and "start <client path>", in order.
    std::vector<std::string> timeline() const;
    // Lines the cycle itself logged (its prefix) whose text after the prefix begins with text.
    size_t cycleLines(const std::string &text) const;
    // The error records the cycle left in gpxErrObj: "path name=message #code".
    std::vector<std::string> errorRecords() const { return writeBacks(gpxErrObj); }

    DaemonDouble daemon;
    ScapiRecorder recorder;
    std::unique_ptr<LogCapture> log;

private:
    std::unique_ptr<RequestScope> scope_;
    long liveBefore_ = 0;
};

} // namespace testsupport

#endif
