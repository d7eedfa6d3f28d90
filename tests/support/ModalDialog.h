// Working in a modal dialog from a test: waiting for it to be active, driving it, never leaving it open.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace pomira::test {

// Waits until `window` is the active window (isActiveWindow() is true early for a dialog of an active owner).
inline bool isActive(QWidget* window)
{
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// Runs `open` (which shows a modal dialog and returns when it closes); `drive` does its work on
// the dialog once it is up and active. A dialog still open after `drive` fails the test.
inline void whileModal(const std::function<void()>& open, const std::function<void(QDialog&)>& drive)
{
    bool driven = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no modal dialog opened";
            return;
        }
        EXPECT_TRUE(isActive(dialog));
        drive(*dialog);
        driven = true;
        // A button's access key clicks it a moment later, as a mouse click would be shown.
        if (!QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 1000)) {
            ADD_FAILURE() << "the dialog is still open";
            dialog->reject();
        }
    });
    open();
    EXPECT_TRUE(driven);
}

} // namespace pomira::test
