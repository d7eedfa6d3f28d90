// The line-break count: 32 or 16 bytes at a time in byte counters, the rest one by one.
#include "editor/text/LineBreakScan.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace pomira {

namespace {

using Pos = LineBreakScan::Pos;
using Counts = LineBreakScan::Counts;

#if defined(__x86_64__) && defined(__GNUC__)
#define POMIRA_COUNT_AVX2 1
// The sum of the 32 byte counters of v.
__attribute__((target("avx2"))) inline Pos byteTotal(__m256i v)
{
    const __m256i s = _mm256_sad_epu8(v, _mm256_setzero_si256());
    return static_cast<Pos>(_mm256_extract_epi64(s, 0) + _mm256_extract_epi64(s, 1) + _mm256_extract_epi64(s, 2) +
                            _mm256_extract_epi64(s, 3));
}

// As count from p[i] on, 32 bytes at a time, for processors that have AVX2.
__attribute__((target("avx2"))) Counts countAvx2(const char* p, Pos n, Pos& i)
{
    Counts c;
    const __m256i crs = _mm256_set1_epi8('\r');
    const __m256i lfs = _mm256_set1_epi8('\n');
    const __m256i zero = _mm256_setzero_si256();
    while (i + 32 <= n) {
        __m256i cr = zero, lf = zero, pair = zero;
        for (int k = 0; k < 255 && i + 32 <= n; ++k, i += 32) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
            const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i - 1));
            const __m256i isLf = _mm256_cmpeq_epi8(v, lfs);
            cr = _mm256_sub_epi8(cr, _mm256_cmpeq_epi8(v, crs));
            lf = _mm256_sub_epi8(lf, isLf);
            pair = _mm256_sub_epi8(pair, _mm256_and_si256(isLf, _mm256_cmpeq_epi8(w, crs)));
        }
        c.crs += byteTotal(cr);
        c.lfs += byteTotal(lf);
        c.pairs += byteTotal(pair);
    }
    return c;
}
#endif

} // namespace

LineBreakScan::Counts LineBreakScan::count(const char* p, Pos n, char before)
{
    Counts c;
    if (n <= 0)
        return c;
    c.crs += p[0] == '\r';
    c.lfs += p[0] == '\n';
    c.pairs += p[0] == '\n' && before == '\r';
    Pos i = 1;
#ifdef POMIRA_COUNT_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        c += countAvx2(p, n, i);
#endif
#ifdef __SSE2__
    // Byte counters, summed up before any of them can pass 255.
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    auto total = [&](__m128i v) {
        const __m128i s = _mm_sad_epu8(v, zero);
        return static_cast<Pos>(_mm_cvtsi128_si32(s) + _mm_cvtsi128_si32(_mm_srli_si128(s, 8)));
    };
    while (i + 16 <= n) {
        __m128i cr = zero, lf = zero, pair = zero;
        for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 1));
            const __m128i isLf = _mm_cmpeq_epi8(v, lfs);
            cr = _mm_sub_epi8(cr, _mm_cmpeq_epi8(v, crs));
            lf = _mm_sub_epi8(lf, isLf);
            pair = _mm_sub_epi8(pair, _mm_and_si128(isLf, _mm_cmpeq_epi8(w, crs)));
        }
        c.crs += total(cr);
        c.lfs += total(lf);
        c.pairs += total(pair);
    }
#endif
    for (; i < n; ++i) {
        c.crs += p[i] == '\r';
        c.lfs += p[i] == '\n';
        c.pairs += p[i] == '\n' && p[i - 1] == '\r';
    }
    return c;
}

RawVector<std::uint32_t> LineBreakScan::lineStartsOf(std::string_view text)
{
    RawVector<std::uint32_t> starts{0};
    forEachLineStart(text, 0, [&starts](size_t at) { starts.push_back(static_cast<std::uint32_t>(at)); });
    return starts;
}

} // namespace pomira
