// Keys, jumps and wrap toggles: sent to the editor and its viewport repainted at once (the
// editor's own cost), and through the program's window until the viewport's paint.
#include "bench/BenchEditor.h"
#include "bench/BenchMain.h"
#include "bench/ProgramWindow.h"

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace pomira::bench;
using pomira::TextPos;

double threadCpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::string wrapText(bool wrap) { return wrap ? ", wrap on" : ", wrap off"; }

Percentiles recordPercentiles(benchmark::State& state, std::vector<double> ms)
{
    const Percentiles p = percentilesOf(std::move(ms));
    state.counters["p50_ms"] = p.p50;
    state.counters["p99_ms"] = p.p99;
    state.counters["max_ms"] = p.max;
    return p;
}

void reportKeys(const std::string& figure, const Percentiles& p, double targetMs)
{
    reportFigure({figure, format("p50 %.1f / p99 %.1f ms (max %.1f)", p.p50, p.p99, p.max), "", "",
                  format("p99 ≤ %.0f ms", targetMs), p.p99 <= targetMs});
}

// ---------------------------------------------------------------------------------------------
// The editor alone: each key sent to it and its viewport repainted at once.

void timeKeystrokes(benchmark::State& state, BenchEditor& e, const std::string& figure, double targetMs)
{
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        e.key(Qt::Key_A, Qt::NoModifier, QStringLiteral("あ"));
        ms.push_back(secondsSince(t0) * 1000);
    }
    reportKeys(figure + wrapText(e.edit->wordWrap()), recordPercentiles(state, std::move(ms)), targetMs);
}

