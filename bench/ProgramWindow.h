// The program's main window for the benchmarks, every service a fake, fed keys where the window
// system hands them to Qt, each timed until the editor's viewport has been painted.
#pragma once

#include "app/MainWindow.h"
#include "editor/view/VerticalTextEdit.h"
#include "platform/desktop/Application.h"
#include "platform/fakes/FakeMessageService.h"
#include "tests/support/FakeWindowServices.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <QWindow>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace pomira::bench {

class ProgramWindow {
public:
    // The window (800 × 600) opens `path` from its command line and the wrap is set; a typed key
    // and Ctrl+Z go in first and must reach the editor and the Undo command.
    ProgramWindow(const std::string& path, bool wrap);
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    // Empty when the window is ready, else what went wrong.
    const std::string& problem() const { return problem_; }
    MainWindow& window() const { return *window_; }
    VerticalTextEdit* edit() const { return window_->editor(); }

    // Puts the caret at `at` and paints there.
    void caretAt(TextPos at);
    // Runs the event loop until the editor's idle-time work is done (50 ms in which every pass of
    // the loop took under a millisecond); in seconds.
    double settle();
    // Runs the event loop for `seconds`.
    void idle(double seconds);

    // A key press into the window (or into `into`, another of the program's windows such as the
    // find dialog), timed until the viewport's paint; the release follows untimed. In ms.
    double press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {},
                 QWindow* into = nullptr);
    // One typed あ.
    double key() { return press(Qt::Key_A, Qt::NoModifier, QStringLiteral("あ")); }
    // Runs `cause` (a scroll bar's jump, a command), timed until the viewport's paint, in ms.
    double untilPainted(const std::function<void()>& cause);

    // What the paints since the last press covered: their count and the pixels of their regions.
    struct Paints {
        int count = 0;
        double pixels = 0;
    };
    const Paints& paints() const { return watch_.paints; }
    double viewportPixels() const;

private:
    class PaintWatch : public QObject {
    public:
        bool painted = false;
        Paints paints;
        bool eventFilter(QObject* watched, QEvent* event) override;
    };

    FakeMessageService messages_;
    Application application_{messages_};
    test::FakeWindowServices fakes_;
    std::unique_ptr<MainWindow> window_;
    PaintWatch watch_;
    std::string problem_;
};

} // namespace pomira::bench
