// The suite's figures (opens, refusal, Find, Replace All, keys into the editor and the window) beside their references.
#include "bench/BenchEditor.h"
#include "bench/BenchMain.h"
#include "bench/SilentMessages.h"
#include "editor/view/VerticalTextEdit.h"
#include "platform/desktop/Application.h"
#include "search/FindDialog.h"
#include "platform/desktop/MessageService.h"
#include "search/ReplaceDialog.h"
#include "search/SearchCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using pomira::bench::BenchEditor;
using pomira::bench::SilentMessages;
using pomira::bench::dataFile;
using pomira::bench::dataFileOrSkip;
using pomira::bench::fileExists;
using pomira::bench::Figure;
using pomira::bench::format;
using pomira::bench::grouped;
using pomira::bench::Percentiles;
using pomira::bench::recordPercentiles;
using pomira::bench::reportKeys;
using pomira::bench::reportFigure;
using pomira::bench::seconds;
using pomira::bench::Times;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double fileMB(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) / 1e6 : 0;
}

// Wall times of `runs` runs of a program (LC_ALL=C, output to /dev/null); empty when it failed.
std::vector<double> timeCommand(const std::vector<std::string>& command, int runs)
{
    std::vector<double> times;
    std::vector<char*> argv;
    for (const std::string& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::setenv("LC_ALL", "C", 1);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // grep -c exits 1 when it counts no line.
        if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
            return {};
        times.push_back(secondsSince(t0));
    }
    return times;
}

// Standard output of a shell command.
std::string commandOutput(const std::string& command)
{
    std::string out;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        ::pclose(p);
    }
    return out;
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// This program started again with `args` in a process of its own: its output, exit status and
// peak resident memory.
struct ChildRun {
    bool ok = false;
    std::string out;
    double peakMB = 0;
};

ChildRun runSelf(const std::vector<std::string>& args)
{
    int fds[2];
    ChildRun run;
    if (::pipe(fds) != 0)
        return run;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> argv{const_cast<char*>("SuiteBench")};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        run.out.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    struct rusage usage{};
    ::wait4(child, &status, 0, &usage);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakMB = static_cast<double>(usage.ru_maxrss) * 1024 / 1e6;
    return run;
}

// The values after `key` in a child's output lines "key value value ...".
std::vector<double> valuesOf(const std::string& out, const std::string& key)
{
    std::istringstream lines(out);
    std::vector<double> values;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word != key)
            continue;
        for (double v; words >> v;)
            values.push_back(v);
    }
    return values;
}

