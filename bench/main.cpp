// SPDX-License-Identifier: MIT
// Runs the benchmarks, then prints the figures the project keeps as ratios of one run.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <string>

#include "bench_env.h"

namespace {

// Console output as usual, and every run's real time per iteration kept by name.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // Time per iteration in nanoseconds by plain benchmark name; a later run under the same name
    // replaces the earlier one.
    std::map<std::string, double> nanos;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // Failed runs and runs without iterations leave no entry, which avoids a division by zero
        // and makes lookup() answer -1 for them.
        for (const Run &run : runs) {
            if (run.error_occurred || run.iterations <= 0)
                continue;
            // Kept under the plain name: "BM_X/16/manual_time" as "BM_X/16".
            std::string name = run.benchmark_name();
            // The library appends these suffixes for UseManualTime() and UseRealTime(). The size
            // test accepts a match only at the very end of the name, so main() can ask for names
            // without knowing how each benchmark is timed.
            for (const char *suffix : {"/manual_time", "/real_time"}) {
                size_t at = name.rfind(suffix);
                if (at != std::string::npos && at + strlen(suffix) == name.size())
                    name.erase(at);
            }
            // The accumulated time is in seconds over all iterations: 0.5 s over 1000 iterations
            // is kept as 500000 ns.
            nanos[name] = run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// -1 stands for a benchmark that did not run or failed; no real time is negative, so main() can
// test for it by sign.
double lookup(const RecordingReporter &r, const std::string &name)
{
    auto it = r.nanos.find(name);
    return it == r.nanos.end() ? -1 : it->second;
}

// met: "yes"/"NO" for a judged figure; a figure that is only shown passes nullptr.
void row(const char *figure, double value, const char *target, const bool *met, const char *unit = "")
{
    // Tested before met is looked at: an unmeasured ratio also leaves its met flag false, and
    // would otherwise be printed as a missed target.
    if (value < 0) {
        printf("| %-58s | %14s | %-14s | %-4s |\n", figure, "not measured", target, "-");
        return;
    }
    char shown[32];
    // Small ratios get five decimals, since 0.00042 would show as 0.000 with three.
    snprintf(shown, sizeof shown, value < 0.01 ? "%.5f%s" : "%.3f%s", value, unit);
    printf("| %-58s | %14s | %-14s | %-4s |\n", figure, shown, target, !met ? "-" : *met ? "yes" : "NO");
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Only after the last benchmark, because the large block and the sleepers are made once and
    // shared between benchmarks.
    releaseBenchEnvironment();

    const RecordingReporter &r = reporter;
    printf("\n| %-58s | %14s | %-14s | %-4s |\n", "figure (one run)", "measured", "target", "met");
    printf("|%s|%s|%s|%s|\n", std::string(60, '-').c_str(), std::string(16, '-').c_str(), std::string(16, '-').c_str(),
           std::string(6, '-').c_str());

    double filtered = lookup(r, "BM_DebugFiltered"), emitted = lookup(r, "BM_DebugToConsole");
    // The divisor must be above zero, while a numerator of zero still counts as measured.
    double a = filtered >= 0 && emitted > 0 ? filtered / emitted : -1;
    bool metA = a >= 0 && a < 0.01;
    row("(a) filtered DEBUG / DEBUG to a discarded console", a, "< 0.01", &metA);

    double perStart = lookup(r, "BM_CyclePerClientStart"), shell = lookup(r, "BM_OneShellStart");
    double b = perStart >= 0 && shell > 0 ? perStart / shell : -1;
    bool metB = b >= 0 && b < 0.01;
    row("(b) library time per client start / one /bin/sh start", b, "< 0.01", &metB);

    // Growth is shown, not judged: the time per client for each size, against one client.
    double one = lookup(r, "BM_CycleClients/1");
    // Each time covers a whole cycle, so it is divided by n first: 200 us for 16 clients against
    // 10 us for one gives 200 / 16 / 10 = 1.25x. A value of 1x means the cycle grows in step with
    // the clients.
    for (int n : {16, 64, 256}) {
        double t = lookup(r, "BM_CycleClients/" + std::to_string(n));
        char figure[96];
        snprintf(figure, sizeof figure, "(c) cycle per client, %d clients / 1 client", n);
        row(figure, t >= 0 && one > 0 ? t / n / one : -1, "(shown)", nullptr, "x");
    }

    double spawn = lookup(r, "BM_SpawnFromLargeParent"), fork = lookup(r, "BM_ForkFromLargeParent");
    // The other way up from (a) and (b): the library's time is the divisor, so larger is better.
    double d = spawn > 0 && fork >= 0 ? fork / spawn : -1;
    bool metD = d >= 10;
    row("(d) fork start / scapi_spawn start, 1 GiB parent", d, ">= 10", &metD, "x");

    double scan = lookup(r, "BM_ScapiKillAllScan"), killall = lookup(r, "BM_SystemKillallScan");
    double e = scan > 0 && killall >= 0 ? killall / scan : -1;
    bool metE = e > 1;
    row("(e) killall -s 0 / scapi_killAll, 1000 extra processes", e, "> 1", &metE, "x");
    return 0;
}
