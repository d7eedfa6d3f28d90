// What the benchmark programs share: one main() around an offscreen Qt application, the suite's
// data folder, hooks for a program's summary and helper runs, and the figures of the summary table.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace benchmark {
class State;
}

namespace pomira::bench {

// The suite's data file `name`: in $POMIRA_BENCH_DATA, else in build/bench-data (bench/run.sh writes them).
std::string dataFile(const char* name);
bool fileExists(const std::string& path);
// The data file `name`, or an empty path after marking the benchmark skipped.
std::string dataFileOrSkip(benchmark::State& state, const char* name);
// Seconds since a time point of std::chrono::steady_clock.
double secondsSince(std::chrono::steady_clock::time_point t0);

// Registers, from a static initialiser, a summary that main() prints after the benchmarks.
bool printAfterBenchmarks(std::function<void()> print);
// Registers, from a static initialiser, a run main() makes instead of the benchmarks when the
// program's first argument is `flag` (a program that starts itself again to measure a process).
bool runInsteadWith(const char* flag, std::function<int(int argc, char** argv)> run);

// The machine's state beside a figure: "load 12.3 on 15 cores (this program may use 4)", from
// the one-minute load average at the time it is asked.
std::string machineLoad();
double loadAverage();

// Times of repeated runs of one thing: the first (cold) one and the minimum and median of the
// others (warm); with a single time all three are that time.
struct Times {
    double first = 0, min = 0, median = 0;
    int count = 0;
};
Times timesOf(const std::vector<double>& inOrder);
// Every run's time equally (the reference tools, whose page cache is warm from the start).
Times allTimesOf(std::vector<double> times);

// A program's time and its floor's (a reference tool run on the same input) taken in turns, A B
// A B ..., so that both see the same moments of a busy machine: the ratio of each pair counts.
struct Pairs {
    std::vector<double> program, floor;
    double minRatio() const;
    double medianRatio() const;
    size_t count() const { return program.size(); }
};
// `count` pairs: program() then floor() each time, each giving its time in seconds (negative: failed,
// and the pairs end there).
Pairs inTurns(int count, const std::function<double()>& program, const std::function<double()>& floor);
// "0.52 × wc -l (min 0.48 ×, 5 pairs)".
std::string ratioText(const Pairs& pairs, const std::string& floorName);
// "0.62 s (min 0.60 s)" of the program's times, and the same of the floor's.
std::string programText(const Pairs& pairs);
std::string floorText(const Pairs& pairs, const std::string& floorName);

// Seconds as "0.62 s" or "38.1 ms".
std::string seconds(double s);
// "0.62 s (median 0.64 s; first 3.1 s)".
std::string warmAndCold(const Times& t);
// "min 0.20 s, median 0.21 s".
std::string minAndMedian(const Times& t);
// A whole number with thousands separators: "1,022,745".
std::string grouped(double value);
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The median, the 99th percentile and the largest of times in ms.
struct Percentiles {
    double p50 = 0, p99 = 0, max = 0;
};
Percentiles percentilesOf(std::vector<double> ms);
// Those of `ms`, kept as the benchmark's counters p50_ms, p99_ms, max_ms and keys (their count).
Percentiles recordPercentiles(benchmark::State& state, std::vector<double> ms);
// The summary line of a keystroke figure: "p50 0.7 / p99 5.4 ms (max 7.6)" against p99 ≤ target.
void reportKeys(const std::string& figure, const Percentiles& p, double targetMs);

// One line of the summary table: the figure, what was measured, the reference measured in the same
// run, their ratio, the target and whether it was met (none when the figure has no target).
// `load` is the machine's load average when the figure was reported, filled in by reportFigure.
struct Figure {
    std::string figure, measured, reference, ratio, target;
    std::optional<bool> met;
    std::string load;
};
// Kept for the program's table printed after the benchmarks, and appended to the file
// $POMIRA_BENCH_SUMMARY names (one tab-separated line each) when it is set: bench/run.sh prints
// the table of the whole run from it.
void reportFigure(const Figure& figure);

} // namespace pomira::bench
