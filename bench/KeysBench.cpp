// Keys, jumps and wrap toggles sent straight to the editor, its viewport repainted at once: the
// editor's own cost (WindowKeysBench has the keys through the program's window).
#include "bench/BenchEditor.h"
#include "bench/BenchMain.h"
#include "editor/file/DocumentFile.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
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
    BenchEditor e(QSize(800, 600), state.range(0) != 0);
    pomira::DocumentFile(e.edit->document()).load(path);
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
    BenchEditor e(QSize(800, 600), state.range(0) != 0);
    pomira::DocumentFile(e.edit->document()).load(path);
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
    BenchEditor e(QSize(800, 600), true);
    pomira::DocumentFile(e.edit->document()).load(path);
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
    BenchEditor e(QSize(800, 600), true);
    pomira::DocumentFile(e.edit->document()).load(path);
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
    BenchEditor e(QSize(800, 600), true, cp932);
    pomira::DocumentFile(e.edit->document()).load(path);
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

} // namespace
