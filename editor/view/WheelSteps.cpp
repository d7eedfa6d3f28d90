// Adding up wheel deltas: whole steps out, the fraction kept, reset when the direction turns.
#include "editor/view/WheelSteps.h"

#include <QWheelEvent>

#include <cmath>

namespace pomira {

bool WheelSteps::downTheColumns(const QWheelEvent& event)
{
    return (event.modifiers() & Qt::ShiftModifier) || (event.angleDelta().y() == 0 && event.pixelDelta().y() == 0);
}

int WheelSteps::add(const QWheelEvent& event, double stepsPerNotch, double stepPixels)
{
    // Either axis: Shift turns a wheel's vertical delta into a scroll down the columns.
    const QPoint pixels = event.pixelDelta();
    if (!pixels.isNull())
        return addPixels(pixels.y() != 0 ? pixels.y() : pixels.x(), stepPixels);
    const QPoint angle = event.angleDelta();
    return addAngle(angle.y() != 0 ? angle.y() : angle.x(), stepsPerNotch);
}

int WheelSteps::add(double steps)
{
    if (steps * pending_ < 0)
        pending_ = 0;
    pending_ += steps;
    // Fractions of a pixel step may miss a whole step by a rounding error.
    constexpr double kSlack = 1e-9;
    const double whole = std::trunc(pending_ + std::copysign(kSlack, pending_));
    pending_ -= whole;
    return static_cast<int>(whole);
}

} // namespace pomira
