// The one main() of the benchmark programs, and the figures of the summary table.
#include "bench/BenchMain.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace pomira::bench {
namespace {

// Runs a benchmark program from start to summary and supplies the timing, statistics and text
// helpers its benchmarks use. Static initialisers register summaries and replacement runs before
// main() starts; main() then either makes the one replacement run its first argument names or runs
// the benchmarks. Figures reported along the way collect in one list, printed as a table at the
// end, and may also be appended to a file. The lists are plain shared state without locking.
std::vector<std::function<void()>>& summaries()
{
    static std::vector<std::function<void()>> list;
    return list;
}

std::vector<std::pair<const char*, std::function<int(int, char**)>>>& runs()
{
    // A local static is built on first use, so registration works whatever order the static
    // initialisers of different source files run in.
    static std::vector<std::pair<const char*, std::function<int(int, char**)>>> list;
    return list;
}

std::vector<Figure>& figures()
{
    static std::vector<Figure> list;
    return list;
}

// Three states: no target gives an empty cell, otherwise met or missed.
const char* metText(const Figure& f) { return !f.met ? "" : *f.met ? "met" : "missed"; }

void printFigures()
{
    if (figures().empty())
        return;
    std::printf("\n%s\n| figure | measured | floor in the same run | ratio | target | | load |\n"
                "|---|---|---|---|---|---|---|\n", machineLoad().c_str());
    for (const Figure& f : figures())
        std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", f.figure.c_str(), f.measured.c_str(), f.reference.c_str(),
                    f.ratio.c_str(), f.target.c_str(), metText(f), f.load.c_str());
    std::fflush(stdout);
}

// Counts the cores in this process's affinity mask, which can be fewer than the machine has
// online; 0 when the mask cannot be read.
int usableCores()
{
    cpu_set_t cores;
    return ::sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 0;
}

// Needs at least one value, which the callers check first. An even count averages the middle two:
// 1, 2, 3, 4 gives 2.5.
double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

double loadAverage()
{
    // Stays -1 when the load cannot be read.
    double load = -1;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = -1;
        std::fclose(f);
    }
    return load;
}

std::string machineLoad()
{
    return format("load %.1f on %ld cores (this program may use %d)", loadAverage(), ::sysconf(_SC_NPROCESSORS_ONLN),
                  usableCores());
}

// The smallest ratio within a pair, not the smallest program time over the smallest floor time:
// 2/4 and 3/5 give 0.5, where the minima taken apart could come from different moments. No pairs
// give 0.
double Pairs::minRatio() const
{
    double best = 0;
    for (size_t i = 0; i < count(); ++i)
        best = i == 0 ? program[i] / floor[i] : std::min(best, program[i] / floor[i]);
    return best;
}

double Pairs::medianRatio() const
{
    std::vector<double> ratios;
    for (size_t i = 0; i < count(); ++i)
        ratios.push_back(program[i] / floor[i]);
    return ratios.empty() ? 0 : medianOf(ratios);
}

Pairs inTurns(int count, const std::function<double()>& program, const std::function<double()>& floor)
{
    Pairs pairs;
    for (int i = 0; i < count; ++i) {
        const double a = program();
        // A failed program run skips the floor run. A zero floor also ends the series, since the
        // ratios divide by it, and the unfinished pair is dropped so that both lists keep the same
        // length.
        const double b = a < 0 ? -1 : floor();
        if (a < 0 || b <= 0)
            break;
        pairs.program.push_back(a);
        pairs.floor.push_back(b);
    }
    return pairs;
}

std::string ratioText(const Pairs& pairs, const std::string& floorName)
{
    return format("%.2f × %s (min %.2f ×, %zu pairs)", pairs.medianRatio(), floorName.c_str(), pairs.minRatio(),
                  pairs.count());
}

std::string programText(const Pairs& pairs)
{
    const Times t = allTimesOf(pairs.program);
    return seconds(t.median) + " (min " + seconds(t.min) + ")";
}

std::string floorText(const Pairs& pairs, const std::string& floorName)
{
    const Times t = allTimesOf(pairs.floor);
    return floorName + " " + seconds(t.median) + " (min " + seconds(t.min) + ")";
}

Percentiles percentilesOf(std::vector<double> ms)
{
    Percentiles p;
    if (ms.empty())
        return p;
    std::sort(ms.begin(), ms.end());
    // With an even count this is the upper of the middle two, unlike medianOf: four times give the
    // third.
    p.p50 = ms[ms.size() / 2];
    // 200 times give index 198, the second largest; with 100 or fewer it is the largest itself.
    p.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    p.max = ms.back();
    return p;
}

std::string dataFile(const char* name)
{
    const char* dir = std::getenv("POMIRA_BENCH_DATA");
    return std::string(dir ? dir : "build/bench-data") + "/" + name;
}

