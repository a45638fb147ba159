// SPDX-License-Identifier: MIT
// The benchmarks link the recording twin of libscapi (for the cycle); real starts and scans go to
// the library itself.
#ifndef VOZIRORUZ_BENCH_REAL_SCAPI_H
#define VOZIRORUZ_BENCH_REAL_SCAPI_H

#include <dlfcn.h>

namespace bench {

using SpawnFn = int (*)(const char *, int, int *);
using KillAllFn = int (*)(const char *, int);

inline SpawnFn realSpawn()
{
    static SpawnFn fn = reinterpret_cast<SpawnFn>(dlsym(RTLD_NEXT, "scapi_spawn"));
    return fn;
}

inline KillAllFn realKillAll()
{
    static KillAllFn fn = reinterpret_cast<KillAllFn>(dlsym(RTLD_NEXT, "scapi_killAll"));
    return fn;
}

} // namespace bench

#endif
