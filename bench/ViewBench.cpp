// Painting and editing in the vertical view: viewport paints and keystrokes in 1 GiB (the suite has the rest).
#include "bench/BenchEditor.h"
#include "bench/BenchMain.h"
#include "bench/JapaneseText.h"
#include "editor/file/DocumentFile.h"
#include "editor/view/VerticalTextEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace pomira;
using Clock = std::chrono::steady_clock;

// Drives a real, shown VerticalTextEdit and times it from input to finished paint. bigView makes
// one View on first use, load fills it with the 1 GiB text, and both cases then share it,
// switching word wrap as they need. Each case places the caret first and times only the paints or
// keystrokes. Typed text is not undone, so the document grows a little from one keystroke run to
// the next.
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The suite's data file when bench/run.sh wrote it; otherwise text of about `bytes` made here.
void load(VerticalTextEdit& edit, const char* file, std::size_t bytes, bool lineBreaks)
{
    const std::string path = bench::dataFile(file);
    if (bench::fileExists(path))
        DocumentFile(edit.document()).load(path);
    else
        edit.document().setText(bench::japaneseText(static_cast<std::int64_t>(bytes), edit.document().codePage(),
                                                    lineBreaks ? "\r\n" : ""));
}

using View = bench::BenchEditor;

constexpr std::size_t kGiB = std::size_t(1) << 30;

// One shown editor with the 1 GiB document, wrapped as asked.
View& bigView(bool wrap)
{
    static View* view = nullptr;
    if (!view) {
        view = new View(QSize(1000, 700), wrap);
        load(*view->edit, "ja-1g-crlf-utf8.txt", kGiB - 4096, true);
    }
    view->edit->setWordWrap(wrap);
    return *view;
}

// One full viewport painted at the start, middle or end of 1 GiB: a first paint (the columns
// laid out) and a repaint of what is laid out already.
void BM_PaintViewport1GiB(benchmark::State& state)
{
    const bool wrap = state.range(0) != 0;
    View& v = bigView(wrap);
    const TextDocument& doc = v.edit->document();
    // Indexed by the second benchmark argument, in the same order as places below.
    const TextPos where[] = {0, doc.lineStart(doc.lineCount() / 2), doc.length()};
    v.edit->setSelectionStart(where[state.range(1)]);
    v.edit->setSelectionLength(0);
    std::vector<double> first, again;
    for (auto _ : state) {
        v.edit->setEditorFont(v.edit->editorFont()); // forgets every layout
        v.edit->setSelectionLength(0);
        auto t0 = Clock::now();
        v.paint();
        first.push_back(msSince(t0));
        // Nothing has changed since the first paint, so this one measures drawing without laying
        // out.
        t0 = Clock::now();
        v.paint();
        again.push_back(msSince(t0));
    }
    std::sort(first.begin(), first.end());
    std::sort(again.begin(), again.end());
    // With 10 passes this is index 5, the upper of the two middle values.
    state.counters["first_ms"] = first[first.size() / 2];
    state.counters["repaint_ms"] = again[again.size() / 2];
    const char* places[] = {"start", "middle", "end"};
    bench::reportFigure({std::string("viewport paint, 1 GiB, ") + places[state.range(1)] + (wrap ? ", wrap on" : ", wrap off"),
                         bench::format("first paint median %.2f ms (max %.2f), repaint median %.2f ms (max %.2f)",
                                       first[first.size() / 2], first.back(), again[again.size() / 2], again.back()),
                         "", "", "", {}});
}
// Both wrap settings at all three places, six runs in all.
BENCHMARK(BM_PaintViewport1GiB)
    ->ArgNames({"wrap", "at"})
    ->ArgsProduct({{1, 0}, {0, 1, 2}})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Keystroke to repainted viewport in the middle of 1 GiB.
void BM_KeystrokeMiddle1GiB(benchmark::State& state)
{
    View& v = bigView(state.range(0) != 0);
    const TextDocument& doc = v.edit->document();
    v.edit->setSelectionStart(doc.lineStart(doc.lineCount() / 2) + 3);
    v.edit->setSelectionLength(0);
    v.paint();
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (++i % 20 == 0)
            v.key(Qt::Key_Return);
        else
            v.key(Qt::Key_A, Qt::NoModifier, QStringLiteral("あ"));
        ms.push_back(msSince(t0));
    }
    bench::reportKeys(std::string("keystrokes, a line break every 20th, middle of 1 GiB (editor)") +
                          (state.range(0) != 0 ? ", wrap on" : ", wrap off"),
                      bench::recordPercentiles(state, std::move(ms)), 16);
}
BENCHMARK(BM_KeystrokeMiddle1GiB)->ArgName("wrap")->Arg(1)->Arg(0)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
