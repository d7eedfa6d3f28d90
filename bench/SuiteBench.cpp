// The suite's open figures (warm, first of a process, page cache dropped; memory; the refusal of a
// file too large) beside wc -l and cat, taken in turns with them.
#include "bench/BenchEditor.h"
#include "bench/BenchMain.h"
#include "editor/file/DocumentFile.h"
#include "bench/ChildProcess.h"

#include <benchmark/benchmark.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace pomira::bench;

double median(std::vector<double> v) { return allTimesOf(std::move(v)).median; }

// Reads every data file once more, after the page cache was dropped, so that the benchmarks after
// this one find them in memory as the references do.
void warmDataFiles()
{
    const std::string dir = dataFile("");
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    std::vector<char> block(1 << 22);
    while (const dirent* e = ::readdir(d)) {
        std::ifstream in(dir + e->d_name, std::ios::binary);
        while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        }
    }
    ::closedir(d);
}

// ---------------------------------------------------------------------------------------------
// Open and first complete paint, each file in fresh processes (this program started again with
// --open-times FILE N), each process in turn with one wc -l and one cat of the same file: the
// first open of a process is the one that touches its memory first; the page cache holds the
// file throughout, as it does for wc -l.

struct OpenRow {
    std::string size, breaks, codePage;
    double sizeMB = 0;
    Pairs warm, first, cat; // against wc -l, cat against wc -l too
};
std::vector<OpenRow>& openRows()
{
    static std::vector<OpenRow> rows;
    return rows;
}

const OpenRow* findRow(const std::string& size, const std::string& breaks, const std::string& codePage)
{
    for (const OpenRow& r : openRows())
        if (r.size == size && r.breaks == breaks && r.codePage == codePage)
            return &r;
    return nullptr;
}

struct OpenCase {
    const char* file;
    const char* size;
    const char* breaks;
    const char* codePage;
    int pairs;
    int opens; // per process: the first, then the warm ones
    bool target; // the ≤ 2 × wc -l target is the 1 GiB files'
};

// The figures that the row just measured completes: LF against CR LF of its size, and the growth
// from the size before and to the size after (UTF-8), from the medians.
void reportDerived(const OpenRow& row)
{
    if (row.codePage != "UTF-8" || (row.breaks != "LF" && row.breaks != "CR LF"))
        return;
    const OpenRow* crlf = findRow(row.size, "CR LF", "UTF-8");
    const OpenRow* lf = findRow(row.size, "LF", "UTF-8");
    const auto warm = [](const OpenRow* r) { return median(r->warm.program); };
    const auto wc = [](const OpenRow* r) { return median(r->warm.floor); };
    if (crlf && lf) {
        const double ratio = warm(lf) / warm(crlf);
        reportFigure({"open " + row.size + " (UTF-8): LF / CR LF", format("%.2f × (medians)", ratio),
                      format("wc -l LF / CR LF %.2f ×", wc(lf) / wc(crlf)), format("%.2f ×", ratio), "≤ 1.2 ×", ratio <= 1.2});
    }
    // Linear when the time grows no faster than the size (the fixed cost of a paint makes the
    // small sizes look better than linear).
    const char* sizes[] = {"10 MB", "100 MB", "1 GiB"};
    for (int i = 0; i + 1 < 3; ++i) {
        if (row.size != sizes[i] && row.size != sizes[i + 1])
            continue;
        const OpenRow* a = findRow(sizes[i], row.breaks, "UTF-8");
        const OpenRow* b = findRow(sizes[i + 1], row.breaks, "UTF-8");
        if (!a || !b)
            continue;
        const double time = warm(b) / warm(a), size = b->sizeMB / a->sizeMB;
        reportFigure({std::string("open growth ") + sizes[i] + " → " + sizes[i + 1] + " (UTF-8, " + row.breaks + ")",
                      format("time × %.1f for size × %.1f (medians)", time, size), format("wc -l × %.1f", wc(b) / wc(a)),
                      format("%.2f of linear", time / size), "linear (≤ 1.2 of linear)", time / size <= 1.2});
    }
}