double residentMB()
{
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

// A shown editor of a usual window size in a plain window, with the search dialogs: the editor's
// own figures.
struct Editor : BenchEditor {
    explicit Editor(bool wrap = true) : BenchEditor(QSize(800, 600), wrap) {}

    SilentMessages messages;
    pomira::Application app{messages};
    pomira::FindDialog* findDialog = new pomira::FindDialog(edit->document().codePage(), &window);
    pomira::ReplaceDialog* replaceDialog = new pomira::ReplaceDialog(edit->document().codePage(), &window);
};

// ---------------------------------------------------------------------------------------------
// Open and first complete paint, each file in a fresh process (this program started again with
// --open-times FILE N): the first open there is the cold one, when the process first touches
// its memory; the page cache holds the file throughout, as it does for wc -l.

struct OpenRow {
    std::string size, breaks, codePage;
    double sizeMB = 0;
    Times open, wc, cat;
    double peakMB = 0;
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

std::string openFigureName(const OpenRow& r)
{
    return "open " + r.size + " (" + r.codePage + ", " + r.breaks + ") + first paint";
}

struct OpenCase {
    const char* file;
    const char* size;
    const char* breaks;
    const char* codePage;
    int iterations;
    bool target; // the ≤ 2 × wc -l target is the 1 GiB files'
};

// The figures that the row just measured completes: LF against CR LF of its size, and the growth
// from the size before and to the size after (UTF-8).
void reportDerived(const OpenRow& row)
{
    if (row.codePage != "UTF-8" || (row.breaks != "LF" && row.breaks != "CR LF"))
        return;
    const OpenRow* crlf = findRow(row.size, "CR LF", "UTF-8");
    const OpenRow* lf = findRow(row.size, "LF", "UTF-8");
    if (crlf && lf) {
        const double ratio = lf->open.min / crlf->open.min;
        reportFigure({"open " + row.size + " (UTF-8): LF / CR LF",
                      format("%.2f × (median %.2f ×; first %.2f ×)", ratio, lf->open.median / crlf->open.median,
                             lf->open.first / crlf->open.first),
                      format("wc -l LF / CR LF %.2f ×", lf->wc.min / crlf->wc.min), format("%.2f ×", ratio), "≤ 1.2 ×",
                      ratio <= 1.2});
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
        const double time = b->open.min / a->open.min, size = b->sizeMB / a->sizeMB;
        reportFigure({std::string("open growth ") + sizes[i] + " → " + sizes[i + 1] + " (UTF-8, " + row.breaks + ")",
                      format("time × %.1f (first × %.1f) for size × %.1f", time, b->open.first / a->open.first, size),
                      format("wc -l × %.1f", b->wc.min / a->wc.min), format("%.2f of linear", time / size),
                      "linear (≤ 1.2 of linear)", time / size <= 1.2});
    }
}

void BM_OpenFirstPaint(benchmark::State& state, OpenCase c)
{
    const std::string path = dataFileOrSkip(state, c.file);
    if (path.empty())
        return;
    for (auto _ : state) {
        const ChildRun run = runSelf({"--open-times", path, std::to_string(c.iterations)});
        const std::vector<double> times = valuesOf(run.out, "open_s");
        if (!run.ok || times.size() != static_cast<size_t>(c.iterations)) {
            state.SkipWithError("the measuring process failed");
            return;
        }
        OpenRow row{c.size, c.breaks, c.codePage, fileMB(path), pomira::bench::timesOf(times), {}, {}, run.peakMB};
        row.wc = pomira::bench::allTimesOf(timeCommand({"wc", "-l", path}, 5));
        row.cat = pomira::bench::allTimesOf(timeCommand({"cat", path}, 3));
        state.counters["open_s"] = row.open.min;
        state.counters["median_s"] = row.open.median;
        state.counters["first_s"] = row.open.first;
        state.counters["wc_l_s"] = row.wc.min;
        state.counters["cat_s"] = row.cat.min;
        state.counters["x_wc_l"] = row.open.min / row.wc.min;
        state.counters["first_x_wc_l"] = row.open.first / row.wc.min;
        state.counters["MB_per_s"] = row.sizeMB / row.open.min;
        state.counters["peak_MB"] = row.peakMB;
        openRows().push_back(row);
        const double ratio = row.open.min / row.wc.min;
        Figure f{openFigureName(row), pomira::bench::warmAndCold(row.open),
                 "wc -l " + seconds(row.wc.min) + ", cat " + seconds(row.cat.min),
                 format("%.1f × wc -l (first %.1f ×)", ratio, row.open.first / row.wc.min), "", {}};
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
OPEN_CASE(utf8_crlf_10MB, "ja-10m-crlf-utf8.txt", "10 MB", "CR LF", "UTF-8", 8, false);
OPEN_CASE(utf8_lf_10MB, "ja-10m-lf-utf8.txt", "10 MB", "LF", "UTF-8", 8, false);
OPEN_CASE(utf8_crlf_100MB, "ja-100m-crlf-utf8.txt", "100 MB", "CR LF", "UTF-8", 6, false);
OPEN_CASE(utf8_lf_100MB, "ja-100m-lf-utf8.txt", "100 MB", "LF", "UTF-8", 6, false);
OPEN_CASE(utf8_crlf_1GiB, "ja-1g-crlf-utf8.txt", "1 GiB", "CR LF", "UTF-8", 4, true);
OPEN_CASE(utf8_lf_1GiB, "ja-1g-lf-utf8.txt", "1 GiB", "LF", "UTF-8", 4, true);
OPEN_CASE(cp932_crlf_100MB, "ja-100m-crlf-cp932.txt", "100 MB", "CR LF", "CP932", 6, false);
OPEN_CASE(cp932_lf_100MB, "ja-100m-lf-cp932.txt", "100 MB", "LF", "CP932", 6, false);
OPEN_CASE(single_line_10MB, "ja-10m-one-line-utf8.txt", "10 MB", "one line", "UTF-8", 8, false);

// The measuring process of OpenFirstPaint: N times a new editor opens FILE and paints its first
// page; prints "open_s" and each time.
[[maybe_unused]] const bool openTimes = pomira::bench::runInsteadWith("--open-times", [](int argc, char** argv) {
    if (argc != 4)
        return 2;
    std::printf("open_s");
    for (int i = 0, n = std::atoi(argv[3]); i < n; ++i) {
        Editor e;
        const auto t0 = Clock::now();
        e.edit->loadFile(argv[2]);
        e.paint();
        std::printf(" %.6f", secondsSince(t0));
    }
    std::printf("\n");
    return 0;
});

// The open series as one table, after the figures.
[[maybe_unused]] const bool openSeries = pomira::bench::printAfterBenchmarks([] {
    if (openRows().empty())
        return;
    std::printf("\nOpen + first paint (min / median of the warm opens; the first, cold, open of a fresh process)\n");
    std::printf("%-8s %-9s %-6s %9s %9s %9s %9s %8s %8s %8s %9s\n", "size", "breaks", "code", "min_s", "median_s",
                "first_s", "wc_l_s", "x_wc_l", "first_x", "ms_MB", "peak_MB");
    for (const OpenRow& r : openRows())
        std::printf("%-8s %-9s %-6s %9.4f %9.4f %9.4f %9.4f %8.2f %8.2f %8.3f %9.0f\n", r.size.c_str(), r.breaks.c_str(),
                    r.codePage.c_str(), r.open.min, r.open.median, r.open.first, r.wc.min, r.open.min / r.wc.min,
                    r.open.first / r.wc.min, r.open.min * 1000 / r.sizeMB, r.peakMB);
});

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
        state.counters["document_MB"] = documentMB;
        state.counters["limit_MB"] = limit;
        state.counters["x_limit"] = run.peakMB / limit;
        reportFigure({std::string("peak memory, 1 GiB (") + breaks + ") open and painted", grouped(run.peakMB) + " MB",
                      "1.3 × " + grouped(documentMB) + " MB + 100 MB = " + grouped(limit) + " MB",
                      format("%.2f of the limit", run.peakMB / limit), "≤ 1 × the limit", run.peakMB <= limit});
    }
}
BENCHMARK_CAPTURE(BM_PeakMemory1GiB, crlf, "ja-1g-crlf-utf8.txt", "CR LF")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PeakMemory1GiB, lf, "ja-1g-lf-utf8.txt", "LF")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The measuring process of PeakMemory1GiB: open FILE and paint its first page.
[[maybe_unused]] const bool openAndPaint = pomira::bench::runInsteadWith("--open-and-paint", [](int argc, char** argv) {
    if (argc != 3)
        return 2;
    Editor e;
    e.edit->loadFile(argv[2]);
    e.paint();
    std::printf("document_bytes %lld\n", static_cast<long long>(e.edit->document().length()));
    return 0;
});

// An LF file that will not fit the 2^30-byte limit once its line breaks are CR LF: the time to
// the open error and the memory taken meanwhile, in a process of its own (--open-refused FILE),
// against wc -l of the same file.
void BM_RefuseTooLarge1GiB(benchmark::State& state)
{
    const std::string path = dataFileOrSkip(state, "ja-1g-too-large-lf-utf8.txt");
    if (path.empty())
        return;
    std::vector<double> refused;
    double peakMB = 0, takenMB = 0;
    for (auto _ : state) {
        const ChildRun run = runSelf({"--open-refused", path});
        const std::vector<double> time = valuesOf(run.out, "refused_s");
        const std::vector<double> before = valuesOf(run.out, "before_MB");
        if (!run.ok || time.size() != 1 || before.size() != 1) {
            state.SkipWithError(valuesOf(run.out, "opened_s").empty() ? "the measuring process failed" : "the file was opened");
            return;
        }
        refused.push_back(time[0]);
        peakMB = std::max(peakMB, run.peakMB);
        takenMB = std::max(takenMB, run.peakMB - before[0]);
    }
    const Times t = pomira::bench::allTimesOf(refused);
    const Times wc = pomira::bench::allTimesOf(timeCommand({"wc", "-l", path}, 5));
    state.counters["refused_s"] = t.min;
    state.counters["median_s"] = t.median;
    state.counters["wc_l_s"] = wc.min;
    state.counters["x_wc_l"] = t.min / wc.min;
    state.counters["peak_MB"] = peakMB;
    state.counters["taken_MB"] = takenMB;
    reportFigure({"open error for an LF file of " + grouped(fileMB(path) * 1e6) + " bytes (too large as CR LF)",
                  pomira::bench::minAndMedian(t) + format(" (%d fresh processes)", t.count), "wc -l " + seconds(wc.min),
                  format("%.1f × wc -l", t.min / wc.min), "≈ wc -l (≤ 1.5 ×)", t.min <= 1.5 * wc.min});
    reportFigure({"memory taken until that open error (peak resident less before the open)",
                  grouped(takenMB) + " MB (peak " + grouped(peakMB) + " MB)", "file " + grouped(fileMB(path)) + " MB",
                  format("%.2f of the file", takenMB / fileMB(path)), "never taken (≤ 100 MB)", takenMB <= 100});
}
BENCHMARK(BM_RefuseTooLarge1GiB)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

[[maybe_unused]] const bool openRefused = pomira::bench::runInsteadWith("--open-refused", [](int argc, char** argv) {
    if (argc != 3)
        return 2;
    Editor e;
    e.paint();
    std::printf("before_MB %.1f\n", residentMB());
    const auto t0 = Clock::now();
    try {
        e.edit->loadFile(argv[2]);
    } catch (const std::exception&) {
        std::printf("refused_s %.6f\n", secondsSince(t0));
        return 0;
    }
    std::printf("opened_s %.6f\n", secondsSince(t0));
    return 0;
});

// ---------------------------------------------------------------------------------------------
// Find and Replace All.

// Find Next from the top for the word that stands only at the very end, against grep -c.
void BM_FindToEnd1GiB(benchmark::State& state)
{
    const std::string path = dataFileOrSkip(state, "ja-1g-crlf-utf8.txt");
    if (path.empty())
        return;
    const Times grep = pomira::bench::allTimesOf(timeCommand({"grep", "-c", "終端", path}, 3));
    Editor e;
    e.edit->loadFile(path);
    const std::string word = pomira::toCodePage(QStringLiteral("終端"));
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const auto at = e.edit->findText(word, 0, e.edit->document().length(), {false, true});
        times.push_back(secondsSince(t0));
        if (at < 0)
            state.SkipWithError("the end word was not found");
    }
    const Times find = pomira::bench::timesOf(times);
    const double gbps = static_cast<double>(e.edit->document().length()) / 1e9 / find.min;
    state.counters["find_s"] = find.min;
    state.counters["median_s"] = find.median;
    state.counters["first_s"] = find.first;
    state.counters["GB_per_s"] = gbps;
    state.counters["grep_c_s"] = grep.min;
    state.counters["x_grep"] = find.min / grep.min;
    reportFigure({"Find Next to the end of 1 GiB, match case", pomira::bench::warmAndCold(find) + format(", %.1f GB/s", gbps),
                  "grep -c " + seconds(grep.min), format("%.2f × grep", find.min / grep.min), "≥ 2 GB/s", gbps >= 2});
}
BENCHMARK(BM_FindToEnd1GiB)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();

