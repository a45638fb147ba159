// SPDX-License-Identifier: MIT
// Starting a command from a large parent (posix_spawn against fork), and one killAll scan against
// the system's killall, with a thousand sleeping processes of our own in the process table.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench_env.h"
#include "framework/scapi.h"
#include "real_scapi.h"

extern char **environ;

namespace {

constexpr size_t kParentBytes = size_t(1) << 30;

// 1 GiB of memory the parent has touched, so a fork has page tables to copy.
struct LargeParent {
    char *block = nullptr;
    LargeParent()
    {
        void *p = mmap(nullptr, kParentBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return;
        block = static_cast<char *>(p);
        memset(block, 1, kParentBytes);
    }
    ~LargeParent()
    {
        if (block)
            munmap(block, kParentBytes);
    }
};

LargeParent *gParent;

// Setup hooks may run more than once per benchmark; the environment is made once and kept until
// releaseBenchEnvironment().
void holdLargeParent(const benchmark::State &)
{
    if (!gParent)
        gParent = new LargeParent();
}

void BM_SpawnFromLargeParent(benchmark::State &state)
{
    if (!gParent || !gParent->block) {
        state.SkipWithError("could not map 1 GiB");
        return;
    }
    int status = 0;
    for (auto _ : state)
        if (bench::realSpawn()("/bin/true", 0, &status) != 0)
            state.SkipWithError("scapi_spawn failed");
}

// What a fork-based runner does: fork, exec the shell in the child, wait.
void BM_ForkFromLargeParent(benchmark::State &state)
{
    if (!gParent || !gParent->block) {
        state.SkipWithError("could not map 1 GiB");
        return;
    }
    for (auto _ : state) {
        pid_t pid = fork();
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", "/bin/true", static_cast<char *>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
}

const char *kSleeperName = "vzr-bench-sleep";
std::vector<pid_t> gSleepers;
std::string gSleeperDir;

// A thousand sleeping processes of the benchmark's own (copies of sleep under their own name).
void startSleepers(const benchmark::State &)
{
    if (!gSleepers.empty())
        return;
    char tmpl[] = "/tmp/vzr-bench-XXXXXX";
    if (!mkdtemp(tmpl))
        return;
    gSleeperDir = tmpl;
    std::string path = gSleeperDir + "/" + kSleeperName;
    std::string copy = "cp /bin/sleep '" + path + "'";
    if (system(copy.c_str()) != 0)
        return;
    for (int i = 0; i < 1000; ++i) {
        char *argv[] = {const_cast<char *>(path.c_str()), const_cast<char *>("600"), nullptr};
        pid_t pid;
        if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) == 0)
            gSleepers.push_back(pid);
    }
}

void stopSleepers()
{
    for (pid_t pid : gSleepers)
        kill(pid, SIGKILL);
    for (pid_t pid : gSleepers)
        waitpid(pid, nullptr, 0);
    gSleepers.clear();
    if (!gSleeperDir.empty()) {
        std::string cleanup = "rm -rf '" + gSleeperDir + "'";
        if (system(cleanup.c_str()) != 0)
            fprintf(stderr, "could not remove %s\n", gSleeperDir.c_str());
        gSleeperDir.clear();
    }
}

// Signal 0 signals nothing: both sides only find the processes.
void BM_ScapiKillAllScan(benchmark::State &state)
{
    int found = 0;
    for (auto _ : state)
        found = bench::realKillAll()(kSleeperName, 0);
    state.counters["found"] = found;
}

void BM_SystemKillallScan(benchmark::State &state)
{
    char *argv[] = {const_cast<char *>("killall"), const_cast<char *>("-s"), const_cast<char *>("0"),
                    const_cast<char *>(kSleeperName), nullptr};
    for (auto _ : state) {
        pid_t pid;
        if (posix_spawnp(&pid, "killall", nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("killall is not installed");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
}

} // namespace

void releaseBenchEnvironment()
{
    delete gParent;
    gParent = nullptr;
    stopSleepers();
}

BENCHMARK(BM_SpawnFromLargeParent)->Setup(holdLargeParent)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ForkFromLargeParent)->Setup(holdLargeParent)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ScapiKillAllScan)->Setup(startSleepers)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SystemKillallScan)->Setup(startSleepers)->Unit(benchmark::kMicrosecond)->UseRealTime();
