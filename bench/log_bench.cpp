// SPDX-License-Identifier: MIT
// Cost of a DEBUG statement held back by the level, against the same statement written to a console
// that goes nowhere.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "log/log.h"

namespace {

// Standard output pointed at /dev/null for the lifetime of the guard.
class DiscardedConsole {
public:
    DiscardedConsole()
    {
        fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~DiscardedConsole()
    {
        fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }

private:
    int saved_;
};

const char *gObject = "Device.DynamicDNS.Client.1.";

void BM_DebugFiltered(benchmark::State &state)
{
    unvoziroruzLogLevel = 5;
    unvoziroruzLogType = 2;
    for (auto _ : state) {
        SL_LOG_DEBUG("ObjName is %s\n", gObject);
        benchmark::ClobberMemory();
    }
}

void BM_DebugToConsole(benchmark::State &state)
{
    DiscardedConsole console;
    unvoziroruzLogLevel = 7;
    unvoziroruzLogType = 2;
    for (auto _ : state)
        SL_LOG_DEBUG("ObjName is %s\n", gObject);
    unvoziroruzLogLevel = 5;
    unvoziroruzLogType = 1;
}

} // namespace

BENCHMARK(BM_DebugFiltered);
BENCHMARK(BM_DebugToConsole);
