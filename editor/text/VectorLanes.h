// The byte-lane operations that the text's vector loops are written in, one struct per vector width.
#pragma once

// Each loop is one template over these structs. A source file compiled for AVX2 (see
// editor/CMakeLists.txt) instantiates it with Avx2Lanes, the others with Sse2Lanes, and the
// caller picks one at run time. Everything here has internal linkage, so that no function
// compiled for AVX2 can stand in for the plain one of another file.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define POMIRA_VECTOR_LANES 1
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace pomira {
namespace {

struct Sse2Lanes {
    using Vector = __m128i;
    static constexpr std::size_t width = 16;
    static Vector load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static Vector splat(char c) { return _mm_set1_epi8(c); }
    static Vector zero() { return _mm_setzero_si128(); }
    // 0xFF in each lane where a and b agree, else 0.
    static Vector equal(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
    static Vector both(Vector a, Vector b) { return _mm_and_si128(a, b); }
    static Vector minus(Vector a, Vector b) { return _mm_sub_epi8(a, b); }
    // Bit i set when lane i has its top bit set.
    static unsigned topBits(Vector v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }
    // The sum of the lanes as unsigned bytes.
    static std::int64_t byteSum(Vector v)
    {
        const __m128i s = _mm_sad_epu8(v, _mm_setzero_si128());
        return _mm_cvtsi128_si32(s) + _mm_cvtsi128_si32(_mm_srli_si128(s, 8));
    }
};

#ifdef __AVX2__
struct Avx2Lanes {
    using Vector = __m256i;
    static constexpr std::size_t width = 32;
    static Vector load(const char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static Vector splat(char c) { return _mm256_set1_epi8(c); }
    static Vector zero() { return _mm256_setzero_si256(); }
    static Vector equal(Vector a, Vector b) { return _mm256_cmpeq_epi8(a, b); }
    static Vector both(Vector a, Vector b) { return _mm256_and_si256(a, b); }
    static Vector minus(Vector a, Vector b) { return _mm256_sub_epi8(a, b); }
    static unsigned topBits(Vector v) { return static_cast<unsigned>(_mm256_movemask_epi8(v)); }
    static std::int64_t byteSum(Vector v)
    {
        const __m256i s = _mm256_sad_epu8(v, _mm256_setzero_si256());
        return _mm256_extract_epi64(s, 0) + _mm256_extract_epi64(s, 1) + _mm256_extract_epi64(s, 2) +
               _mm256_extract_epi64(s, 3);
    }
};
#endif

// Whether the blocks of Avx2Lanes may run here.
inline bool processorHasAvx2()
{
    static const bool has = [] {
        __builtin_cpu_init(); // this may run before the library's own constructors
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

} // namespace
} // namespace pomira
#endif
