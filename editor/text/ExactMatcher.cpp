// The exact matcher: SSE2 or AVX2 blocks filtered on two bytes, a plain search for what is left.
#include "editor/text/ExactMatcher.h"

#include <cstring>
#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>
#define POMIRA_VECTOR_MATCH 1
#endif

namespace pomira {

namespace {

// The bytes between the pattern's first and last agree.
inline bool middleMatches(const char* at, const char* pattern, std::size_t m)
{
    for (std::size_t k = 1; k + 1 < m; ++k)
        if (at[k] != pattern[k])
            return false;
    return true;
}

#ifdef POMIRA_VECTOR_MATCH
// Both scans stop at the first match (*found set) or where fewer than a block of positions is
// left, and return that offset.
std::size_t scanSse2(const char* s, std::size_t n, std::size_t i, const char* p, std::size_t m, bool* found)
{
    const __m128i first = _mm_set1_epi8(p[0]);
    const __m128i last = _mm_set1_epi8(p[m - 1]);
    for (; i + m - 1 + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + m - 1));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask != 0) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
            if (middleMatches(s + at, p, m)) {
                *found = true;
                return at;
            }
            mask &= mask - 1;
        }
    }
    return i;
}

__attribute__((target("avx2"))) std::size_t scanAvx2(const char* s, std::size_t n, std::size_t i, const char* p,
                                                     std::size_t m, bool* found)
{
    const __m256i first = _mm256_set1_epi8(p[0]);
    const __m256i last = _mm256_set1_epi8(p[m - 1]);
    for (; i + m - 1 + 32 <= n; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + m - 1));
        auto mask = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
        while (mask != 0) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
            if (middleMatches(s + at, p, m)) {
                *found = true;
                return at;
            }
            mask &= mask - 1;
        }
    }
    return i;
}

const bool hasAvx2 = [] {
    __builtin_cpu_init(); // this may run before the library's own constructors
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

} // namespace

std::size_t ExactMatcher::find(std::string_view text, std::size_t from) const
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
#ifdef POMIRA_VECTOR_MATCH
    bool found = false;
    i = hasAvx2 ? scanAvx2(s, n, i, pattern_.data(), m, &found) : scanSse2(s, n, i, pattern_.data(), m, &found);
    if (found)
        return i;
#endif
    // What the block scans leave is shorter than a block (mingw's C library has no memmem).
    const std::size_t hit = std::string_view(s + i, n - i).find(std::string_view(pattern_.data(), m));
    return hit == std::string_view::npos ? npos : i + hit;
}

} // namespace pomira
