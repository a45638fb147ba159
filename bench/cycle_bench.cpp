// SPDX-License-Identifier: MIT
// The library's own time in a WAN-up cycle (the daemon's answers timed apart), per client start of
// the reference gateway against one real /bin/sh start, and how the cycle grows with the clients.
#include <benchmark/benchmark.h>
#include <time.h>

#include "real_scapi.h"
#include "reference_gateway.h"

namespace {

double nowNanos()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e9 + ts.tv_nsec;
}

// Manual time: the cycle less the time its queries spent in the daemon.
void runCycles(benchmark::State &state, bench::WanUpCycle &cycle, double perIteration)
{
    for (auto _ : state) {
        double daemonBefore = cycle.daemonNanos();
        double start = nowNanos();
        cycle.run();
        double elapsed = nowNanos() - start - (cycle.daemonNanos() - daemonBefore);
        state.SetIterationTime(elapsed / perIteration / 1e9);
    }
    if (cycle.lastSpawns() != static_cast<size_t>(cycle.startsPerCycle()))
        state.SkipWithError("the cycle did not start every hostname");
}

// 8 clients, 2 hostnames each, 4 servers: 16 starts a cycle; the time is per start.
void BM_CyclePerClientStart(benchmark::State &state)
{
    bench::WanUpCycle cycle(8, 2, 4);
    runCycles(state, cycle, cycle.startsPerCycle());
}

void BM_CycleClients(benchmark::State &state)
{
    bench::WanUpCycle cycle(static_cast<int>(state.range(0)), 2, 4);
    runCycles(state, cycle, 1);
}

void BM_OneShellStart(benchmark::State &state)
{
    int status = 0;
    for (auto _ : state)
        if (bench::realSpawn()("/bin/true", 0, &status) != 0)
            state.SkipWithError("scapi_spawn failed");
}

} // namespace

BENCHMARK(BM_CyclePerClientStart)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CycleClients)->Arg(1)->Arg(16)->Arg(64)->Arg(256)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneShellStart)->Unit(benchmark::kMicrosecond);