void BM_OpenFirstPaint(benchmark::State& state, OpenCase c)
{
    const std::string path = dataFileOrSkip(state, c.file);
    if (path.empty())
        return;
    for (auto _ : state) {
        OpenRow row{c.size, c.breaks, c.codePage, fileMB(path), {}, {}, {}};
        for (int i = 0; i < c.pairs; ++i) {
            const ChildRun run = runSelf({"--open-times", path, std::to_string(c.opens)});
            const std::vector<double> times = valuesOf(run.out, "open_s");
            const double wc = timeCommand({"wc", "-l", path});
            const double cat = timeCommand({"cat", path});
            if (!run.ok || times.size() != static_cast<size_t>(c.opens) || c.opens < 2 || wc <= 0 || cat <= 0) {
                state.SkipWithError("the measuring process failed");
                return;
            }
            row.first.program.push_back(times.front());
            row.first.floor.push_back(wc);
            row.warm.program.push_back(*std::min_element(times.begin() + 1, times.end()));
            row.warm.floor.push_back(wc);
            row.cat.program.push_back(cat);
            row.cat.floor.push_back(wc);
        }
        state.counters["open_s"] = median(row.warm.program);
        state.counters["first_s"] = median(row.first.program);
        state.counters["wc_l_s"] = median(row.warm.floor);
        state.counters["x_wc_l"] = row.warm.medianRatio();
        state.counters["first_x_wc_l"] = row.first.medianRatio();
        openRows().push_back(row);
        const double ratio = row.warm.medianRatio();
        Figure f{"open " + row.size + " (" + row.codePage + ", " + row.breaks + ") + first paint",
                 programText(row.warm) + "; first of a process " + programText(row.first),
                 floorText(row.warm, "wc -l") + ", cat " + seconds(median(row.cat.program)),
                 ratioText(row.warm, "wc -l") + format("; first %.2f × (min %.2f ×)", row.first.medianRatio(),
                                                       row.first.minRatio()),
                 "", {}, {}};
        if (c.target) {
            f.target = "≤ 2 × wc -l";
            f.met = ratio <= 2;
        }
        reportFigure(f);
        reportDerived(row);
    }
}
#define OPEN_CASE(name, ...)                                                                                                \
    BENCHMARK_CAPTURE(BM_OpenFirstPaint, name, OpenCase{__VA_ARGS__})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime()
OPEN_CASE(utf8_crlf_10MB, "ja-10m-crlf-utf8.txt", "10 MB", "CR LF", "UTF-8", 5, 4, false);
OPEN_CASE(utf8_lf_10MB, "ja-10m-lf-utf8.txt", "10 MB", "LF", "UTF-8", 5, 4, false);
OPEN_CASE(utf8_crlf_100MB, "ja-100m-crlf-utf8.txt", "100 MB", "CR LF", "UTF-8", 5, 3, false);
OPEN_CASE(utf8_lf_100MB, "ja-100m-lf-utf8.txt", "100 MB", "LF", "UTF-8", 5, 3, false);
OPEN_CASE(utf8_crlf_1GiB, "ja-1g-crlf-utf8.txt", "1 GiB", "CR LF", "UTF-8", 4, 3, true);
OPEN_CASE(utf8_lf_1GiB, "ja-1g-lf-utf8.txt", "1 GiB", "LF", "UTF-8", 4, 3, true);
OPEN_CASE(cp932_crlf_100MB, "ja-100m-crlf-cp932.txt", "100 MB", "CR LF", "CP932", 5, 3, false);
OPEN_CASE(cp932_lf_100MB, "ja-100m-lf-cp932.txt", "100 MB", "LF", "CP932", 5, 3, false);
OPEN_CASE(single_line_10MB, "ja-10m-one-line-utf8.txt", "10 MB", "one line", "UTF-8", 5, 4, false);

