// SPDX-License-Identifier: MIT
// Recording twin of libscapi for the unit tests: scapi_spawn and scapi_killAll are interposed in the
// test program. Without a recorder in place nothing is run and nothing is signalled.
#ifndef VOZIRORUZ_TESTS_SCAPI_RECORDER_H
#define VOZIRORUZ_TESTS_SCAPI_RECORDER_H

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct ScapiEvent {
    enum Kind {
        Spawn,
        KillAll
    } kind;
    std::string text; // the command line, or the process name
    int signal;       // killAll only
    long mark = 0;    // its place in the timeline shared with the log capture
};

class ScapiRecorder {
public:
    ScapiRecorder();
    ~ScapiRecorder();
    ScapiRecorder(const ScapiRecorder &) = delete;
    ScapiRecorder &operator=(const ScapiRecorder &) = delete;

    // Spawns go to the real libscapi (/bin/sh) as well as being recorded. Stops are never real.
    void runSpawns(bool real) { real_ = real; }
    // The nth spawn from now (1-based) returns nRet and sets the child status; 0 clears.
    void failSpawn(int nth, int nRet, int childStatus);
    // Called for every spawn once it is recorded, before it answers, with its place (1-based)
    // among the spawns since the recorder was made.
    void whenSpawned(std::function<void(int nth)> hook) { whenSpawned_ = std::move(hook); }

    const std::vector<ScapiEvent> &events() const { return events_; }
    std::vector<std::string> spawns() const;
    int killCount(const std::string &name) const;
    void clear() { events_.clear(); }

    // Internal: called by the interposed functions.
    int onSpawn(const char *cmd, int flags, int *status);
    int onKillAll(const char *name, int signal);

private:
    std::vector<ScapiEvent> events_;
    bool real_ = false;
    int spawnCount_ = 0;
    int failNth_ = 0;
    int failRet_ = 0;
    int failStatus_ = 0;
    std::function<void(int)> whenSpawned_;
};

} // namespace testsupport

#endif
