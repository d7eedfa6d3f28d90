// The main window driven by keys as the window system hands them to Qt, for the benchmarks.
#include "bench/ProgramWindow.h"

#include <QAction>
#include <QApplication>
#include <QPaintEvent>
#include <QTest>
#include <QWindow>

namespace pomira::bench {

namespace {
// Opens a file in a real main window, feeds key events to it and times how long the viewport takes
// to paint. The constructor prepares the window and checks that keys arrive, leaving a text in
// problem_ when something fails. The timed path runs from press through untilPainted, which resets
// the shared watch_, sends the key and processes events until the event filter on the viewport has
// seen a paint. settle and idle let pending work run between measurements.
double secondsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
} // namespace

bool ProgramWindow::PaintWatch::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        painted = true;
        ++paints.count;
        // Adds up over all paints since the last reset, so an area painted twice counts twice: two
        // paints of 20 by 400 give 16000.
        for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
            paints.pixels += static_cast<double>(r.width()) * r.height();
    }
    // False passes the event on, so the viewport still paints itself.
    return false;
}

ProgramWindow::ProgramWindow(const std::string& path, bool wrap)
{
    application_.setTitle(QStringLiteral("ﾎﾟﾐﾗ"));
    window_ = std::make_unique<MainWindow>(fakes_.services(application_, {path}));
    window_->resize(800, 600);
    window_->show();
    window_->activateWindow();
    if (!QTest::qWaitForWindowActive(window_.get()))
        problem_ = "the window did not become active";
    else if (!messages_.shown.empty())
        problem_ = "the file did not open";
    auto* wrapAction = window_->findChild<QAction*>(QStringLiteral("wordWrapAction"));
    if (wrapAction && wrapAction->isChecked() != wrap)
        wrapAction->trigger();
    if (edit()->wordWrap() != wrap)
        problem_ = "the wrap command did not change the wrap";
    edit()->setFocus();
    edit()->viewport()->installEventFilter(&watch_);
    // Handles events still pending from the set-up before the key check begins.
    QApplication::processEvents();
    // The keys go in where a shortcut does: a typed key and Ctrl+Z, which must reach the Undo
    // command and take the key back.
    int undone = 0;
    if (auto* undo = window_->findChild<QAction*>(QStringLiteral("undoAction")))
        QObject::connect(undo, &QAction::triggered, [&undone] { ++undone; });
    const TextPos length = edit()->document().length();
    key();
    const bool typed = edit()->document().length() > length;
    qt_handleKeyEvent(window_->windowHandle(), QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    qt_handleKeyEvent(window_->windowHandle(), QEvent::KeyRelease, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    // An earlier problem is kept, as it is nearer to the cause than this check, which would
    // probably fail too.
    if (problem_.empty() && (!typed || undone != 1 || edit()->document().length() != length))
        problem_ = "a key and Ctrl+Z into the window did not reach the editor and the Undo command";
}

void ProgramWindow::caretAt(TextPos at)
{
    edit()->setSelectionStart(at);
    edit()->setSelectionLength(0);
    edit()->viewport()->repaint();
    QApplication::processEvents();
}

// Returns once no pass of 1 ms or more has occurred for 50 ms, or after about 120 s. The result
// includes the quiet time: if the last busy pass ends at 300 ms, it is about 350 ms.
double ProgramWindow::settle()
{
    const auto t0 = std::chrono::steady_clock::now();
    auto quietSince = t0;
    while (secondsSince(quietSince) < 0.05 && secondsSince(t0) < 120) {
        const auto pass = std::chrono::steady_clock::now();
        QCoreApplication::processEvents();
        if (secondsSince(pass) >= 0.001)
            quietSince = std::chrono::steady_clock::now();
    }
    return secondsSince(t0);
}

void ProgramWindow::idle(double seconds)
{
    const auto t0 = std::chrono::steady_clock::now();
    // The 10 ms limit on a pass brings the loop back to check the time while events keep coming.
    while (secondsSince(t0) < seconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

double ProgramWindow::press(int key, Qt::KeyboardModifiers modifiers, const QString& text, QWindow* into)
{
    QWindow* target = into ? into : window_->windowHandle();
    const double ms = untilPainted([&] { qt_handleKeyEvent(target, QEvent::KeyPress, key, modifiers, text); });
    // The release is sent after the time is taken, so its handling is not in the result.
    qt_handleKeyEvent(target, QEvent::KeyRelease, key, modifiers, text);
    return ms;
}

double ProgramWindow::untilPainted(const std::function<void()>& cause)
{
    // Reset before the cause runs, because a paint may happen inside it; the loop below is then
    // skipped. Without a paint the wait ends after about 600 s and that time is returned.
    watch_.paints = {};
    watch_.painted = false;
    const auto t0 = std::chrono::steady_clock::now();
    cause();
    while (!watch_.painted && secondsSince(t0) < 600)
        QCoreApplication::processEvents();
    return secondsSince(t0) * 1000;
}

// In the same units as paints.pixels, so the two can be compared.
double ProgramWindow::viewportPixels() const
{
    const QRect r = edit()->viewport()->rect();
    return static_cast<double>(r.width()) * r.height();
}

} // namespace pomira::bench
