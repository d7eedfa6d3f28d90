// Point and pixel conversions of the editor font.
#include "editor/EditorFont.h"

#include <cstdint>

namespace pomira {

namespace {
// n / d rounded to the nearest integer, halves away from zero (d > 0).
int roundDiv(std::int64_t n, std::int64_t d)
{
    const std::int64_t q = (2 * (n < 0 ? -n : n) + d) / (2 * d);
    return static_cast<int>(n < 0 ? -q : q);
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