bool fileExists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

std::string dataFileOrSkip(benchmark::State& state, const char* name)
{
    const std::string path = dataFile(name);
    if (fileExists(path))
        return path;
    // Marking the benchmark skipped does not leave its function, so the caller must return when
    // the path is empty.
    state.SkipWithError(("missing " + path + ": run bench/run.sh").c_str());
    return {};
}

double secondsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

bool printAfterBenchmarks(std::function<void()> print)
{
    summaries().push_back(std::move(print));
    // The result only gives a static variable something to be initialised with, which is what
    // makes the registration run.
    return true;
}

bool runInsteadWith(const char* flag, std::function<int(int argc, char** argv)> run)
{
    runs().emplace_back(flag, std::move(run));
    return true;
}

Times timesOf(const std::vector<double>& inOrder)
{
    if (inOrder.empty())
        return {};
    Times t;
    t.first = inOrder.front();
    t.count = static_cast<int>(inOrder.size());
    // The first run is left out when there are others: 3.1, 0.62, 0.66 gives first 3.1, min 0.62
    // and median 0.64.
    const std::vector<double> warm = inOrder.size() > 1 ? std::vector<double>(inOrder.begin() + 1, inOrder.end()) : inOrder;
    t.min = *std::min_element(warm.begin(), warm.end());
    t.median = medianOf(warm);
    return t;
}

Times allTimesOf(std::vector<double> times)
{
    if (times.empty())
        return {};
    // Takes the first time and the count from timesOf, then replaces its warm figures with those
    // over all the runs.
    Times t = timesOf(times);
    t.min = *std::min_element(times.begin(), times.end());
    t.median = medianOf(times);
    return t;
}

std::string format(const char* fmt, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    // Text beyond 511 bytes is cut to fit the buffer.
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

std::string grouped(double value)
{
    const std::string digits = format("%.0f", std::abs(value));
    std::string out = value <= -0.5 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains: 1022745 gets one with six
        // left and one with three left, giving 1,022,745.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

std::string seconds(double s)
{
    if (s >= 1)
        return format("%.2f s", s);
    if (s >= 0.1)
        return format("%.3f s", s);
    // Below a tenth of a second: 0.0381 becomes 38.1 ms.
    return format("%.1f ms", s * 1000);
}

std::string warmAndCold(const Times& t)
{
    return seconds(t.min) + " (median " + seconds(t.median) + "; first " + seconds(t.first) + ")";
}

std::string minAndMedian(const Times& t) { return "min " + seconds(t.min) + ", median " + seconds(t.median); }

Percentiles recordPercentiles(benchmark::State& state, std::vector<double> ms)
{
    // Taken before the vector is moved away.
    const size_t count = ms.size();
    const Percentiles p = percentilesOf(std::move(ms));
    state.counters["p50_ms"] = p.p50;
    state.counters["p99_ms"] = p.p99;
    state.counters["max_ms"] = p.max;
    state.counters["keys"] = static_cast<double>(count);
    return p;
}

void reportKeys(const std::string& figure, const Percentiles& p, double targetMs)
{
    reportFigure({figure, format("p50 %.1f / p99 %.1f ms (max %.1f)", p.p50, p.p99, p.max), "", "",
                  format("p99 ≤ %.0f ms", targetMs), p.p99 <= targetMs});
}

void reportFigure(const Figure& reported)
{
    Figure figure = reported;
    // A load the caller has set is kept.
    if (figure.load.empty())
        figure.load = format("%.1f", loadAverage());
    figures().push_back(figure);
    const char* path = std::getenv("POMIRA_BENCH_SUMMARY");
    if (path == nullptr || *path == 0)
        return;
    // Appending lets several programs add to one file; if it cannot be opened, the figure still
    // appears in this program's table.
    if (std::FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\t%s\t%s\t%s\t%s\t%s\t%s\n", figure.figure.c_str(), figure.measured.c_str(),
                     figure.reference.c_str(), figure.ratio.c_str(), figure.target.c_str(), metText(figure),
                     figure.load.c_str());
        std::fclose(f);
    }
}

} // namespace pomira::bench

int main(int argc, char** argv)
{
    // Offscreen unless asked otherwise: the figures never depend on a desktop.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // Checked before the benchmark library parses the arguments, so it does not see the flag. A
    // matching run skips the benchmarks and the tables, and its result is the exit code.
    for (const auto& [flag, run] : pomira::bench::runs())
        if (argc >= 2 && std::strcmp(argv[1], flag) == 0)
            return run(argc, argv);
    std::printf("%s\n", pomira::bench::machineLoad().c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Summaries run before the table is printed, so a figure reported by one of them is still
    // included.
    for (const auto& print : pomira::bench::summaries())
        print();
    pomira::bench::printFigures();
    return 0;
}
