// The drawing lock over QWidget::setUpdatesEnabled.
#include "platform/desktop/DrawingLock.h"

#include <QWidget>

namespace pomira {

// `held_` records that this object itself switched updates off; the destructor acts on that alone,
// and skips a window already destroyed, whose QPointer reads null.
DrawingLock::DrawingLock(QWidget& window, When when) : window_(&window)
{
    if (when == When::Now)
        lock();
}

DrawingLock::~DrawingLock()
{
    if (held_ && window_) {
        window_->setUpdatesEnabled(true);
        window_->update();
    }
}

void DrawingLock::lock()
{
    if (held_ || !window_ || !window_->updatesEnabled())
        return;
    window_->setUpdatesEnabled(false);
    held_ = true;
}

} // namespace pomira
