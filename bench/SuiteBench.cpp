// The benchmark suite's file figures, each beside a reference tool run on the same file in the same run.
#include "editor/VerticalTextEdit.h"
#include "platform/MessageService.h"
#include "platform/Application.h"
#include "platform/FindDialog.h"
#include "platform/ReplaceDialog.h"
#include "search/SearchCommands.h"
#include "bench/BenchMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

using pomira::bench::dataFile;
using pomira::bench::fileExists;

double fileMB(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) / 1e6 : 0;
}

// Wall time of a shell command (best of `runs`), output discarded.
double timeCommand(const std::string& command, int runs = 3)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        if (std::system((command + " > /dev/null").c_str()) != 0)
            return -1;
        best = std::min(best, secondsSince(t0));
    }
    return best;
}

class SilentMessages : public pomira::MessageService {
public:
    pomira::MessageAnswer show(const pomira::MessageBoxRequest&, QWidget*) override { return pomira::MessageAnswer::Ok; }
};

// A shown editor of a usual window size, as the program has it.
struct Editor {
    SilentMessages messages;
    pomira::Application app{messages};
    QWidget window;
    pomira::VerticalTextEdit* edit = new pomira::VerticalTextEdit(&window);
    pomira::FindDialog* findDialog = new pomira::FindDialog(edit->document().codePage(), &window);
    pomira::ReplaceDialog* replaceDialog = new pomira::ReplaceDialog(edit->document().codePage(), &window);

    explicit Editor(bool wrap = true)
    {
        window.resize(800, 600);
        edit->resize(800, 600);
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

// The data file `name`, or an empty path after marking the benchmark skipped.
std::string dataFileOrSkip(benchmark::State& state, const char* name)
{
    const std::string path = dataFile(name);
    if (fileExists(path))
        return path;
    state.SkipWithError(("missing " + path + ": run bench/run.sh").c_str());
    return {};
}

// Times one typed character and its repaint per iteration; records p50 and p99 in ms.
void timeKeystrokes(benchmark::State& state, Editor& e)
{
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        e.key(Qt::Key_A, Qt::NoModifier, QStringLiteral("あ"));
        ms.push_back(secondsSince(t0) * 1000);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

// Open and first paint against wc -l and cat of the same file.
void BM_OpenFirstPaint(benchmark::State& state, const char* name)
{
    const std::string path = dataFileOrSkip(state, name);
    if (path.empty())
        return;
    const double wc = timeCommand("wc -l '" + path + "'");
    const double cat = timeCommand("cat '" + path + "'");
    double best = 1e9;
    for (auto _ : state) {
        Editor e;
        const auto t0 = Clock::now();
        e.edit->loadFile(path);
        e.paint();
        best = std::min(best, secondsSince(t0));
    }
    state.counters["open_s"] = best;
    state.counters["wc_l_s"] = wc;
    state.counters["cat_s"] = cat;
    state.counters["x_wc_l"] = best / wc;
    state.counters["MB_per_s"] = fileMB(path) / best;
}
BENCHMARK_CAPTURE(BM_OpenFirstPaint, utf8_crlf_1GiB, "ja-1g-crlf-utf8.txt")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenFirstPaint, utf8_lf_1GiB, "ja-1g-lf-utf8.txt")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenFirstPaint, utf8_crlf_100MB, "ja-100m-crlf-utf8.txt")->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenFirstPaint, utf8_lf_100MB, "ja-100m-lf-utf8.txt")->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenFirstPaint, cp932_crlf_100MB, "ja-100m-crlf-cp932.txt")->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenFirstPaint, cp932_lf_100MB, "ja-100m-lf-cp932.txt")->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenFirstPaint, single_line_10MB, "ja-10m-one-line-utf8.txt")->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peak resident memory of a process of its own (this program, started again with
// --open-and-paint FILE) that opens the 1 GiB file and paints its first page.
void BM_PeakMemory1GiB(benchmark::State& state)
{
    const std::string path = dataFileOrSkip(state, "ja-1g-crlf-utf8.txt");
    if (path.empty())
        return;
    long peakKiB = 0;
    for (auto _ : state) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::execl("/proc/self/exe", "SuiteBench", "--open-and-paint", path.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        struct rusage usage{};
        ::wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("the measuring process failed");
        peakKiB = usage.ru_maxrss;
    }
    const double sizeMB = fileMB(path);
    state.counters["peak_MB"] = static_cast<double>(peakKiB) * 1024 / 1e6;
    state.counters["limit_MB"] = 1.3 * sizeMB + 100;
    state.counters["x_limit"] = static_cast<double>(peakKiB) * 1024 / 1e6 / (1.3 * sizeMB + 100);
}
BENCHMARK(BM_PeakMemory1GiB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Find Next from the top for the word that stands only at the very end, against grep -c.
void BM_FindToEnd1GiB(benchmark::State& state)
{
    const std::string path = dataFileOrSkip(state, "ja-1g-crlf-utf8.txt");
    if (path.empty())
        return;
    const double grep = timeCommand("LC_ALL=C grep -c '終端' '" + path + "'");
    Editor e;
    e.edit->loadFile(path);
    const std::string word = pomira::toCodePage(QStringLiteral("終端"));
    double best = 1e9;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const auto at = e.edit->findText(word, 0, e.edit->document().length(), {false, true});
        best = std::min(best, secondsSince(t0));
        if (at < 0)
            state.SkipWithError("the end word was not found");
    }
    state.counters["find_s"] = best;
    state.counters["GB_per_s"] = static_cast<double>(e.edit->document().length()) / 1e9 / best;
    state.counters["grep_c_s"] = grep;
    state.counters["x_grep"] = best / grep;
}
BENCHMARK(BM_FindToEnd1GiB)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Replace All of every 猫 (one per line, about a million) in 100 MB against sed doing the same
// (s///g with match case, s///gI without), then its Undo.
void BM_ReplaceAll100MB(benchmark::State& state)
{
    const std::string path = dataFileOrSkip(state, "ja-100m-crlf-utf8.txt");
    if (path.empty())
        return;
    const bool matchCase = state.range(0) != 0;
    const double sed = timeCommand(std::string("LC_ALL=C sed 's/猫/犬/g") + (matchCase ? "" : "I") + "' '" + path + "'");
    Editor e;
    // The box counts once the dialog has reported it, here by closing.
    e.replaceDialog->execute();
    e.replaceDialog->matchCaseBox()->setChecked(matchCase);
    e.replaceDialog->closeDialog();
    pomira::SearchCommands commands(e.app, e.window, *e.edit, *e.findDialog, *e.replaceDialog);
    const std::string cat = pomira::toCodePage(QStringLiteral("猫"));
    const std::string dog = pomira::toCodePage(QStringLiteral("犬"));
    double best = 1e9, bestUndo = 1e9;
    std::int64_t hits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        e.edit->loadFile(path);
        e.edit->setSelectionStart(0);
        state.ResumeTiming();
        auto t0 = Clock::now();
        hits = commands.replaceAll(cat, dog);
        best = std::min(best, secondsSince(t0));
        t0 = Clock::now();
        e.edit->undo();
        e.paint();
        bestUndo = std::min(bestUndo, secondsSince(t0));
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["replace_all_s"] = best;
    state.counters["undo_s"] = bestUndo;
    state.counters["sed_s"] = sed;
    state.counters["x_sed"] = best / sed;
}
BENCHMARK(BM_ReplaceAll100MB)->ArgName("matchCase")->Arg(1)->Arg(0)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    timeKeystrokes(state, e);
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
    timeKeystrokes(state, e);
}
BENCHMARK(BM_KeystrokeSingleLine10MB)->ArgName("wrap")->Arg(1)->Arg(0)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sees the editor's viewport being painted.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// One key posted to the editor through the window's event queue, as the window system delivers
// it, timed until the event loop has painted the viewport and flushed it to the window (the
// flush follows the paint in the same update request); in ms.
double postedKeystroke(Editor& e, PaintWatch& watch)
{
    watch.painted = false;
    const auto t0 = Clock::now();
    QCoreApplication::postEvent(e.edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("あ")));
    while (!watch.painted)
        QCoreApplication::processEvents();
    return secondsSince(t0) * 1000;
}

