// SPDX-License-Identifier: MIT
// The fault sweep's harness: one call of the entry point on a fresh gateway model through the daemon
// double, with one chosen framework call or query failing, and what the call left behind.
#ifndef VOZIRORUZ_TESTS_FAULT_SWEEP_H
#define VOZIRORUZ_TESTS_FAULT_SWEEP_H

#include <stdint.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "kivhelper_testing.h"
#include "support/daemon_double.h"
#include "support/lists.h"
#include "support/model_paths.h"

namespace faultsweep {

// The first three are the stand-in's own fault points; merge and free are interposed by the harness.
enum Fault {
    kCalloc = KIV_CALL_CALLOC,
    kAddObj = KIV_CALL_ADD_OBJ,
    kAddParam = KIV_CALL_ADD_PARAM,
    kQuery,
    kMerge,
    kDelObj,
    kFaultKinds
};

constexpr int kQueryCode = -77; // what a failed query answers
constexpr int kStartCode = -5;  // what a failed start answers, with the child status 0

struct Operation {
    const char *name;
    uint32_t ops;
    uint32_t notifyId;
    std::function<void(testsupport::ObjListBuilder &)> request; // empty: the request comes without a list
    std::vector<std::pair<std::string, std::string>> notify;
    const char *ownLine;                  // the operation's line for a failure it does not pass on
    std::vector<std::string> writers;     // the routines that make the operation's writes
    std::vector<std::string> cleanWrites; // among the clean run's write-backs
    size_t cleanSpawns;
};

// Test names and messages show an operation by its name.
inline void PrintTo(const Operation &op, std::ostream *os)
{
    *os << op.name;
}

// Counts of help_calloc, help_addObjList and help_addParamList around one getObjList call.
struct QuerySpan {
    long before[3];
    long after[3];
};

struct Outcome {
    int result = 0;
    long calls[kFaultKinds] = {};
    std::vector<std::string> log;    // every line as "function: text"
    std::vector<std::string> lines;  // the CRITICAL and ERROR ones
    std::vector<std::string> writes; // the request's list after the call
    std::vector<std::string> spawns;
    int stops = 0;
    std::vector<testsupport::QueryRecord> queries;
    std::vector<QuerySpan> spans; // one per query
    bool listGone = false;        // the request's list is null after the call
    bool reportedNone = false;    // reportErrObj was not called
    long leaked = 0;              // blocks left once the request's list and the handed-over ones are freed
    long callsBeforeFailedStart[kFaultKinds] = {}; // the calls made when the failing start came
};

// Two clients on eth1, each with an enabled and a disabled hostname; a dyndns (Server.1), a noip
// (Server.2) and a phddns server (Server.3). Client 1 names the first, client 2 the third and holds
// the Pid of an earlier report.
void buildGateway(servd::ModelStore &model);

// One call of the entry point, with call k of that kind failing (none for k 0), and the start
// failedStart failing first (none for 0).
Outcome runOnce(const Operation &op, Fault fault = kCalloc, long k = 0, int failedStart = 0);

} // namespace faultsweep

#endif
