// Wheel and touchpad deltas added up into whole scroll steps, the remainder kept for the next event.
#pragma once

class QWheelEvent;

namespace pomira {

// One axis of scrolling (across the columns, or down them) counted in whole steps. Small deltas
// of high-resolution wheels and touchpads add up until they make a step, as Qt's own scroll
// views do; a turn of the other way forgets what was left of the first.
class WheelSteps {
public:
    // The eighths of a degree in one notch of an ordinary wheel.
    static constexpr int kNotch = 120;

    // Whether the event scrolls down the columns: with Shift, or from a wheel turned only sideways.
    static bool downTheColumns(const QWheelEvent& event);

    // Whole steps (positive: up, or to the left) for the event's pixel delta when it has one,
    // `stepPixels` to a step, else for its angle delta, `stepsPerNotch` to a notch.
    int add(const QWheelEvent& event, double stepsPerNotch, double stepPixels);
    // The same for an angle delta and for a pixel delta alone.
    int addAngle(int delta, double stepsPerNotch) { return add(static_cast<double>(delta) * stepsPerNotch / kNotch); }
    int addPixels(int delta, double stepPixels) { return add(static_cast<double>(delta) / stepPixels); }
    void reset() { pending_ = 0; }

private:
    int add(double steps);

    double pending_ = 0; // the part of a step not yet taken
};

} // namespace pomira
