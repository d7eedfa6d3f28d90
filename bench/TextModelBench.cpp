// Text model figures: load, save, insert in a 1 GiB text, a million forward replacements and their
// undo, find to the end of 1 GiB, and the memory a 1 GiB document takes.
#include "bench/BenchMain.h"
#include "bench/JapaneseText.h"
#include "editor/file/DocumentFile.h"
#include "editor/text/TextDocument.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace pomira {
namespace {

// Sizes are in bytes. MB100 is decimal (100,000,000) and GiB is binary (1,073,741,824); the cast
// makes the shift happen in TextPos's own type.
constexpr TextPos MB100 = 100'000'000;
constexpr TextPos GiB = TextPos(1) << 30;

// The suite's data files are used instead of text written here when POMIRA_BENCH_DATA names their folder.
using bench::format;
using bench::grouped;
using bench::japaneseText;
using bench::reportFigure;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Both code pages are made on the first call and live until the program ends, so the reference
// handed out outlasts any document built on it.
const CodePage& codePageOf(bool cp932)
{
    static const CodePage utf8(CodePage::Kind::Utf8), sjis(CodePage::Kind::Cp932);
    return cp932 ? sjis : utf8;
}

// A data file of the suite, or one written here once.
std::string dataFile(const std::string& name, TextPos bytes, bool cp932, std::string_view lineBreak)
{
    // A file in the suite's folder is taken as soon as it can be opened; `bytes` and `lineBreak`
    // only matter for a file written here.
    if (const char* dir = std::getenv("POMIRA_BENCH_DATA")) {
        const std::string path = std::string(dir) + "/" + name;
        if (std::ifstream(path).good())
            return path;
    }
    const std::string path = "/tmp/pomira-textmodel-" + name;
    std::ifstream probe(path, std::ios::ate | std::ios::binary);
    // Opening with `ate` puts the position at the end, so tellg() gives the size. A file kept from
    // an earlier run is reused only if its size is exactly `bytes`; one cut short by an
    // interrupted run is written again.
    if (!probe.good() || probe.tellg() != bytes) {
        const std::string text = japaneseText(bytes, codePageOf(cp932), lineBreak);
        // The stream is a temporary, closed and flushed at the end of this statement, so the read
        // below sees the whole file.
        std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    // Reading the file through once brings it into the system's page cache, so that the first
    // timed load is not mostly a measure of the disk.
    std::ifstream warm(path, std::ios::binary);
    std::vector<char> chunk(1 << 22);
    // A short last read fails but still has a gcount, so the loop goes round once more. For
    // 100,000,000 bytes that is 23 full chunks of 4 MiB, one of 3,531,008 bytes, then a read of
    // nothing that ends it.
    while (warm.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || warm.gcount() > 0) {
    }
    return path;
}

// Each round builds a new document and loads the whole file into it. The time is taken before the
// document goes out of scope, so the reported figure leaves out freeing it, while the library's
// own time includes it.
void Load100MB(benchmark::State& state, bool lf, bool cp932)
{
    // The name carries both choices, for example "ja-100m-lf-utf8.txt" for lf without cp932.
    // Save100MB asks for the CR LF UTF-8 name as well and so shares that file.
    const std::string name = std::string("ja-100m-") + (lf ? "lf" : "crlf") + (cp932 ? "-cp932" : "-utf8") + ".txt";
    const std::string path = dataFile(name, MB100, cp932, lf ? "\n" : "\r\n");
    TextPos bytes = 0;
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        TextDocument doc(codePageOf(cp932));
        DocumentFile(doc).load(path);
        // The text may be longer than the file, because LF breaks are held as CR LF. The length is
        // therefore a counter of its own, while the throughput counts the file's 100 MB.
        bytes = doc.length();
        // Asking for the line count is part of the timed work, so any counting left until it is
        // asked for is included.
        benchmark::DoNotOptimize(doc.lineCount());
        times.push_back(secondsSince(t0));
    }
    state.SetBytesProcessed(state.iterations() * MB100);
    state.counters["text bytes"] = static_cast<double>(bytes);
    const bench::Times t = bench::timesOf(times);
    // 0.1 is the file's size in GB: a best time of 0.05 s gives 2.0 GB/s. The empty strings and
    // the final {} mean that this figure is reported without a target.
    reportFigure({std::string("text model: load 100 MB (") + (cp932 ? "CP932, " : "UTF-8, ") + (lf ? "LF" : "CR LF") + ")",
                  bench::warmAndCold(t) + format(", %.1f GB/s", 0.1 / t.min), "", "", "", {}});
}
// The two values after the name are `lf` and `cp932`, in that order. The fixed count keeps the
// library from choosing its own number of loads.
BENCHMARK_CAPTURE(Load100MB, crlf_utf8, false, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK_CAPTURE(Load100MB, lf_utf8, true, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK_CAPTURE(Load100MB, crlf_cp932, false, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK_CAPTURE(Load100MB, lf_cp932, true, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// Stepping back one character at a time through a single CP932 line of a million pairs, from
// its end to its start: each step must cost the same wherever it is in the line.
void StepBackLongLineCp932(benchmark::State& state)
{
    TextDocument doc(codePageOf(true));
    std::string text;
    // Each pair is two bytes, so the line is 2,000,000 bytes long and has no break in it.
    for (int i = 0; i < 1000000; ++i)
        text += "\x82\xa0";
    doc.setText(text);
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        TextPos pos = doc.length();
        // One round is a million steps, from 2,000,000 down to 0. It ends only because each call
        // returns a smaller position than it was given.
        while (pos > 0)
            pos = doc.prevCharStart(pos);
        benchmark::DoNotOptimize(pos);
        times.push_back(secondsSince(t0));
    }
    const bench::Times t = bench::allTimesOf(times);
    // Seconds a round times 1e9, over a million steps, is seconds times 1e3: a round of 0.02 s is
    // 20 ns a step.
    reportFigure({"text model: a step back through one CP932 line of a million characters",
                  format("min %.0f ns, median %.0f ns a step", t.min * 1e3, t.median * 1e3), "", "", "", {}});
    state.counters["ns_per_step"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(StepBackLongLineCp932)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// Steps back from the end of the 50 MB of CP932 whose lines are runs of bytes that could each
// lead a pair, against steps forward over the same characters: a step back must cost no more
// than one forward, far from the line's start too. The first step back finds where the run starts.
void StepBackLeadRuns50MB(benchmark::State& state)
{
    // Without the environment variable the folder is relative to the working directory, so the
    // program must be started from the project's root. Unlike dataFile(), nothing is written here:
    // a missing file skips the benchmark.
    const char* dir = std::getenv("POMIRA_BENCH_DATA");
    const std::string path = std::string(dir ? dir : "build/bench-data") + "/ja-50m-lead-runs-cp932.txt";
    if (!std::ifstream(path).good()) {
        state.SkipWithError(("missing " + path + ": run bench/run.sh").c_str());
        return;
    }
    TextDocument doc(codePageOf(true));
    DocumentFile(doc).load(path);
    constexpr int kSteps = 200'000;
    std::vector<double> back, forward, first;
    for (auto _ : state) {
        doc.setText(doc.text()); // forgets what an earlier round learnt
        auto t0 = Clock::now();
        TextPos pos = doc.prevCharStart(doc.length());
        first.push_back(secondsSince(t0));
        t0 = Clock::now();
        // A CP932 character is at most two bytes, so these steps cover at most 400,000 bytes and
        // stay near the end of the text. The forward loop starts where this one stopped and so
        // goes over the same characters.
        for (int i = 0; i < kSteps; ++i)
            pos = doc.prevCharStart(pos);
        back.push_back(secondsSince(t0) / kSteps);
        t0 = Clock::now();
        for (int i = 0; i < kSteps; ++i)
            pos = doc.nextCharStart(pos);
        forward.push_back(secondsSince(t0) / kSteps);
        benchmark::DoNotOptimize(pos);
    }
    // Medians are compared, so one disturbed round does not decide the verdict. With 30 ns back
    // and 25 ns forward the ratio is 1.20, within the limit of 1.5.
    const bench::Times b = bench::allTimesOf(back), f = bench::allTimesOf(forward), one = bench::allTimesOf(first);
    state.counters["back_ns"] = b.median * 1e9;
    state.counters["forward_ns"] = f.median * 1e9;
    reportFigure({"text model: a step back at the end of 50 MB of CP932 lead-byte runs",
                  format("median %.0f ns a step (the first %.2f ms)", b.median * 1e9, one.median * 1e3),
                  format("a step forward %.0f ns", f.median * 1e9), format("%.2f × a step forward", b.median / f.median),
                  "≤ 1.5 × a step forward", b.median <= 1.5 * f.median});
}
BENCHMARK(StepBackLeadRuns50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Loading happens once, before the timed loop. The document is not edited between rounds, so each
// save writes the same text over the same target, which is removed at the end.
void Save100MB(benchmark::State& state)
{
    TextDocument doc(codePageOf(false));
    DocumentFile file(doc);
    file.load(dataFile("ja-100m-crlf-utf8.txt", MB100, false, "\r\n"));
    const std::string target = "/tmp/pomira-textmodel-save.txt";
    for (auto _ : state)
        file.save(target); // flushed to disk each time
    state.SetBytesProcessed(state.iterations() * doc.length());
    std::remove(target.c_str());
}
BENCHMARK(Save100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// One document shared by the insert and find benchmarks, since building it is costly. It is made
// on first use and never deleted. Whoever edits it must undo the edits and clear the undo record
// before returning, because the next benchmark counts on the original text.
TextDocument& bigDocument()
{
    static TextDocument* doc = [] {
        // The 8 MiB of room covers a million inserted CR LF pairs (2,000,000 bytes), provided each
        // benchmark takes its insertions out again.
        auto* d = new TextDocument(codePageOf(false));
        // A little under 2^30, the longest text there may be, so that insertions have room.
        d->setText(japaneseText(GiB - (8 << 20), codePageOf(false), "\r\n"));
        return d;
    }();
    return *doc;
}

// Three measurements in a row: the first insertion with the gap far away, the million that follow
// in the library's loop, and a first insertion after the gap was brought near in steps. The first
// and third are timed by hand outside the loop, so they stay out of the library's time.
void InsertMiddle1GiB(benchmark::State& state)
{
    TextDocument& doc = bigDocument();
    // Taken before any edit and used again for the third measurement; it still fits there because
    // all insertions have been undone by then.
    const TextPos middle = doc.lineStart(doc.lineCount() / 2);
    // Put the gap at the end, so that the first insertion in the middle moves half the text;
    // the rest are what typing costs.
    doc.replace(doc.length(), 0, "x");
    // Undo takes the "x" out again but leaves the gap near the end, which is all this edit was
    // for. Clearing the record keeps it out of the undo loop further down.
    doc.undo();
    doc.clearUndo();
    const auto t0 = std::chrono::steady_clock::now();
    doc.setSelStart(middle);
    doc.setSelText("x", EditKind::Typing);
    const double firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const auto t1 = std::chrono::steady_clock::now();
    for (auto _ : state)
        doc.setSelText("x", EditKind::Typing);
    // Wall time of the whole loop over its count: 0.05 s for 1,000,000 insertions is 50 ns each.
    const double ns = secondsSince(t1) * 1e9 / static_cast<double>(state.iterations());
    state.counters["first insert ms"] = firstMs;
    reportFigure({"text model: insert a character at the middle of 1 GiB",
                  format("%.0f ns (%s insertions; the first, moving the gap there, %.0f ms)", ns,
                         grouped(static_cast<double>(state.iterations())).c_str(), firstMs),
                  "", "", "", {}});
    // Loops until nothing is left, so it does not matter how many undo steps the typed characters
    // were gathered into.
    while (doc.canUndo())
        doc.undo();
    doc.clearUndo();

    // The same first insertion after the gap was brought from the end in 1 MB steps, as the
    // editor does in idle time.
    doc.replace(doc.length(), 0, "x");
    doc.undo();
    doc.clearUndo();
    doc.setSelStart(middle);
    double worstStepMs = 0;
    const auto t2 = std::chrono::steady_clock::now();
    // Each call may move at most 1 MiB and returns true once the gap is in place. Half of this
    // text is about 508 MiB, so some 508 calls are to be expected.
    for (bool there = false; !there;) {
        const auto s0 = std::chrono::steady_clock::now();
        there = doc.prepareForEditAt(doc.editPosition(), 1 << 20);
        // The longest step is kept as well as the sum, since a single step is what could hold up a
        // key arriving in idle time.
        worstStepMs = std::max(worstStepMs, secondsSince(s0) * 1000);
    }
    const double stepsMs = secondsSince(t2) * 1000;
    const auto t3 = std::chrono::steady_clock::now();
    doc.setSelText("x", EditKind::Typing);
    const double preparedMs = secondsSince(t3) * 1000;
    doc.undo();
    doc.clearUndo();
    state.counters["prepared first insert ms"] = preparedMs;
    reportFigure({"the same, the first after the gap was brought there in 1 MB steps",
                  format("%.3f ms (the steps up to %.2f ms each, %.0f ms in all)", preparedMs, worstStepMs, stepsMs),
                  "", "", "", {}});
}
BENCHMARK(InsertMiddle1GiB)->Unit(benchmark::kNanosecond)->Iterations(1000000);

// Inserts at the start of a line, so each insertion adds an empty line and the line records change
// along with the text. A first insertion that has to move the gap is not timed apart here: 50 ms
// for it would add 50 ns to the average over a million.
void InsertWithLineBreakMiddle1GiB(benchmark::State& state)
{
    TextDocument& doc = bigDocument();
    doc.setSelStart(doc.lineStart(doc.lineCount() / 2 + 7));
    const auto t0 = Clock::now();
    for (auto _ : state)
        doc.setSelText("\r\n", EditKind::Other);
    reportFigure({"text model: insert a line break at the middle of 1 GiB",
                  format("%.0f ns", secondsSince(t0) * 1e9 / static_cast<double>(state.iterations())), "", "", "", {}});
    // Puts the shared document back as it was; FindToEnd1GiB needs its pattern to be the last
    // thing in the text.
    while (doc.canUndo())
        doc.undo();
    doc.clearUndo();
}
BENCHMARK(InsertWithLineBreakMiddle1GiB)->Unit(benchmark::kNanosecond)->Iterations(1000000);

// Searches the whole shared document from position 0 for a pattern expected only at its very end,
// so that a round reads all of the text.
void FindToEnd1GiB(benchmark::State& state, bool matchCase)
{
    TextDocument& doc = bigDocument();
    const std::string pattern = codePageOf(false).fromUnicode(u"終端");
    TextPos at = 0;
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(at = doc.findText(pattern, 0, doc.length(), {false, matchCase}));
        times.push_back(secondsSince(t0));
    }
    // The match must be the last 6 bytes (two characters of three bytes each in UTF-8). An earlier
    // match would mean that less text was read than the GB/s figure claims, so it counts as an
    // error, as does no match.
    if (at != doc.length() - static_cast<TextPos>(pattern.size()))
        state.SkipWithError("the pattern was not found at the end");
    state.SetBytesProcessed(state.iterations() * doc.length());
    const bench::Times t = bench::timesOf(times);
    reportFigure({std::string("text model: find to the end of 1 GiB, ") + (matchCase ? "match case" : "case ignored"),
                  bench::warmAndCold(t) + format(", %.1f GB/s", static_cast<double>(doc.length()) / 1e9 / t.min), "", "", "",
                  {}});
}
BENCHMARK_CAPTURE(FindToEnd1GiB, match_case, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK_CAPTURE(FindToEnd1GiB, folded, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Replaces one match at a time through the selection, as separate edits, then takes them all back
// with one undo. The text is set anew, untimed, before each round.
void ReplaceAll100MB(benchmark::State& state, bool matchCase)
{
    const CodePage& codePage = codePageOf(false);
    const std::string text = japaneseText(MB100, codePage, "\r\n");
    const std::string cat = codePage.fromUnicode(u"猫");
    const std::string dog = codePage.fromUnicode(u"犬");
    TextDocument doc(codePage);
    long long hits = 0;
    double undoMs = 0, replaceMs = 0;
    std::vector<double> replaceTimes, undoTimes;
    for (auto _ : state) {
        state.PauseTiming();
        doc.setText(text);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        hits = 0;
        {
            // The group makes all replacements a single undo step. The enclosing block ends it
            // before doc.undo() below, which is called just once.
            TextDocument::UndoGroup group(doc);
            for (;;) {
                // Searching goes on from the end of the selection instead of the start of the
                // text. The replacement does not contain the pattern, so every pass leaves one
                // match fewer and the loop ends.
                const TextPos start = doc.selStart() + doc.selLength();
                const TextPos at = doc.findText(cat, start, doc.length() - start, {false, matchCase});
                if (at < 0)
                    break;
                doc.setSelStart(at);
                doc.setSelLength(static_cast<TextPos>(cat.size()));
                doc.setSelText(dog);
                ++hits;
            }
        }
        state.PauseTiming();
        // One reading ends the replacement time and starts the undo time. The library's clock is
        // already paused, so undo does not count towards its figure.
        const auto t0 = std::chrono::steady_clock::now();
        replaceMs = std::chrono::duration<double, std::milli>(t0 - start).count();
        doc.undo();
        undoMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        // Kept in seconds, as timesOf() is given them in the other benchmarks.
        replaceTimes.push_back(replaceMs / 1000);
        undoTimes.push_back(undoMs / 1000);
        if (doc.length() != static_cast<TextPos>(text.size()))
            state.SkipWithError("undo did not restore the text");
        state.ResumeTiming();
    }
    state.counters["hits"] = static_cast<double>(hits);
    // This counter is from the last round, while the reported figure uses the fastest one. 500 ms
    // for 1,000,000 hits would be 500 ns; no hits gives 0 instead of a division by zero.
    state.counters["ns per hit"] = hits ? replaceMs * 1e6 / static_cast<double>(hits) : 0;
    state.counters["undo ms"] = undoMs;
    const bench::Times replace = bench::timesOf(replaceTimes), undo = bench::timesOf(undoTimes);
    reportFigure({"text model: " + grouped(static_cast<double>(hits)) + " forward replacements in 100 MB, " +
                      (matchCase ? "match case" : "case ignored"),
                  bench::warmAndCold(replace) + format(", %.0f ns a hit; Undo ", replace.min * 1e9 / static_cast<double>(hits)) +
                      bench::warmAndCold(undo),
                  "", "", "", {}});
}
BENCHMARK_CAPTURE(ReplaceAll100MB, match_case, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(ReplaceAll100MB, folded, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The first two numbers in statm are the total and the resident size, both in pages, hence the
// page size: 250,000 pages of 4,096 bytes are 1,024,000,000 bytes. The result is 0 if the file
// cannot be opened or read.
long residentBytes()
{
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

void Memory1GiB(benchmark::State& state)
{
    // (A 1 GiB LF-only file would pass the length limit once its breaks are CR LF.)
    const std::string path = dataFile("ja-1g-crlf-utf8.txt", GiB, false, "\r\n");
    for (auto _ : state) {
        // The document's cost is the growth in resident memory from before it is built until it is
        // loaded and still alive. The data file was prepared earlier, so its buffers do not fall
        // between the two readings.
        const long before = residentBytes();
        TextDocument doc(codePageOf(false));
        DocumentFile(doc).load(path);
        const long after = residentBytes();
        state.counters["text MB"] = static_cast<double>(doc.length()) / 1e6;
        state.counters["resident MB"] = static_cast<double>(after - before) / 1e6;
        // What the document itself accounts for, to set beside what the system counts as resident.
        state.counters["held MB"] = static_cast<double>(doc.memoryBytes()) / 1e6;
        // For a text of 1,073,741,824 bytes the limit is 1.3 × 1,073.7 + 100, about 1,496 MB.
        state.counters["limit MB"] = (1.3 * static_cast<double>(doc.length()) + 100e6) / 1e6;
        const double residentMB = static_cast<double>(after - before) / 1e6;
        const double limitMB = 1.3 * static_cast<double>(doc.length()) / 1e6 + 100;
        reportFigure({"text model: memory of the 1 GiB document", grouped(residentMB) + " MB resident",
                      "1.3 × " + grouped(static_cast<double>(doc.length()) / 1e6) + " MB + 100 MB = " + grouped(limitMB) + " MB",
                      format("%.2f of the limit", residentMB / limitMB), "≤ 1 × the limit", residentMB <= limitMB});
    }
}
// A single round, because memory freed by an earlier one may stay resident and make the next
// growth look too small.
BENCHMARK(Memory1GiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
} // namespace pomira