// Replace All of every 猫 (one per line, about a million) in 100 MB and its paint, against sed
// doing the same (s///g with match case, s///gI without), then its Undo and paint.
void BM_ReplaceAll100MB(benchmark::State& state)
{
    const std::string path = dataFileOrSkip(state, "ja-100m-crlf-utf8.txt");
    if (path.empty())
        return;
    const bool matchCase = state.range(0) != 0;
    const std::string script = std::string("s/猫/犬/g") + (matchCase ? "" : "I");
    const Times sed = pomira::bench::allTimesOf(timeCommand({"sed", script, path}, 3));
    const long long lines = std::atoll(commandOutput("LC_ALL=C grep -c '猫' " + quoted(path)).c_str());
    Editor e;
    // The box counts once the dialog has reported it, here by closing.
    e.replaceDialog->execute();
    e.replaceDialog->matchCaseBox()->setChecked(matchCase);
    e.replaceDialog->closeDialog();
    pomira::SearchCommands commands(e.app, e.window, *e.edit, *e.findDialog, *e.replaceDialog);
    const std::string cat = pomira::toCodePage(QStringLiteral("猫"));
    const std::string dog = pomira::toCodePage(QStringLiteral("犬"));
    std::vector<double> replaceTimes, undoTimes;
    std::int64_t hits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        e.edit->loadFile(path);
        e.edit->setSelectionStart(0);
        e.paint();
        state.ResumeTiming();
        auto t0 = Clock::now();
        hits = commands.replaceAll(cat, dog);
        e.paint();
        replaceTimes.push_back(secondsSince(t0));
        t0 = Clock::now();
        e.edit->undo();
        e.paint();
        undoTimes.push_back(secondsSince(t0));
    }
    if (hits != lines)
        state.SkipWithError("the hits differ from grep -c");
    const Times replace = pomira::bench::timesOf(replaceTimes), undo = pomira::bench::timesOf(undoTimes);
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["replace_all_s"] = replace.min;
    state.counters["median_s"] = replace.median;
    state.counters["first_s"] = replace.first;
    state.counters["undo_s"] = undo.min;
    state.counters["sed_s"] = sed.min;
    state.counters["x_sed"] = replace.min / sed.min;
    const std::string which = matchCase ? "match case" : "case ignored";
    reportFigure({"Replace All, " + grouped(static_cast<double>(hits)) + " hits in 100 MB, " + which,
                  pomira::bench::warmAndCold(replace),
                  "sed " + script + " " + seconds(sed.min) + " (grep -c " + grouped(static_cast<double>(lines)) + ")",
                  format("%.2f × sed", replace.min / sed.min), "≤ 0.5 × sed", replace.min <= 0.5 * sed.min});
    reportFigure({"its Undo, " + which, pomira::bench::warmAndCold(undo), "the Replace All " + seconds(replace.min),
                  format("%.2f × the Replace All", undo.min / replace.min), "≤ 1 × the Replace All",
                  undo.min <= replace.min});
}
BENCHMARK(BM_ReplaceAll100MB)->ArgName("matchCase")->Arg(1)->Arg(0)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------------------------------------
// Keys, jumps and wrap toggles in the editor widget: each key sent to the editor and its
// viewport repainted at once.

