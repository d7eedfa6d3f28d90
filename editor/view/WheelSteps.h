// Wheel and touchpad deltas added up into whole scroll steps, the remainder kept for the next event.
#pragma once

namespace pomira {

// One axis of scrolling (across the columns, or down them) counted in whole steps. Small deltas
// of high-resolution wheels and touchpads add up until they make a step, as Qt's own scroll
// views do; a turn of the other way forgets what was left of the first.
class WheelSteps {
public:
    // The eighths of a degree in one notch of an ordinary wheel.
    static constexpr int kNotch = 120;

    // Whole steps for an angle delta, `stepsPerNotch` to a notch (positive: up, or to the left).
    int addAngle(int delta, double stepsPerNotch) { return add(static_cast<double>(delta) * stepsPerNotch / kNotch); }
    // Whole steps for a pixel delta, `stepPixels` to a step.
    int addPixels(int delta, double stepPixels) { return add(static_cast<double>(delta) / stepPixels); }
    void reset() { pending_ = 0; }

private:
    int add(double steps);

    double pending_ = 0; // the part of a step not yet taken
};

} // namespace pomira
