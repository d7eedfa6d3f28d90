// The exact matcher's filter over whole vector blocks, one template for every vector width.
#pragma once

#include "editor/text/VectorLanes.h"

#ifdef POMIRA_VECTOR_LANES
namespace pomira {
namespace {

// From position i of the n bytes at s, compares a block of Lanes::width positions at a time
// on the first and last of the m >= 2 bytes of pattern p, and the bytes between only where both
// agree. Stops at the first match (*found set) or where fewer than a block of positions is
// left, and returns that position.
template <typename Lanes>
std::size_t findBlocks(const char* s, std::size_t n, std::size_t i, const char* p, std::size_t m, bool* found)
{
    using Vector = typename Lanes::Vector;
    const Vector first = Lanes::splat(p[0]);
    const Vector last = Lanes::splat(p[m - 1]);
    for (; i + m - 1 + Lanes::width <= n; i += Lanes::width) {
        const Vector a = Lanes::load(s + i);
        const Vector b = Lanes::load(s + i + m - 1);
        for (unsigned mask = Lanes::topBits(Lanes::both(Lanes::equal(a, first), Lanes::equal(b, last))); mask != 0;
             mask &= mask - 1) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
            std::size_t k = 1;
            while (k + 1 < m && s[at + k] == p[k])
                ++k;
            if (k + 1 >= m) {
                *found = true;
                return at;
            }
        }
    }
    return i;
}

} // namespace
} // namespace pomira
#endif