// Keystroke to repainted viewport in the middle of the 1 GiB document, wrap on and off.
void BM_Keystroke1GiB(benchmark::State& state)
{
    const std::string path = dataFileOrSkip(state, "ja-1g-crlf-utf8.txt");
    if (path.empty())
        return;
    BenchEditor e(state.range(0) != 0);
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
    BenchEditor e(state.range(0) != 0);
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
    BenchEditor e;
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
    BenchEditor e;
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

// ↑ (the previous character) at the end of 50 MB of CP932 whose lines are runs of bytes that could
// all lead a pair, each key with its paint: wall and processor time a key, against ↓ (the next
// character) in the same place.
void BM_StepBackLeadRuns50MB(benchmark::State& state)
{
    const std::string path = dataFileOrSkip(state, "ja-50m-lead-runs-cp932.txt");
    if (path.empty())
        return;
    static const pomira::CodePage cp932(pomira::CodePage::Kind::Cp932);
    BenchEditor e(true, cp932);
    e.edit->loadFile(path);
    e.edit->setSelectionStart(e.edit->document().length());
    e.paint();
    std::vector<double> upMs, upCpu, downCpu;
    for (auto _ : state) {
        const double cpu = threadCpuSeconds();
        const auto t0 = Clock::now();
        e.key(Qt::Key_Up);
        upMs.push_back(secondsSince(t0) * 1000);
        upCpu.push_back((threadCpuSeconds() - cpu) * 1000);
    }
    for (size_t i = 0; i < upMs.size(); ++i) {
        const double cpu = threadCpuSeconds();
        e.key(Qt::Key_Down);
        downCpu.push_back((threadCpuSeconds() - cpu) * 1000);
    }
    const Percentiles wall = recordPercentiles(state, upMs), up = percentilesOf(upCpu), down = percentilesOf(downCpu);
    state.counters["up_cpu_p50_ms"] = up.p50;
    state.counters["down_cpu_p50_ms"] = down.p50;
    reportFigure({"↑ at the end of 50 MB of CP932 lead-byte runs (editor), processor time a key with its paint",
                  format("p50 %.2f / p99 %.2f ms (wall p50 %.2f / p99 %.2f ms)", up.p50, up.p99, wall.p50, wall.p99),
                  format("↓ in the same place p50 %.2f / p99 %.2f ms", down.p50, down.p99),
                  format("%.2f × ↓ (p50)", up.p50 / down.p50), "≤ 1.5 × ↓", up.p50 <= 1.5 * down.p50});
}
BENCHMARK(BM_StepBackLeadRuns50MB)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's window on a data file, or null after marking the benchmark skipped.
std::unique_ptr<ProgramWindow> openWindow(benchmark::State& state, const char* file, bool wrap)
{
    const std::string path = dataFileOrSkip(state, file);
    if (path.empty())
        return {};
    auto w = std::make_unique<ProgramWindow>(path, wrap);
    if (w->problem().empty())
        return w;
    state.SkipWithError(w->problem().c_str());
    return {};
}

// ---------------------------------------------------------------------------------------------
// Keys through the program's window as a user's keys arrive: each key press goes in where the
// window system hands it to Qt (the shortcut map, the top-level window, the focus widget), and
// the event loop runs until the editor's viewport has been painted and flushed to the window
// (the flush follows the paint in the same update request); the release follows untimed.

// Typed keys through the window at one place of a document, wrap on and off. The first keys
// come as soon as the window shows the document (the first of them moves the text's gap there,
// and the editor is still counting columns in idle time); the timed keys come once that is done.
void windowKeys(benchmark::State& state, const char* file, const std::string& figure, bool middleLine)
{
    const std::string path = dataFileOrSkip(state, file);
    if (path.empty())
        return;
    const bool wrap = state.range(0) != 0;
    const auto start = [&](const pomira::TextDocument& d) {
        return middleLine ? d.lineStart(d.lineCount() / 2) : d.nextCharStart(d.length() / 2 - 4);
    };
    // The first key after the window has stood idle for half a second with the caret there, in a
    // window of its own (closed before the next one opens).
    double restedFirst = -1;
    {
        ProgramWindow rested(path, wrap);
        if (rested.problem().empty()) {
            rested.caretAt(start(rested.edit()->document()));
            rested.idle(0.5);
            restedFirst = rested.key();
        }
    }
    ProgramWindow w(path, wrap);
    if (!w.problem().empty()) {
        state.SkipWithError(w.problem().c_str());
        return;
    }
    const pomira::TextDocument& doc = w.edit()->document();
    w.caretAt(start(doc));
    const TextPos before = doc.length();
    std::vector<double> early;
    for (int i = 0; i < 30; ++i)
        early.push_back(w.key());
    const double idle = w.settle();
    std::vector<double> ms;
    for (auto _ : state)
        ms.push_back(w.key());
    if (doc.length() <= before)
        state.SkipWithError("the keys did not reach the editor");
    reportKeys(figure + wrapText(wrap), recordPercentiles(state, std::move(ms)), 8);
    const auto slow = std::count_if(early.begin(), early.end(), [](double k) { return k > 8; });
    state.counters["early_first_ms"] = early.front();
    state.counters["idle_after_s"] = idle;
    reportFigure({"the same, the first 30 keys as soon as the document shows" + wrapText(wrap),
                  format("first %.1f ms, the others up to %.1f ms; %d of 30 over 8 ms", early.front(),
                         *std::max_element(early.begin() + 1, early.end()), static_cast<int>(slow)),
                  "", "", "", {}});
    state.counters["rested_first_ms"] = restedFirst;
    reportFigure({"the same, the first key after the window stood idle for 0.5 s" + wrapText(wrap),
                  format("%.1f ms", restedFirst), "", "", "", {}});
}

void BM_WindowKeystroke1GiB(benchmark::State& state)
{
    windowKeys(state, "ja-1g-crlf-utf8.txt", "key into the window → flushed repaint, middle of 1 GiB", true);
}
BENCHMARK(BM_WindowKeystroke1GiB)->ArgName("wrap")->Arg(1)->Arg(0)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowKeystrokeSingleLine10MB(benchmark::State& state)
{
    windowKeys(state, "ja-10m-one-line-utf8.txt", "key into the window → flushed repaint, 10 MB single line", false);
}
BENCHMARK(BM_WindowKeystrokeSingleLine10MB)->ArgName("wrap")->Arg(1)->Arg(0)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first key into a part of the 10 MB line that nothing has laid out yet: before each key
// the caret is put 32 KiB further down the line without scrolling or painting there.
void BM_WindowFirstKeystrokeSingleLine10MB(benchmark::State& state)
{
    const bool wrap = state.range(0) != 0;
    const auto window = openWindow(state, "ja-10m-one-line-utf8.txt", wrap);
    if (!window)
        return;
    ProgramWindow& w = *window;
    const pomira::TextDocument& doc = w.edit()->document();
    // From a quarter of the line on, so that the keys stay inside it.
    TextPos at = doc.nextCharStart(doc.length() / 4);
    w.caretAt(at);
    w.settle();
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        at = doc.nextCharStart(at + 32 * 1024);
        w.edit()->setSelectionStart(at);
        state.ResumeTiming();
        ms.push_back(w.key());
    }
    reportKeys("first key 32 KiB past the last one, 10 MB single line (window)" + wrapText(wrap),
               recordPercentiles(state, std::move(ms)), 8);
}
BENCHMARK(BM_WindowFirstKeystrokeSingleLine10MB)->ArgName("wrap")->Arg(1)->Arg(0)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// Typing at the start of 100 MB through the window: the time to the paint and how much of the
// viewport each key's paints covered.
void BM_WindowTypingStart100MB(benchmark::State& state)
{
    const bool wrap = state.range(0) != 0;
    const auto window = openWindow(state, "ja-100m-crlf-utf8.txt", wrap);
    if (!window)
        return;
    ProgramWindow& w = *window;
    w.caretAt(0);
    w.settle();
    std::vector<double> ms, shares;
    for (auto _ : state) {
        ms.push_back(w.key());
        shares.push_back(w.paints().pixels / w.viewportPixels());
    }
    const Percentiles p = recordPercentiles(state, std::move(ms));
    const Percentiles share = percentilesOf(shares);
    state.counters["repainted_share_p50"] = share.p50;
    const QSize viewport = w.edit()->viewport()->size();
    reportKeys("key into the window → flushed repaint, start of 100 MB" + wrapText(wrap), p, 8);
    reportFigure({"the same, the part of the viewport a key repaints" + wrapText(wrap),
                  format("p50 %.0f %% / max %.0f %% of %d × %d px", share.p50 * 100, share.max * 100, viewport.width(),
                         viewport.height()),
                  "", "", "the changed columns and the caret", {}});
}
BENCHMARK(BM_WindowTypingStart100MB)->ArgName("wrap")->Arg(1)->Arg(0)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