// The measuring process of OpenFirstPaint: N times a new editor opens FILE and paints its first
// page; prints "open_s" and each time.
[[maybe_unused]] const bool openTimes = runInsteadWith("--open-times", [](int argc, char** argv) {
    if (argc != 4)
        return 2;
    std::printf("open_s");
    for (int i = 0, n = std::atoi(argv[3]); i < n; ++i) {
        BenchEditor e(QSize(800, 600), true);
        const auto t0 = Clock::now();
        pomira::DocumentFile(e.edit->document()).load(argv[2]);
        e.paint();
        std::printf(" %.6f", secondsSince(t0));
    }
    std::printf("\n");
    return 0;
});

// The open series as one table, after the figures.
[[maybe_unused]] const bool openSeries = printAfterBenchmarks([] {
    if (openRows().empty())
        return;
    std::printf("\nOpen + first paint, medians over the pairs (warm: the process's later opens; first: its first)\n");
    std::printf("%-8s %-9s %-6s %9s %9s %9s %8s %8s %8s\n", "size", "breaks", "code", "warm_s", "first_s", "wc_l_s",
                "x_wc_l", "first_x", "ms_MB");
    for (const OpenRow& r : openRows())
        std::printf("%-8s %-9s %-6s %9.4f %9.4f %9.4f %8.2f %8.2f %8.3f\n", r.size.c_str(), r.breaks.c_str(),
                    r.codePage.c_str(), median(r.warm.program), median(r.first.program), median(r.warm.floor),
                    r.warm.medianRatio(), r.first.medianRatio(), median(r.warm.program) * 1000 / r.sizeMB);
});

// A cold open: the page cache dropped before each open (one in a fresh process) and before each
// wc -l it is taken in turns with. Needs root; the data files are read again afterwards.
void BM_ColdOpen1GiB(benchmark::State& state, const char* name, const char* breaks)
{
    const std::string path = dataFileOrSkip(state, name);
    if (path.empty())
        return;
    if (!canDropPageCache()) {
        state.SkipWithError("dropping the page cache needs root");
        return;
    }
    for (auto _ : state) {
        const Pairs pairs = inTurns(
            3,
            [&] {
                dropPageCache();
                const ChildRun run = runSelf({"--open-times", path, "1"});
                const std::vector<double> t = valuesOf(run.out, "open_s");
                return run.ok && t.size() == 1 ? t[0] : -1;
            },
            [&] {
                dropPageCache();
                return timeCommand({"wc", "-l", path});
            });
        warmDataFiles();
        if (pairs.count() == 0) {
            state.SkipWithError("the measuring process failed");
            return;
        }
        state.counters["open_s"] = median(pairs.program);
        state.counters["wc_l_s"] = median(pairs.floor);
        state.counters["x_wc_l"] = pairs.medianRatio();
        reportFigure({std::string("open 1 GiB (UTF-8, ") + breaks + ") + first paint, page cache dropped", programText(pairs),
                      floorText(pairs, "wc -l (page cache dropped)"), ratioText(pairs, "wc -l"), "≤ 2 × wc -l",
                      pairs.medianRatio() <= 2});
    }
}
BENCHMARK_CAPTURE(BM_ColdOpen1GiB, crlf, "ja-1g-crlf-utf8.txt", "CR LF")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ColdOpen1GiB, lf, "ja-1g-lf-utf8.txt", "LF")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peak resident memory of a process of its own (this program, started again with
// --open-and-paint FILE) that opens a 1 GiB file and paints its first page, against 1.3 × the
// document (the file with its line breaks made CR LF) + 100 MB.
void BM_PeakMemory1GiB(benchmark::State& state, const char* name, const char* breaks)
{
    const std::string path = dataFileOrSkip(state, name);
    if (path.empty())
        return;
    for (auto _ : state) {
        const ChildRun run = runSelf({"--open-and-paint", path});
        const std::vector<double> length = valuesOf(run.out, "document_bytes");
        if (!run.ok || length.size() != 1) {
            state.SkipWithError("the measuring process failed");
            return;
        }
        const double documentMB = length[0] / 1e6;
        const double limit = 1.3 * documentMB + 100;
        state.counters["peak_MB"] = run.peakMB;
        state.counters["limit_MB"] = limit;
        reportFigure({std::string("peak memory, 1 GiB (") + breaks + ") open and painted", grouped(run.peakMB) + " MB",
                      "1.3 × " + grouped(documentMB) + " MB + 100 MB = " + grouped(limit) + " MB",
                      format("%.2f of the limit", run.peakMB / limit), "≤ 1 × the limit", run.peakMB <= limit});
    }
}
BENCHMARK_CAPTURE(BM_PeakMemory1GiB, crlf, "ja-1g-crlf-utf8.txt", "CR LF")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PeakMemory1GiB, lf, "ja-1g-lf-utf8.txt", "LF")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The measuring process of PeakMemory1GiB: open FILE and paint its first page.
[[maybe_unused]] const bool openAndPaint = runInsteadWith("--open-and-paint", [](int argc, char** argv) {
    if (argc != 3)
        return 2;
    BenchEditor e(QSize(800, 600), true);
    pomira::DocumentFile(e.edit->document()).load(argv[2]);
    e.paint();
    std::printf("document_bytes %lld\n", static_cast<long long>(e.edit->document().length()));
    return 0;
});

