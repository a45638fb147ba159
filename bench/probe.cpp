// SPDX-License-Identifier: MIT
// Workloads for instruction counting under callgrind: only probe_measured() is counted (run with
// --toggle-collect=probe_measured, and the daemon's answers and the recorded spawns toggled off again).
//   voziroruz_probe log-filtered N | log-console N | cycle N
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "log/log.h"
#include "reference_gateway.h"

extern "C" void syslog(int, const char *, ...) {}

namespace {
const char *gObject = "Device.DynamicDNS.Client.1.";
}

extern "C" void probe_measured(const char *mode, long n, bench::WanUpCycle *cycle);

extern "C" __attribute__((noinline)) void probe_measured(const char *mode, long n, bench::WanUpCycle *cycle)
{
    if (strcmp(mode, "cycle") == 0) {
        for (long i = 0; i < n; ++i)
            cycle->run();
        return;
    }
    for (long i = 0; i < n; ++i)
        SL_LOG_DEBUG("ObjName is %s\n", gObject);
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s log-filtered|log-console|cycle N\n", argv[0]);
        return 2;
    }
    const char *mode = argv[1];
    long n = atol(argv[2]);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    unvoziroruzLogLevel = strcmp(mode, "log-console") == 0 ? 7 : 5;
    unvoziroruzLogType = 2;
    if (strcmp(mode, "cycle") == 0) {
        unvoziroruzLogLevel = 5; // the default setting
        unvoziroruzLogType = 1;
        bench::WanUpCycle cycle(8, 2, 4);
        cycle.run(); // the first run pays for lazy binding; not counted
        probe_measured(mode, n, &cycle);
        fprintf(stderr, "%d\n", cycle.startsPerCycle()); // standard output is gone
        return 0;
    }
    probe_measured(mode, n, nullptr);
    return 0;
}
