// Keyboard focus over QWidget.
#include "platform/desktop/WindowFunctions.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

namespace pomira {

// Both functions activate a window; the first also sets the focus, which brings no keys to a
// widget while its window is inactive.
void activateAndFocus(QWidget* widget)
{
    if (widget == nullptr)
        return;
    widget->window()->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
}

int execReturningFocus(QDialog& dialog)
{
    // The window may be destroyed while the dialog runs; the pointer is then null.
    const QPointer<QWidget> before = QApplication::activeWindow();
    const int result = dialog.exec();
    if (before && before->isVisible() && QApplication::activeWindow() != before)
        before->activateWindow();
    return result;
}

} // namespace pomira