void timeKeystrokes(benchmark::State& state, Editor& e, const std::string& figure, double targetMs)
{
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        e.key(Qt::Key_A, Qt::NoModifier, QStringLiteral("あ"));
        ms.push_back(secondsSince(t0) * 1000);
    }
    reportKeys(figure + (e.edit->wordWrap() ? ", wrap on" : ", wrap off"), recordPercentiles(state, std::move(ms)), targetMs);
}

// Keystroke to repainted viewport in the middle of the 1 GiB document, wrap on and off.
void BM_Keystroke1GiB(benchmark::State& state)
{
    const std::string path = dataFileOrSkip(state, "ja-1g-crlf-utf8.txt");
    if (path.empty())
        return;
    Editor e(state.range(0) != 0);
    e.edit->loadFile(path);
    e.edit->setSelectionStart(e.edit->document().lineStart(e.edit->document().lineCount() / 2));
    e.edit->setSelectionLength(0);
    e.paint();
    timeKeystrokes(state, e, "keystroke → repainted viewport (editor), middle of 1 GiB", 16);
}
BENCHMARK(BM_Keystroke1GiB)->ArgName("wrap")->Arg(1)->Arg(0)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keystrokes in the middle of the 10 MB single line.
void BM_KeystrokeSingleLine10MB(benchmark::State& state)
{
    const std::string path = dataFileOrSkip(state, "ja-10m-one-line-utf8.txt");
    if (path.empty())
        return;
    Editor e(state.range(0) != 0);
    e.edit->loadFile(path);
    e.edit->setSelectionStart(e.edit->document().nextCharStart(e.edit->document().length() / 2 - 4));
    e.paint();
    timeKeystrokes(state, e, "keystroke → repainted viewport (editor), 10 MB single line", 8);
}
BENCHMARK(BM_KeystrokeSingleLine10MB)->ArgName("wrap")->Arg(1)->Arg(0)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// A far jump (Ctrl+End) and back (Ctrl+Home) in 1 GiB, each with its paint.
void BM_FarJump1GiB(benchmark::State& state)
{
    const std::string path = dataFileOrSkip(state, "ja-1g-crlf-utf8.txt");
    if (path.empty())
        return;
    Editor e;
    e.edit->loadFile(path);
    e.paint();
    std::vector<double> ms;
    bool toEnd = true;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        e.key(toEnd ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
        ms.push_back(secondsSince(t0) * 1000);
        toEnd = !toEnd;
    }
    const Percentiles p = recordPercentiles(state, std::move(ms));
    reportFigure({"Ctrl+End / Ctrl+Home and paint, 1 GiB", format("p50 %.1f / max %.1f ms", p.p50, p.max), "", "", "≤ 16 ms",
                  p.max <= 16});
}
BENCHMARK(BM_FarJump1GiB)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// Wrap toggled on a 100 MB document, then the viewport painted.
void BM_WrapToggle100MB(benchmark::State& state)
{
    const std::string path = dataFileOrSkip(state, "ja-100m-crlf-utf8.txt");
    if (path.empty())
        return;
    Editor e;
    e.edit->loadFile(path);
    e.edit->setSelectionStart(e.edit->document().lineStart(e.edit->document().lineCount() / 2));
    e.paint();
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        e.edit->beginUpdate();
        e.edit->setWordWrap(!e.edit->wordWrap());
        e.edit->endUpdate();
        e.paint();
        ms.push_back(secondsSince(t0) * 1000);
    }
    const Percentiles p = recordPercentiles(state, std::move(ms));
    reportFigure({"wrap toggle on 100 MB and paint", format("p50 %.1f / max %.1f ms", p.p50, p.max), "", "", "≤ 100 ms",
                  p.max <= 100});
}
BENCHMARK(BM_WrapToggle100MB)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
