// Point and pixel conversions of the editor font.
#include "editor/layout/EditorFont.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace pomira {

namespace {
// n / d rounded to the nearest integer, halves away from zero (d > 0), saturated to int's range
// so that a stored size out of all proportion never turns into a height of the other sign.
int roundDiv(std::int64_t n, std::int64_t d)
{
    const std::int64_t q = (2 * (n < 0 ? -n : n) + d) / (2 * d);
    const std::int64_t limit = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp<std::int64_t>(n < 0 ? -q : q, -limit, limit));
}
} // namespace

int EditorFont::size(int pixelsPerInch) const
{
    return -roundDiv(static_cast<std::int64_t>(height) * 72, pixelsPerInch > 0 ? pixelsPerInch : 96);
}

void EditorFont::setSize(int points, int pixelsPerInch)
{
    height = -roundDiv(static_cast<std::int64_t>(points) * (pixelsPerInch > 0 ? pixelsPerInch : 96), 72);
}

} // namespace pomira
