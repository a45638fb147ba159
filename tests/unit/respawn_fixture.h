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

// A start for a client that addClient() made (alice, pw) through a server without intervals, as
// describeStart() shows it.
std::string startLine(const std::string &hostName, const std::string &hostObj, const std::string &ifName = "eth1",
                      const std::string &service = "dyndns");
// The start startOver()'s model makes.
const std::string kStartC1H1 = startLine(kHome, kC1H1);

// Splits a command line the way the shell does for the forms the library writes: blanks between
// words, '...' taken literally, a backslash quoting the next character.
std::vector<std::string> shellWords(const std::string &line);

// A recorded start in short: "<service or program> host=<--host> obj=<--obj_name> ...".
std::string describeStart(const std::string &line);

// What runs after a recorded start: "ez-ipupdate <--obj_name>", "noip2 <-u>" or the program's name.
std::string runningAfter(const std::string &line);

// "stop <name>" for every program of the library's table, in the table's stop order: what every stop
// of the library makes, as events() shows it.
std::vector<std::string> stopsOfTheTable();
// The events of a stop followed by those given.
std::vector<std::string> afterStops(std::vector<std::string> lines);
// One stop of the programs as timeline() shows it: each program of the table stopped, and then the
// line that says so.
std::vector<std::string> cycleStops();
// One dyndns or qdns start of a client's hostname as timeline() shows it: the client's Status
// becomes Connecting, then its ez-ipupdate starts for the hostname.
std::vector<std::string> startOf(const std::string &client, const std::string &hostname);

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
    // What was written, stopped and started, and what the log said of the stops and notifications,
    // in the order it happened: "write <path> <name>=<value>" from the log, "stop <name>" and
    // "start <runningAfter>" from the recorder, "log <text>" for a "Process killed: " or a
    // "Notification received." line (its text after the prefix, without the line end).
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
