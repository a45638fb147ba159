// SPDX-License-Identifier: MIT
// A reference gateway model for the cycle benchmarks, and a WAN-up cycle over it whose daemon side
// (the answers to getObjList) is timed apart, so the library's own time can be told.
#ifndef VOZIRORUZ_BENCH_REFERENCE_GATEWAY_H
#define VOZIRORUZ_BENCH_REFERENCE_GATEWAY_H

#include <stdint.h>

#include "support/daemon_double.h"
#include "support/scapi_recorder.h"

namespace bench {

// clients enabled clients on erouter0, hostnamesPerClient enabled hostnames each, servers dyndns
// servers; client i names server (i % servers) + 1.
void buildGateway(servd::ModelStore &model, int clients, int hostnamesPerClient, int servers);

class WanUpCycle {
public:
    WanUpCycle(int clients, int hostnamesPerClient, int servers);
    // One WAN-up notification with an address the model does not hold yet: every hostname starts.
    void run();
    // Nanoseconds spent answering queries, summed over every run so far.
    double daemonNanos() const { return daemonNanos_; }
    int startsPerCycle() const { return starts_; }
    size_t lastSpawns() const;

    // Internal: the timed query callback.
    int timedQuery(ObjList *list, const char *path, uint32_t option, const char *name, const char *value);

private:
    testsupport::DaemonDouble daemon_;
    testsupport::ScapiRecorder scapi_;
    SlToCall table_;
    double daemonNanos_ = 0;
    int starts_;
    size_t lastSpawns_ = 0;
};

} // namespace bench

#endif