// An LF file that will not fit the 2^30-byte limit once its line breaks are CR LF: the time to
// the open error in a process of its own (--open-refused FILE), in turns with wc -l of the same
// file, and the memory taken meanwhile.
void BM_RefuseTooLarge1GiB(benchmark::State& state)
{
    const std::string path = dataFileOrSkip(state, "ja-1g-too-large-lf-utf8.txt");
    if (path.empty())
        return;
    double peakMB = 0, takenMB = 0;
    bool opened = false;
    for (auto _ : state) {
        const Pairs pairs = inTurns(
            5,
            [&] {
                const ChildRun run = runSelf({"--open-refused", path});
                const std::vector<double> time = valuesOf(run.out, "refused_s");
                const std::vector<double> before = valuesOf(run.out, "before_MB");
                opened = opened || !valuesOf(run.out, "opened_s").empty();
                if (!run.ok || time.size() != 1 || before.size() != 1)
                    return -1.0;
                peakMB = std::max(peakMB, run.peakMB);
                takenMB = std::max(takenMB, run.peakMB - before[0]);
                return time[0];
            },
            [&] { return timeCommand({"wc", "-l", path}); });
        if (pairs.count() == 0) {
            state.SkipWithError(opened ? "the file was opened" : "the measuring process failed");
            return;
        }
        state.counters["refused_s"] = median(pairs.program);
        state.counters["x_wc_l"] = pairs.medianRatio();
        state.counters["taken_MB"] = takenMB;
        reportFigure({"open error for an LF file of " + grouped(fileMB(path) * 1e6) + " bytes (too large as CR LF)",
                      programText(pairs) + " (fresh processes)", floorText(pairs, "wc -l"), ratioText(pairs, "wc -l"),
                      "≈ wc -l (≤ 1.5 ×)", pairs.medianRatio() <= 1.5});
        reportFigure({"memory taken until that open error (peak resident less before the open)",
                      grouped(takenMB) + " MB (peak " + grouped(peakMB) + " MB)", "file " + grouped(fileMB(path)) + " MB",
                      format("%.2f of the file", takenMB / fileMB(path)), "never taken (≤ 100 MB)", takenMB <= 100});
    }
}
BENCHMARK(BM_RefuseTooLarge1GiB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

[[maybe_unused]] const bool openRefused = runInsteadWith("--open-refused", [](int argc, char** argv) {
    if (argc != 3)
        return 2;
    BenchEditor e(QSize(800, 600), true);
    e.paint();
    std::printf("before_MB %.1f\n", residentMB());
    const auto t0 = Clock::now();
    try {
        pomira::DocumentFile(e.edit->document()).load(argv[2]);
    } catch (const std::exception&) {
        std::printf("refused_s %.6f\n", secondsSince(t0));
        return 0;
    }
    std::printf("opened_s %.6f\n", secondsSince(t0));
    return 0;
});

} // namespace