void recordPercentiles(benchmark::State& state, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["max_ms"] = ms.back();
}

// The same through the event queue: keys posted to the editor in the middle of the 10 MB
// single line, each timed until its repaint has been flushed.
void BM_PostedKeystrokeSingleLine10MB(benchmark::State& state)
{
    const std::string path = dataFileOrSkip(state, "ja-10m-one-line-utf8.txt");
    if (path.empty())
        return;
    Editor e(state.range(0) != 0);
    PaintWatch watch;
    e.edit->viewport()->installEventFilter(&watch);
    e.edit->setFocus();
    e.edit->loadFile(path);
    e.edit->setSelectionStart(e.edit->document().nextCharStart(e.edit->document().length() / 2 - 4));
    e.edit->setSelectionLength(0);
    e.paint();
    std::vector<double> ms;
    for (auto _ : state)
        ms.push_back(postedKeystroke(e, watch));
    recordPercentiles(state, std::move(ms));
}
BENCHMARK(BM_PostedKeystrokeSingleLine10MB)->ArgName("wrap")->Arg(1)->Arg(0)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first keystroke into a part of the 10 MB line that nothing has laid out yet: before each
// key the caret is put 32 KiB further down the line without scrolling or painting there.
void BM_PostedFirstKeystrokeSingleLine10MB(benchmark::State& state)
{
    const std::string path = dataFileOrSkip(state, "ja-10m-one-line-utf8.txt");
    if (path.empty())
        return;
    Editor e(state.range(0) != 0);
    PaintWatch watch;
    e.edit->viewport()->installEventFilter(&watch);
    e.edit->setFocus();
    e.edit->loadFile(path);
    // From a quarter of the line on, so that the keys stay inside it.
    pomira::TextPos at = e.edit->document().nextCharStart(e.edit->document().length() / 4);
    e.edit->setSelectionStart(at);
    e.edit->setSelectionLength(0);
    e.paint();
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        at = e.edit->document().nextCharStart(at + 32 * 1024);
        e.edit->setSelectionStart(at);
        state.ResumeTiming();
        ms.push_back(postedKeystroke(e, watch));
    }
    recordPercentiles(state, std::move(ms));
}
BENCHMARK(BM_PostedFirstKeystrokeSingleLine10MB)->ArgName("wrap")->Arg(1)->Arg(0)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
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
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
}
BENCHMARK(BM_WrapToggle100MB)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// The measuring process of PeakMemory1GiB: open FILE and paint its first page.
[[maybe_unused]] const bool openAndPaint = pomira::bench::runInsteadWith("--open-and-paint", [](int argc, char** argv) {
    if (argc != 3)
        return 2;
    Editor e;
    e.edit->loadFile(argv[2]);
    e.paint();
    return 0;
});

} // namespace
