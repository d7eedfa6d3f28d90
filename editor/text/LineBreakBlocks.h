// The line-break count over whole vector blocks, one template for every vector width.
#pragma once

#include "editor/text/VectorLanes.h"

#ifdef POMIRA_VECTOR_LANES
namespace pomira {
namespace {

// Adds the CRs, LFs and CR LF pairs of p[i, n) to counts[0], [1] and [2], a block of
// Lanes::width bytes at a time while a whole block is left, and moves i past them. p[i - 1] is
// read (the byte before the block, for the pairs): i >= 1.
template <typename Lanes>
void countBreakBlocks(const char* p, std::int64_t n, std::int64_t& i, std::int64_t* counts)
{
    using Vector = typename Lanes::Vector;
    constexpr auto width = static_cast<std::int64_t>(Lanes::width);
    const Vector crs = Lanes::splat('\r');
    const Vector lfs = Lanes::splat('\n');
    while (i + width <= n) {
        // Byte counters, summed up before any of them can pass 255.
        Vector cr = Lanes::zero(), lf = Lanes::zero(), pair = Lanes::zero();
        for (int k = 0; k < 255 && i + width <= n; ++k, i += width) {
            const Vector v = Lanes::load(p + i);
            const Vector before = Lanes::load(p + i - 1);
            const Vector isLf = Lanes::equal(v, lfs);
            cr = Lanes::minus(cr, Lanes::equal(v, crs));
            lf = Lanes::minus(lf, isLf);
            pair = Lanes::minus(pair, Lanes::both(isLf, Lanes::equal(before, crs)));
        }
        counts[0] += Lanes::byteSum(cr);
        counts[1] += Lanes::byteSum(lf);
        counts[2] += Lanes::byteSum(pair);
    }
}

} // namespace
} // namespace pomira
#endif
