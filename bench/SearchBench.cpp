// Find Next (the editor's own, and through the window from the find dialog's Return to the
// selection painted) and Replace All, each in turns with grep -c or sed on the same file.
#include "bench/BenchEditor.h"
#include "bench/BenchMain.h"
#include "editor/file/DocumentFile.h"
#include "bench/ChildProcess.h"
#include "bench/ProgramWindow.h"
#include "bench/SilentMessages.h"
#include "platform/desktop/Application.h"
#include "search/FindDialog.h"
#include "search/ReplaceDialog.h"
#include "search/SearchCommands.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace pomira::bench;

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// The editor with the search dialogs and the application object their commands report to.
struct SearchEditor : BenchEditor {
    SearchEditor() : BenchEditor(QSize(800, 600), true) {}

    SilentMessages messages;
    pomira::Application app{messages};
    pomira::FindDialog* findDialog = new pomira::FindDialog(edit->document().codePage(), &window);
    pomira::ReplaceDialog* replaceDialog = new pomira::ReplaceDialog(edit->document().codePage(), &window);
};

const char* const kEndWord = "終端"; // stands only at the very end of the data files

// Find Next from the top for the word that stands only at the very end, in turns with grep -c.
void BM_FindToEnd1GiB(benchmark::State& state)
{
    const std::string path = dataFileOrSkip(state, "ja-1g-crlf-utf8.txt");
    if (path.empty())
        return;
    SearchEditor e;
    pomira::DocumentFile(e.edit->document()).load(path);
    const std::string word = pomira::toCodePage(QString::fromUtf8(kEndWord));
    bool found = true;
    for (auto _ : state) {
        const Pairs pairs = inTurns(
            6,
            [&] {
                const auto t0 = Clock::now();
                found = found && e.edit->findText(word, 0, e.edit->document().length(), {false, true}) >= 0;
                return secondsSince(t0);
            },
            [&] { return timeCommand({"grep", "-c", kEndWord, path}); });
        if (!found || pairs.count() == 0) {
            state.SkipWithError("the end word was not found");
            return;
        }
        const double gbps = static_cast<double>(e.edit->document().length()) / 1e9 / allTimesOf(pairs.program).median;
        state.counters["find_s"] = allTimesOf(pairs.program).median;
        state.counters["GB_per_s"] = gbps;
        state.counters["x_grep"] = pairs.medianRatio();
        reportFigure({"Find Next to the end of 1 GiB, match case (the editor's search)",
                      programText(pairs) + format(", %.1f GB/s", gbps), floorText(pairs, "grep -c"),
                      ratioText(pairs, "grep -c"), "≥ 2 GB/s", gbps >= 2});
    }
}
BENCHMARK(BM_FindToEnd1GiB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The path a user takes: the find dialog of the program's window holds the end word, the caret
// stands at the top, and Return goes into the dialog; timed until the editor's viewport has been
// painted with the word selected, in turns with grep -c. Either once the window's idle work (the
// column count) is done, or in a new window as soon as it shows the document.
void BM_WindowFindToEnd1GiB(benchmark::State& state)
{
    const std::string path = dataFileOrSkip(state, "ja-1g-crlf-utf8.txt");
    if (path.empty())
        return;
    const bool settled = state.range(0) != 0;
    const std::string word = pomira::toCodePage(QString::fromUtf8(kEndWord));
    std::unique_ptr<ProgramWindow> window;
    std::string problem;
    const auto findOnce = [&]() -> double {
        if (!window || !settled) {
            window.reset();
            window = std::make_unique<ProgramWindow>(path, true);
            problem = window->problem();
            if (!problem.empty())
                return -1;
        }
        ProgramWindow& w = *window;
        w.caretAt(0);
        if (settled)
            w.settle();
        pomira::FindDialog* dialog = w.window().findDialog();
        w.window().findChild<QAction*>(QStringLiteral("findAction"))->trigger();
        if (!QTest::qWaitForWindowActive(dialog)) {
            problem = "the find dialog did not become active";
            return -1;
        }
        dialog->findEdit()->setText(QString::fromUtf8(kEndWord));
        dialog->matchCaseBox()->setChecked(true);
        QApplication::processEvents();
        const double ms = w.press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), dialog->windowHandle());
        const pomira::TextDocument& doc = w.edit()->document();
        if (doc.selStart() + doc.selLength() != doc.length() || w.edit()->selectedText() != word) {
            problem = "Return in the find dialog did not select the end word";
            return -1;
        }
        dialog->closeDialog();
        return ms / 1000;
    };
    for (auto _ : state) {
        const Pairs pairs = inTurns(settled ? 6 : 4, findOnce, [&] { return timeCommand({"grep", "-c", kEndWord, path}); });
        if (!problem.empty() || pairs.count() == 0) {
            state.SkipWithError(problem.empty() ? "no run" : problem.c_str());
            return;
        }
        state.counters["find_s"] = allTimesOf(pairs.program).median;
        state.counters["x_grep"] = pairs.medianRatio();
        reportFigure({std::string("Find Next to the end of 1 GiB through the window: Return in the find dialog → the "
                                  "selection painted, ") + (settled ? "idle work done" : "as soon as the document shows"),
                      programText(pairs), floorText(pairs, "grep -c"), ratioText(pairs, "grep -c"), "≤ 1 × grep -c",
                      pairs.medianRatio() <= 1});
    }
}
BENCHMARK(BM_WindowFindToEnd1GiB)->ArgName("settled")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Replace All of every 猫 (one per line, about a million) in 100 MB and its paint, in turns with
// sed doing the same (s///g with match case, s///gI without), then its Undo and paint.
void BM_ReplaceAll100MB(benchmark::State& state)
{
    const std::string path = dataFileOrSkip(state, "ja-100m-crlf-utf8.txt");
    if (path.empty())
        return;
    const bool matchCase = state.range(0) != 0;
    const std::string script = std::string("s/猫/犬/g") + (matchCase ? "" : "I");
    const long long lines = std::atoll(commandOutput("LC_ALL=C grep -c '猫' " + quoted(path)).c_str());
    SearchEditor e;
    // The box counts once the dialog has reported it, here by closing.
    e.replaceDialog->execute();
    e.replaceDialog->matchCaseBox()->setChecked(matchCase);
    e.replaceDialog->closeDialog();
    pomira::SearchCommands commands(e.app, e.window, *e.edit, *e.findDialog, *e.replaceDialog);
    const std::string cat = pomira::toCodePage(QStringLiteral("猫"));
    const std::string dog = pomira::toCodePage(QStringLiteral("犬"));
    std::vector<double> undoTimes;
    std::int64_t hits = 0;
    for (auto _ : state) {
        const Pairs pairs = inTurns(
            3,
            [&] {
                pomira::DocumentFile(e.edit->document()).load(path);
                e.edit->setSelectionStart(0);
                e.paint();
                auto t0 = Clock::now();
                hits = commands.replaceAll(cat, dog);
                e.paint();
                const double replace = secondsSince(t0);
                t0 = Clock::now();
                e.edit->undo();
                e.paint();
                undoTimes.push_back(secondsSince(t0));
                return replace;
            },
            [&] { return timeCommand({"sed", script, path}); });
        if (hits != lines || pairs.count() == 0) {
            state.SkipWithError("the hits differ from grep -c");
            return;
        }
        const Times replace = allTimesOf(pairs.program), undo = allTimesOf(undoTimes);
        state.counters["hits"] = static_cast<double>(hits);
        state.counters["replace_all_s"] = replace.median;
        state.counters["undo_s"] = undo.median;
        state.counters["x_sed"] = pairs.medianRatio();
        const std::string which = matchCase ? "match case" : "case ignored";
        reportFigure({"Replace All, " + grouped(static_cast<double>(hits)) + " hits in 100 MB, " + which, programText(pairs),
                      floorText(pairs, "sed " + script) + " (grep -c " + grouped(static_cast<double>(lines)) + ")",
                      ratioText(pairs, "sed"), "≤ 0.5 × sed", pairs.medianRatio() <= 0.5});
        reportFigure({"its Undo, " + which, seconds(undo.median) + " (min " + seconds(undo.min) + ")",
                      "the Replace All " + seconds(replace.median), format("%.2f × the Replace All", undo.median / replace.median),
                      "≤ 1 × the Replace All", undo.median <= replace.median});
    }
}
BENCHMARK(BM_ReplaceAll100MB)->ArgName("matchCase")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
