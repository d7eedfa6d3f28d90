// Keys through the program's window as a user's keys arrive: the main window (with the fakes of
// its services) opens the file from its command line; each key press goes in where the window
// system hands it to Qt (the shortcut map, the top-level window, the focus widget), and the event
// loop runs until the editor's viewport has been painted and flushed to the window (the flush
// follows the paint in the same update request); the release follows untimed.
#include "app/MainWindow.h"
#include "bench/BenchMain.h"
#include "platform/desktop/Application.h"
#include "platform/fakes/FakeMessageService.h"
#include "tests/support/FakeWindowServices.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using pomira::bench::dataFileOrSkip;
using pomira::bench::format;
using pomira::bench::recordPercentiles;
using pomira::bench::reportFigure;
using pomira::bench::reportKeys;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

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

struct ProgramWindow {
    pomira::FakeMessageService messages;
    pomira::Application application{messages};
    pomira::test::FakeWindowServices fakes;
    std::unique_ptr<pomira::MainWindow> window;
    PaintWatch watch;

    // Empty when the window is ready, else what went wrong.
    std::string problem;

    ProgramWindow(const std::string& path, bool wrap)
    {
        application.setTitle(QStringLiteral("ﾎﾟﾐﾗ"));
        window = std::make_unique<pomira::MainWindow>(fakes.services(application, {path}));
        window->resize(800, 600);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            problem = "the window did not become active";
        else if (!messages.shown.empty())
            problem = "the file did not open";
        auto* wrapAction = window->findChild<QAction*>(QStringLiteral("wordWrapAction"));
        if (wrapAction && wrapAction->isChecked() != wrap)
            wrapAction->trigger();
        if (edit()->wordWrap() != wrap)
            problem = "the wrap command did not change the wrap";
        edit()->setFocus();
        edit()->viewport()->installEventFilter(&watch);
        QApplication::processEvents();
        // The keys go in where a shortcut does: a typed key and Ctrl+Z, which must reach the Undo
        // command and take the key back.
        int undone = 0;
        if (auto* undo = window->findChild<QAction*>(QStringLiteral("undoAction")))
            QObject::connect(undo, &QAction::triggered, [&undone] { ++undone; });
        const pomira::TextPos length = edit()->document().length();
        key();
        const bool typed = edit()->document().length() > length;
        qt_handleKeyEvent(window->windowHandle(), QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
        qt_handleKeyEvent(window->windowHandle(), QEvent::KeyRelease, Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
        if (problem.empty() && (!typed || undone != 1 || edit()->document().length() != length))
            problem = "a key and Ctrl+Z into the window did not reach the editor and the Undo command";
    }
    pomira::VerticalTextEdit* edit() const { return window->editor(); }
    // Puts the caret at `at` and paints there.
    void caretAt(pomira::TextPos at)
    {
        edit()->setSelectionStart(at);
        edit()->setSelectionLength(0);
        edit()->viewport()->repaint();
        QApplication::processEvents();
    }
    // Runs the event loop until the editor's work in idle time (the column count of a large
    // document) is done: 50 ms in which every pass of the loop took under a millisecond. In seconds.
    double settle()
    {
        const auto t0 = Clock::now();
        auto quietSince = t0;
        while (secondsSince(quietSince) < 0.05 && secondsSince(t0) < 120) {
            const auto pass = Clock::now();
            QCoreApplication::processEvents();
            if (secondsSince(pass) >= 0.001)
                quietSince = Clock::now();
        }
        return secondsSince(t0);
    }
    // One typed あ, in ms.
    double key()
    {
        watch.painted = false;
        const auto t0 = Clock::now();
        qt_handleKeyEvent(window->windowHandle(), QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("あ"));
        while (!watch.painted)
            QCoreApplication::processEvents();
        const double ms = secondsSince(t0) * 1000;
        qt_handleKeyEvent(window->windowHandle(), QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("あ"));
        return ms;
    }
};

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
        if (rested.problem.empty()) {
            rested.caretAt(start(rested.edit()->document()));
            const auto t0 = Clock::now();
            while (secondsSince(t0) < 0.5)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            restedFirst = rested.key();
        }
    }
    ProgramWindow w(path, wrap);
    if (!w.problem.empty()) {
        state.SkipWithError(w.problem.c_str());
        return;
    }
    const pomira::TextDocument& doc = w.edit()->document();
    w.caretAt(start(doc));
    const pomira::TextPos before = doc.length();
    std::vector<double> early;
    for (int i = 0; i < 30; ++i)
        early.push_back(w.key());
    const double idle = w.settle();
    std::vector<double> ms;
    for (auto _ : state)
        ms.push_back(w.key());
    if (doc.length() <= before)
        state.SkipWithError("the keys did not reach the editor");
    const std::string wrapText = wrap ? ", wrap on" : ", wrap off";
    reportKeys(figure + wrapText, recordPercentiles(state, std::move(ms)), 8);
    const auto slow = std::count_if(early.begin(), early.end(), [](double k) { return k > 8; });
    state.counters["early_first_ms"] = early.front();
    state.counters["early_max_rest_ms"] = *std::max_element(early.begin() + 1, early.end());
    state.counters["early_over_8ms"] = static_cast<double>(slow);
    state.counters["idle_after_s"] = idle;
    reportFigure({"the same, the first 30 keys as soon as the document shows" + wrapText,
                  format("first %.1f ms, the others up to %.1f ms; %d of 30 over 8 ms", early.front(),
                         *std::max_element(early.begin() + 1, early.end()), static_cast<int>(slow)),
                  "", "", "", {}});
    state.counters["rested_first_ms"] = restedFirst;
    reportFigure({"the same, the first key after the window stood idle for 0.5 s" + wrapText,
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
    const std::string path = dataFileOrSkip(state, "ja-10m-one-line-utf8.txt");
    if (path.empty())
        return;
    const bool wrap = state.range(0) != 0;
    ProgramWindow w(path, wrap);
    if (!w.problem.empty()) {
        state.SkipWithError(w.problem.c_str());
        return;
    }
    const pomira::TextDocument& doc = w.edit()->document();
    // From a quarter of the line on, so that the keys stay inside it.
    pomira::TextPos at = doc.nextCharStart(doc.length() / 4);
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
    reportKeys(std::string("first key 32 KiB past the last one, 10 MB single line (window)") + (wrap ? ", wrap on" : ", wrap off"),
               recordPercentiles(state, std::move(ms)), 8);
}
BENCHMARK(BM_WindowFirstKeystrokeSingleLine10MB)->ArgName("wrap")->Arg(1)->Arg(0)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
