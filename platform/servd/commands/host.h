// SPDX-License-Identifier: MIT
// The daemon's side of servd-host: the library loaded once, the model in memory, and the commands
// that reach them, each answered with what it prints and its exit code. Every command that commits
// saves the model before its answer goes back.
#ifndef VOZIRORUZ_SERVD_HOST_H
#define VOZIRORUZ_SERVD_HOST_H

#include <stdint.h>

#include <set>
#include <string>
#include <vector>

#include "library/daemon.h"
#include "library/library.h"
#include "model/model_file.h"
#include "model/model_store.h"
#include "arguments.h"
#include "exit_status.h"
#include "protocol/protocol.h"
#include "requests.h"

namespace servd {

// Adds "servd-host: message" to the reply's errors.
void complain(Reply &reply, const std::string &message);

// Seconds of the monotonic clock, the time base of parked waits.
double monotonicNow();

class Host {
public:
    Host(const Library &library, ModelStore &store, ModelFile &file, uint32_t logSetting)
        : library_(library), store_(store), file_(file), log_(library.ownLogSetting())
    {
        setLog(logSetting);
    }

    // Runs the command words[0] with its arguments. False when the answer is deferred: a wait that
    // does not hold yet, answered later by expired() or settled() under its ticket.
    bool execute(const std::vector<std::string> &words, Reply &reply, uint64_t ticket);
    bool stopping() const { return stopping_; }

    // The served commands (see the command table).
    int init(const Args &args, Reply &reply);
    int uninit(const Args &args, Reply &reply);
    int loglevel(const Args &args, Reply &reply);
    int set(const Args &args, Reply &reply);
    int remove(const Args &args, Reply &reply);
    int get(const Args &args, Reply &reply);
    int notify(const Args &args, Reply &reply);
    int wait(const Args &args, Reply &reply);
    int shutdown(const Args &args, Reply &reply);

    // Parked waits: those whose value now shows, and those whose time is up at now (monotonic
    // seconds), each with its answer; forget() drops one whose caller went away.
    struct Answer {
        uint64_t ticket;
        Reply reply;
    };
    std::vector<Answer> settled();
    std::vector<Answer> expired(double now);
    // The earliest deadline of a parked wait or of held reports, or a negative number when none.
    double nextDeadline() const;
    void forget(uint64_t ticket);

    // What the daemon printed of a report (its mark and the library's lines of it): held while a
    // wait is announced and none is parked, else written to standard output at once. What is held
    // is written when a wait arrives, when the announcement runs out, and before a shutdown.
    void showReport(const std::string &shown);

private:
    struct Wait {
        uint64_t ticket;
        ParamPath param;
        std::string key;
        std::string want;
        std::string seconds; // as given, for the message
        double deadline;
    };
    static constexpr int kParked = -1;

    // Stores what the library left in the request list; refused write-backs are reported.
    int commitOutcome(CallOutcome &outcome, const char *op, const std::set<std::string> &mayCreate, Reply &reply);
    // Stores a list; each path refused is reported after what (its values named, masked).
    int commitList(ObjList *list, const std::string &what, const std::set<std::string> &mayCreate, Reply &reply);
    int modify(RequestList &request, const char *verb, const std::set<std::string> &mayCreate, Reply &reply);
    int lifecycle(const char *op, uint32_t bit, const Args &args, Reply &reply);
    // Saves after a commit; a failure is answered as an error and the model stays in memory.
    int save(int rc, Reply &reply);
    void setLog(uint32_t setting);
    // The instances of the model's tables, one path a line: what the counts were last set for.
    std::string instancePaths() const;
    // A refused call's reasons: the library's ERROR and CRITICAL lines of the call.
    void explain(const CallOutcome &outcome, Reply &reply) const;
    bool holds(const Wait &wait) const;
    Reply timedOut(const Wait &wait) const;
    void releaseReports();

    const Library &library_;
    ModelStore &store_;
    ModelFile &file_;
    // What the user asked the library's log to show; a setting of 0 keeps what the library has.
    LogView log_;
    std::string counted_ = instancePaths();
    bool stopping_ = false;
    uint64_t ticket_ = 0; // of the command in progress
    std::vector<Wait> waits_;
    double holdUntil_ = 0; // monotonic; reports are held until then, or until a wait arrives
    std::string held_;
};

// The model (or the part at root: a parameter path, or an object path or any prefix of paths that
// ends in ".", which selects everything below it) as an indented tree, values escaped, Password
// values masked. False when nothing of the model lies there.
bool renderTree(const ModelStore &store, const std::string &root, std::string &out);
// The same part as one JSON object, path -> value (Password values masked), in the model's order.
bool renderJson(const ModelStore &store, const std::string &root, std::string &out);
// A value as a person reads it: escaped as the model file writes it, a Password masked.
std::string shownValue(const std::string &name, const std::string &value);
// A value as a script reads it: as it is, a Password masked.
std::string maskedValue(const std::string &name, const std::string &value);

} // namespace servd

#endif
