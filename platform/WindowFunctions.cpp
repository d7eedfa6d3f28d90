// Keyboard focus over QWidget.
#include "platform/WindowFunctions.h"

#include <QWidget>

namespace pomira {

// Moves keyboard focus to a widget by activating its window first, and hands activation back after
// a modal dialog.
void activateAndFocus(QWidget* widget)
{
    if (widget == nullptr)
        return;
    widget->window()->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
}

} // namespace pomira
