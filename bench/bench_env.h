// SPDX-License-Identifier: MIT
// Shared between the benchmark files and the main that prints the table.
#ifndef VOZIRORUZ_BENCH_ENV_H
#define VOZIRORUZ_BENCH_ENV_H

// Ends the sleeping processes and frees the large block the process benchmarks made.
void releaseBenchEnvironment();

#endif
