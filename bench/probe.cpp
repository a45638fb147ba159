// SPDX-License-Identifier: MIT
// Workloads for instruction counting under callgrind: only probe_measured() is counted (run with
// --toggle-collect=probe_measured, and the daemon's answers and the recorded spawns toggled off again).
//   voziroruz_probe log-filtered N | log-console N | cycle N [CLIENTS]
// A cycle runs over CLIENTS clients (8 when not given) with two hostnames each and four servers.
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
    const bool cycleMode = argc >= 3 && strcmp(argv[1], "cycle") == 0;
    if (argc != 3 && !(cycleMode && argc == 4)) {
        fprintf(stderr, "usage: %s log-filtered|log-console N | cycle N [CLIENTS]\n", argv[0]);
        return 2;
    }
    const char *mode = argv[1];
    long n = atol(argv[2]);
    int clients = argc == 4 ? atoi(argv[3]) : 8;
    if (n < 0 || clients < 1) {
        fprintf(stderr, "%s: N must not be negative, CLIENTS must be positive\n", argv[0]);
        return 2;
    }
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    unvoziroruzLogLevel = strcmp(mode, "log-console") == 0 ? 7 : 5;
    unvoziroruzLogType = 2;
    if (cycleMode) {
        unvoziroruzLogLevel = 5; // the default setting
        unvoziroruzLogType = 1;
        bench::WanUpCycle cycle(clients, 2, 4);
        cycle.run(); // the first run pays for lazy binding; not counted
        probe_measured(mode, n, &cycle);
        fprintf(stderr, "%d\n", cycle.startsPerCycle()); // standard output is gone
        return 0;
    }
    probe_measured(mode, n, nullptr);
    return 0;
}