// Far jumps in a single line through the window, each in a window of its own that has laid out
// nothing but the line's start: Ctrl+End, then Ctrl+Home back, and (in another window) the
// scroll bar's jump to its far end; the time from the key (or the jump) to the first paint.
void BM_WindowFarJumpSingleLine(benchmark::State& state)
{
    const bool large = state.range(0) != 0;
    const bool wrap = state.range(1) != 0;
    const std::string path = dataFileOrSkip(state, large ? "ja-100m-one-line-utf8.txt" : "ja-10m-one-line-utf8.txt");
    if (path.empty())
        return;
    double end = -1, home = -1, bar = -1;
    for (auto _ : state) {
        {
            ProgramWindow w(path, wrap);
            if (!w.problem().empty()) {
                state.SkipWithError(w.problem().c_str());
                return;
            }
            w.settle();
            end = w.press(Qt::Key_End, Qt::ControlModifier);
            if (w.edit()->selectionStart() != w.edit()->document().length())
                state.SkipWithError("Ctrl+End did not reach the end");
            w.settle();
            home = w.press(Qt::Key_Home, Qt::ControlModifier);
        }
        ProgramWindow w(path, wrap);
        w.settle();
        QScrollBar* scroll = wrap ? w.edit()->horizontalScrollBar() : w.edit()->verticalScrollBar();
        bar = w.untilPainted([&] { scroll->triggerAction(QAbstractSlider::SliderToMaximum); });
    }
    const std::string size = large ? "100 MB" : "10 MB";
    state.counters["ctrl_end_ms"] = end;
    state.counters["ctrl_home_ms"] = home;
    state.counters["scroll_bar_ms"] = bar;
    for (const auto& [what, ms] : {std::pair<const char*, double>{"Ctrl+End", end}, {"Ctrl+Home after it", home},
                                   {"the scroll bar's jump to its end", bar}})
        reportFigure({std::string(what) + " → first paint, " + size + " single line (window)" + wrapText(wrap),
                      format("%.1f ms", ms), "", "", "≤ 100 ms", ms <= 100});
}
BENCHMARK(BM_WindowFarJumpSingleLine)->ArgNames({"100MB", "wrap"})->ArgsProduct({{0, 1}, {1, 0}})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
