// Finding the line breaks of a text: CR, LF and CR LF counted, located and turned into line starts.
#pragma once

#include "editor/text/GapVector.h"
#include "editor/text/VectorWidth.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace pomira {

// The loops that look at every byte, with vector instructions where the processor has them: a
// file's load counts and places its breaks with them, and an edit finds the line starts of the
// text it inserts.
class LineBreakScan {
public:
    using Pos = std::int64_t;

    // The CRs, LFs and CR LF pairs among some bytes.
    struct Counts {
        Pos crs = 0;
        Pos lfs = 0;
        Pos pairs = 0;
        Counts& operator+=(const Counts& other)
        {
            crs += other.crs;
            lfs += other.lfs;
            pairs += other.pairs;
            return *this;
        }
    };

    // The CRs, LFs and CR LF pairs among the n bytes at p; `before` is the byte before them.
    static Counts count(const char* p, Pos n, char before, VectorWidth width = VectorWidth::Widest);

    // Bit i of cr (lf) is set when p[i] is CR (LF), for the n <= 64 bytes at p.
    static void masks(const char* p, Pos n, std::uint64_t& cr, std::uint64_t& lf)
    {
        char padded[64];
        if (n < 64) {
            std::memset(padded, 0, sizeof padded);
            std::memcpy(padded, p, static_cast<size_t>(n));
            p = padded;
        }
#ifdef __SSE2__
        const __m128i crs = _mm_set1_epi8('\r');
        const __m128i lfs = _mm_set1_epi8('\n');
        cr = lf = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            cr |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, crs)))) << (16 * k);
            lf |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lfs)))) << (16 * k);
        }
#else
        cr = lf = 0;
        for (int i = 0; i < 64; ++i) {
            cr |= std::uint64_t(p[i] == '\r') << i;
            lf |= std::uint64_t(p[i] == '\n') << i;
        }
#endif
    }

    // Line starts of a text that already uses CR LF: 0, then the byte after each CR LF.
    static RawVector<std::uint32_t> lineStartsOf(std::string_view text);

    // Calls found(i) with the index i just after every CR LF of `text` whose LF is at `from` or later.
    template <typename Found>
    static void forEachLineStart(std::string_view text, size_t from, Found&& found)
    {
        const char* base = text.data();
        const char* p = base + from;
        const char* end = base + text.size();
        while (p < end) {
            const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
            if (!lf)
                break;
            const char* q = static_cast<const char*>(lf);
            if (q > base && q[-1] == '\r')
                found(static_cast<size_t>(q + 1 - base));
            p = q + 1;
        }
    }
};

} // namespace pomira
