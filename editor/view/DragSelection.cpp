// Selecting with the left button: hit tests through the geometry, scrolling on a timer while the pointer is outside.
#include "editor/view/DragSelection.h"

#include <QTimerEvent>
#include <QWidget>

#include <algorithm>

namespace pomira {

namespace {
constexpr int kAutoScrollMs = 50;
} // namespace

void DragSelection::press(QPointF point, bool extend)
{
    actions_.moveCaret(geometry_.hitPosition(point), extend);
    dragging_ = true;
    point_ = point;
}

void DragSelection::move(QPointF point)
{
    // Kept for the timer, which scrolls again while the pointer rests outside and sends no moves.
    point_ = point;
    if (viewport_.rect().contains(point.toPoint())) {
        timer_.stop();
        actions_.selectTo(geometry_.hitPosition(point));
    } else if (!timer_.isActive()) {
        // The first step runs at once and the next ones every 50 ms. Moves while the timer runs
        // only update the point, so shaking the mouse does not scroll faster.
        timer_.start(kAutoScrollMs, this);
        autoScroll();
    }
}

void DragSelection::end()
{
    dragging_ = false;
    timer_.stop();
}

void DragSelection::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timer_.timerId())
        autoScroll();
    else
        QObject::timerEvent(event);
}

void DragSelection::autoScroll()
{
    const QRect r = viewport_.rect();
    // Left of the viewport lie later columns, hence the positive step.
    if (point_.x() < r.left())
        actions_.scrollColumns(1);
    else if (point_.x() > r.right())
        actions_.scrollColumns(-1);
    const int em = static_cast<int>(geometry_.emSize());
    if (point_.y() < r.top())
        actions_.scrollDown(-em);
    else if (point_.y() > r.bottom())
        actions_.scrollDown(em);
    // The hit test comes after the scrolling, so the selection reaches the text that has just come
    // into view.
    const QPointF inside(std::clamp<double>(point_.x(), r.left(), r.right()), std::clamp<double>(point_.y(), r.top(), r.bottom()));
    actions_.selectTo(geometry_.hitPosition(inside));
}

} // namespace pomira
