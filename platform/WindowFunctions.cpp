// The drawing lock and keyboard focus over QWidget.
#include "platform/WindowFunctions.h"

#include <QPointer>
#include <QWidget>

namespace pomira {

namespace {
QPointer<QWidget>& lockedWindow()
{
    static QPointer<QWidget> window;
    return window;
}
} // namespace

bool lockDrawing(QWidget* window)
{
    QPointer<QWidget>& locked = lockedWindow();
    if (window != nullptr) {
        if (locked && locked != window)
            return false;
        locked = window;
        window->setUpdatesEnabled(false);
        return true;
    }
    if (locked) {
        locked->setUpdatesEnabled(true);
        locked->update();
        locked = nullptr;
    }
    return true;
}

void activateAndFocus(QWidget* widget)
{
    if (widget == nullptr)
        return;
    widget->window()->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
}

} // namespace pomira
