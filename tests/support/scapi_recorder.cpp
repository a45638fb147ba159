// SPDX-License-Identifier: MIT
// The interposed scapi entry points and the recorder behind them.
#include "scapi_recorder.h"

#include <dlfcn.h>

#include "framework/scapi.h"
#include "timeline.h"

namespace testsupport {
namespace {
// Stands in for scapi_spawn and scapi_killAll and records each call with a timeline mark. The C
// functions at the end forward to the recorder in gRecorder, which its constructor sets and its
// destructor clears, so recorders must not overlap. A spawn is recorded, counted and passed to the
// hook, then answered by a planned failure, the real function or 0.
ScapiRecorder *gRecorder;

using SpawnFn = int (*)(const char *, int, int *);
SpawnFn realSpawn()
{
    // RTLD_NEXT looks past this program's own scapi_spawn, which would otherwise be found and call
    // itself. The lookup runs once.
    static SpawnFn fn = reinterpret_cast<SpawnFn>(dlsym(RTLD_NEXT, "scapi_spawn"));
    return fn;
}
} // namespace

ScapiRecorder::ScapiRecorder()
{
    gRecorder = this;
}

ScapiRecorder::~ScapiRecorder()
{
    gRecorder = nullptr;
}

void ScapiRecorder::failSpawn(int nth, int nRet, int childStatus)
{
    // Counted on from the spawns already made: after 2 spawns, nth 1 gives 3. clear() empties the
    // events but not this count, so a planned failure keeps its place.
    failNth_ = nth > 0 ? spawnCount_ + nth : 0;
    failRet_ = nRet;
    failStatus_ = childStatus;
}

std::vector<std::string> ScapiRecorder::spawns() const
{
    std::vector<std::string> lines;
    for (const ScapiEvent &event : events_)
        if (event.kind == ScapiEvent::Spawn)
            lines.push_back(event.text);
    return lines;
}

int ScapiRecorder::killCount(const std::string &name) const
{
    int n = 0;
    for (const ScapiEvent &event : events_)
        n += event.kind == ScapiEvent::KillAll && event.text == name;
    return n;
}

int ScapiRecorder::onSpawn(const char *cmd, int flags, int *status)
{
    events_.push_back(ScapiEvent{ScapiEvent::Spawn, cmd ? cmd : "", 0, nextTimelineMark()});
    ++spawnCount_;
    if (whenSpawned_)
        whenSpawned_(spawnCount_);
    // Tested before real_, so a spawn chosen to fail does not run its command.
    if (failNth_ != 0 && spawnCount_ == failNth_) {
        if (status)
            *status = failStatus_;
        return failRet_;
    }
    if (real_) {
        SpawnFn fn = realSpawn();
        return fn ? fn(cmd, flags, status) : -1;
    }
    return 0;
}

int ScapiRecorder::onKillAll(const char *name, int signal)
{
    events_.push_back(ScapiEvent{ScapiEvent::KillAll, name ? name : "", signal, nextTimelineMark()});
    return 0;
}

} // namespace testsupport

extern "C" int scapi_spawn(const char *pcCmdLine, int flags, int *pnChildStatus)
{
    using testsupport::gRecorder;
    return gRecorder ? gRecorder->onSpawn(pcCmdLine, flags, pnChildStatus) : -1;
}

extern "C" int scapi_killAll(const char *pcName, int nSignal)
{
    using testsupport::gRecorder;
    return gRecorder ? gRecorder->onKillAll(pcName, nSignal) : 0;
}
