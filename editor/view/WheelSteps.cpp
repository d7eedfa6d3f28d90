// Adding up wheel deltas: whole steps out, the fraction kept, reset when the direction turns.
#include "editor/view/WheelSteps.h"

#include <cmath>

namespace pomira {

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
