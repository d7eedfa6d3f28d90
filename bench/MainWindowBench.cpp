// Start-up of the main window up to its first paint, and the dispatch of a menu shortcut.
#include "app/MainWindow.h"
#include "platform/desktop/Application.h"
#include "platform/fakes/FakeMessageService.h"
#include "tests/support/FakeWindowServices.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace pomira;

struct Services {
    FakeMessageService messages;
    Application application{messages};
    pomira::test::FakeWindowServices fakes;
    Services() { application.setTitle(QStringLiteral("ﾎﾟﾐﾗ")); }
    std::unique_ptr<MainWindow> create() { return std::make_unique<MainWindow>(fakes.services(application)); }
};

// Construction with every component, FormCreate, show, and the first paint of the whole window.
void BM_StartUpToFirstPaint(benchmark::State& state)
{
    Services s;
    for (auto _ : state) {
        auto form = s.create();
        form->show();
        form->repaint();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(form.get());
        state.PauseTiming();
        form.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToFirstPaint)->Unit(benchmark::kMillisecond);

// A menu key from the editor through the Edit menu refresh to its command (Ctrl+Z, nothing to undo).
void BM_ShortcutDispatch(benchmark::State& state)
{
    Services s;
    auto form = s.create();
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get())) {
        state.SkipWithError("the window did not become active");
        return;
    }
    form->editor()->setFocus();
    // The keys must reach the window's shortcuts, not the editor.
    int triggered = 0;
    QObject::connect(form->findChild<QAction*>("undoAction"), &QAction::triggered, [&] { ++triggered; });
    form->editor()->replaceSelection("a");
    QTest::keyClick(form->editor(), Qt::Key_Z, Qt::ControlModifier);
    if (triggered != 1 || form->editor()->document().length() != 0) {
        state.SkipWithError("Ctrl+Z did not reach the Undo command");
        return;
    }
    for (auto _ : state)
        QTest::keyClick(form->editor(), Qt::Key_Z, Qt::ControlModifier);
}
BENCHMARK(BM_ShortcutDispatch)->Unit(benchmark::kMicrosecond);

} // namespace
