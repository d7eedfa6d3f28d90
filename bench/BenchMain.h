// What the benchmark programs share: one main() around an offscreen Qt application, the suite's
// data folder, and hooks for a program's summary and helper runs.
#pragma once

#include <functional>
#include <string>

namespace pomira::bench {

// The suite's data file `name`: in $POMIRA_BENCH_DATA, else in build/bench-data (bench/run.sh writes them).
std::string dataFile(const char* name);
bool fileExists(const std::string& path);

// Registers, from a static initialiser, a summary that main() prints after the benchmarks.
bool printAfterBenchmarks(std::function<void()> print);
// Registers, from a static initialiser, a run main() makes instead of the benchmarks when the
// program's first argument is `flag` (a program that starts itself again to measure a process).
bool runInsteadWith(const char* flag, std::function<int(int argc, char** argv)> run);

} // namespace pomira::bench
