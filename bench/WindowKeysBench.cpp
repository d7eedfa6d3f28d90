// Keys through the program's window as a user's keys arrive, until the editor's viewport has been
// painted: typing in 1 GiB, in single lines and at the start of 100 MB (with the part of the
// viewport a key repaints), and far jumps in single lines of 10 MB and 100 MB.
#include "bench/BenchMain.h"
#include "bench/ProgramWindow.h"

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace pomira::bench;
using pomira::TextPos;

std::string wrapText(bool wrap) { return wrap ? ", wrap on" : ", wrap off"; }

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
// scroll bar's jump to its far end; the time from the key (or the jump) to the first paint, five
// windows each. The 100 MB line's figures are set beside the 10 MB line's (run before them): a far
// jump must not take longer in a longer line.
void BM_WindowFarJumpSingleLine(benchmark::State& state)
{
    const bool large = state.range(0) != 0;
    const bool wrap = state.range(1) != 0;
    const std::string path = dataFileOrSkip(state, large ? "ja-100m-one-line-utf8.txt" : "ja-10m-one-line-utf8.txt");
    if (path.empty())
        return;
    constexpr int kWindows = 5;
    std::vector<double> end, home, bar;
    for (auto _ : state) {
        for (int i = 0; i < kWindows; ++i) {
            {
                ProgramWindow w(path, wrap);
                if (!w.problem().empty()) {
                    state.SkipWithError(w.problem().c_str());
                    return;
                }
                w.settle();
                end.push_back(w.press(Qt::Key_End, Qt::ControlModifier));
                if (w.edit()->selectionStart() != w.edit()->document().length())
                    state.SkipWithError("Ctrl+End did not reach the end");
                home.push_back(w.press(Qt::Key_Home, Qt::ControlModifier));
            }
            ProgramWindow w(path, wrap);
            w.settle();
            QScrollBar* scroll = wrap ? w.edit()->horizontalScrollBar() : w.edit()->verticalScrollBar();
            bar.push_back(w.untilPainted([&] { scroll->triggerAction(QAbstractSlider::SliderToMaximum); }));
            if (w.edit()->cellRect(w.edit()->document().prevCharStart(w.edit()->document().length())).isEmpty())
                state.SkipWithError("the scroll bar's end does not show the line's end");
        }
    }
    const std::string size = large ? "100 MB" : "10 MB";
    // The 10 MB line's medians, by what and wrap, for the 100 MB line's growth.
    static std::map<std::string, double> tenMegabytes;
    for (const auto& [what, ms] : {std::pair<const char*, std::vector<double>*>{"Ctrl+End", &end}, {"Ctrl+Home after it", &home},
                                   {"the scroll bar's jump to its end", &bar}}) {
        const Percentiles p = percentilesOf(*ms);
        state.counters[std::string(what) + " p50 ms"] = p.p50;
        reportFigure({std::string(what) + " → first paint, " + size + " single line (window)" + wrapText(wrap),
                      format("p50 %.1f / max %.1f ms (%d windows)", p.p50, p.max, kWindows), "", "", "≤ 100 ms",
                      p.max <= 100});
        const std::string key = std::string(what) + wrapText(wrap);
        if (!large) {
            tenMegabytes[key] = p.p50;
        } else if (const auto found = tenMegabytes.find(key); found != tenMegabytes.end()) {
            // Within a millisecond the figures are the timer's and the event loop's: no growth.
            const double growth = p.p50 / found->second;
            reportFigure({std::string(what) + " growth 10 MB → 100 MB single line (window)" + wrapText(wrap),
                          format("time × %.2f for size × 10 (medians %.1f → %.1f ms)", growth, found->second, p.p50),
                          "", "", "not growing (≤ 1.5 × or ≤ 1 ms more)", growth <= 1.5 || p.p50 - found->second <= 1});
        }
    }
}
BENCHMARK(BM_WindowFarJumpSingleLine)->ArgNames({"100MB", "wrap"})->ArgsProduct({{0, 1}, {1, 0}})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
