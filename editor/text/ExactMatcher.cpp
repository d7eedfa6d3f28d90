// The exact matcher: vector blocks filtered on two bytes, memmem (a plain search on Windows) for what is left.
#include "editor/text/ExactMatcher.h"

#include "editor/text/ExactMatcherBlocks.h"

#include <cstring>

namespace pomira {

#ifdef POMIRA_AVX2_FILES
// In ExactMatcherAvx2.cpp.
std::size_t findBlocksAvx2(const char* s, std::size_t n, std::size_t i, const char* p, std::size_t m, bool* found);
#endif

std::size_t ExactMatcher::find(std::string_view text, std::size_t from, [[maybe_unused]] VectorWidth width) const
{
    const std::size_t m = pattern_.size();
    const std::size_t n = text.size();
    if (m == 0 || from > n || n - from < m)
        return npos;
    const char* s = text.data();
    if (m == 1) {
        const void* hit = std::memchr(s + from, pattern_[0], n - from);
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - s) : npos;
    }
    std::size_t i = from;
#ifdef POMIRA_VECTOR_LANES
    bool found = false;
#ifdef POMIRA_AVX2_FILES
    if (width == VectorWidth::Widest && processorHasAvx2())
        i = findBlocksAvx2(s, n, i, pattern_.data(), m, &found);
    else
#endif
        i = findBlocks<Sse2Lanes>(s, n, i, pattern_.data(), m, &found);
    if (found)
        return i;
#endif
#ifdef _WIN32
    // No memmem in the Windows C library.
    const std::size_t at = std::string_view(s + i, n - i).find(pattern_);
    return at == std::string_view::npos ? npos : i + at;
#else
    const void* hit = ::memmem(s + i, n - i, pattern_.data(), m);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - s) : npos;
#endif
}

} // namespace pomira
