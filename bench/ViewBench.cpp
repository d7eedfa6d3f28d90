// Painting and editing in the vertical view: viewport paints, keystrokes, far jumps, long lines, wrap toggles.
#include "editor/VerticalTextEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace pomira;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The suite's data file when bench/run.sh wrote it; otherwise text of about `bytes` made here.
std::string dataFile(const char* name)
{
    const char* dir = std::getenv("POMIRA_BENCH_DATA");
    return std::string(dir ? dir : "build/bench-data") + "/" + name;
}

bool exists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

std::string generated(std::size_t bytes, bool lineBreaks)
{
    const char* words[] = {"吾輩は", "猫である。", "名前は", "まだ無い。", "どこで", "生れたか", "とんと",
                           "見当が", "つかぬ。", "「ちょっと」", "コーヒー", "2026年", "ABC", "text", "１２３", "、"};
    std::mt19937 random(20261220);
    std::string text;
    text.reserve(bytes + 256);
    std::size_t lineStart = 0;
    const std::size_t target = 100;
    while (text.size() < bytes) {
        text += words[random() % std::size(words)];
        if (lineBreaks && text.size() - lineStart >= target - 20 + random() % 40) {
            text += "\r\n";
            lineStart = text.size();
        }
    }
    return text;
}

void load(VerticalTextEdit& edit, const char* file, std::size_t bytes, bool lineBreaks)
{
    const std::string path = dataFile(file);
    if (exists(path))
        edit.loadFile(path);
    else
        edit.document().setText(generated(bytes, lineBreaks));
}

struct View {
    QWidget window;
    VerticalTextEdit* edit = new VerticalTextEdit(&window);
    explicit View(bool wrap)
    {
        window.resize(1000, 700);
        edit->resize(1000, 700);
        edit->setVerticalLayout();
        edit->setWordWrap(wrap);
        window.show();
        QApplication::processEvents();
    }
    void paint() { edit->viewport()->repaint(); }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(edit, &press);
        paint();
    }
};

void percentiles(benchmark::State& state, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["max_ms"] = ms.back();
}

constexpr std::size_t kGiB = std::size_t(1) << 30;

// One shown editor with the 1 GiB document, wrapped as asked.
View& bigView(bool wrap)
{
    static View* view = nullptr;
    if (!view) {
        view = new View(wrap);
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
        t0 = Clock::now();
        v.paint();
        again.push_back(msSince(t0));
    }
    std::sort(first.begin(), first.end());
    std::sort(again.begin(), again.end());
    state.counters["first_ms"] = first[first.size() / 2];
    state.counters["repaint_ms"] = again[again.size() / 2];
}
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
    percentiles(state, ms);
}
BENCHMARK(BM_KeystrokeMiddle1GiB)->ArgName("wrap")->Arg(1)->Arg(0)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ctrl+End then paint, and Ctrl+Home then paint, in 1 GiB.
void BM_FarJump1GiB(benchmark::State& state)
{
    View& v = bigView(state.range(0) != 0);
    v.edit->setSelectionStart(0);
    v.paint();
    std::vector<double> ms;
    bool toEnd = true;
    for (auto _ : state) {
        v.edit->setEditorFont(v.edit->editorFont());
        const auto t0 = Clock::now();
        v.key(toEnd ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
        ms.push_back(msSince(t0));
        toEnd = !toEnd;
    }
    percentiles(state, ms);
}
BENCHMARK(BM_FarJump1GiB)->ArgName("wrap")->Arg(1)->Arg(0)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 10 MB single line: open with its first paint, then keystrokes in its middle.
void BM_SingleLine10MB(benchmark::State& state)
{
    const bool wrap = state.range(0) != 0;
    std::vector<double> open, keys;
    for (auto _ : state) {
        View v(wrap);
        auto t0 = Clock::now();
        load(*v.edit, "ja-10m-one-line-utf8.txt", 10'000'000, false);
        v.paint();
        open.push_back(msSince(t0));
        v.edit->setSelectionStart(v.edit->document().nextCharStart(v.edit->document().length() / 2 - 4));
        v.edit->setSelectionLength(0);
        v.paint();
        for (int i = 0; i < 50; ++i) {
            t0 = Clock::now();
            v.key(Qt::Key_A, Qt::NoModifier, QStringLiteral("あ"));
            keys.push_back(msSince(t0));
        }
    }
    std::sort(open.begin(), open.end());
    state.counters["open_ms"] = open[open.size() / 2];
    percentiles(state, keys);
}
BENCHMARK(BM_SingleLine10MB)->ArgName("wrap")->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Wrap toggled on 100 MB, then the viewport painted.
void BM_WrapToggle100MB(benchmark::State& state)
{
    View v(true);
    load(*v.edit, "ja-100m-crlf-utf8.txt", 100'000'000, true);
    v.edit->setSelectionStart(v.edit->document().lineStart(v.edit->document().lineCount() / 2));
    v.edit->setSelectionLength(0);
    v.paint();
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        v.edit->setWordWrap(!v.edit->wordWrap());
        v.paint();
        ms.push_back(msSince(t0));
    }
    percentiles(state, ms);
}
BENCHMARK(BM_WrapToggle100MB)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qt(argc, argv);
    benchmark::initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
