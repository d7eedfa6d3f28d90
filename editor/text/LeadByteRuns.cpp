// Runs of CP932 lead-capable bytes: looked back over once, then known from where they start.
#include "editor/text/LeadByteRuns.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace pomira {

namespace {
// How far a look back goes before it asks the runs it knows: ordinary text has a byte that cannot
// lead a pair every few bytes.
constexpr LeadByteRuns::Pos kNear = 16;

// The first byte of the run of lead-capable bytes that ends at `end` (at `begin` at the most).
const char* runBegin(const char* begin, const char* end)
{
#ifdef __SSE2__
    // 81-9F and E0-FC, 16 bytes at a time: b - 81 <= 1E or b - E0 <= 1C, unsigned.
    const __m128i zero = _mm_setzero_si128();
    while (end - begin >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
        const __m128i low = _mm_subs_epu8(_mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(0x81))), _mm_set1_epi8(0x1E));
        const __m128i high = _mm_subs_epu8(_mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(0xE0))), _mm_set1_epi8(0x1C));
        const unsigned lead = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(low, zero), _mm_cmpeq_epi8(high, zero))));
        if (lead != 0xFFFF)
            return end - 16 + (32 - __builtin_clz(~lead & 0xFFFF));
        end -= 16;
    }
#endif
    while (end > begin && LeadByteRuns::canLead(static_cast<unsigned char>(end[-1])))
        --end;
    return end;
}
} // namespace

LeadByteRuns::Pos LeadByteRuns::scanBack(const GapBuffer& bytes, Pos pos, Pos limit)
{
    // The text before pos as the part before the buffer's gap and the part after it.
    const auto [a, b] = bytes.pieces(limit, pos - limit);
    Pos q = pos;
    for (const std::string_view part : {b, a}) {
        const char* end = part.data() + part.size();
        const char* p = runBegin(part.data(), end);
        q -= end - p;
        if (p > part.data())
            return q;
    }
    return q;
}

LeadByteRuns::Pos LeadByteRuns::runStart(const GapBuffer& bytes, Pos pos)
{
    for (const Run& run : runs_)
        if (run.start >= 0 && run.start <= pos && pos <= run.reach)
            return run.start;
    const Pos near = std::max<Pos>(0, pos - kNear);
    const Pos q = scanBack(bytes, pos, near);
    if (q > near || q == 0)
        return q;
    // Every byte of [q, pos) could lead a pair: a long run, perhaps one already known in part.
    for (Run& run : runs_)
        if (run.start >= 0 && run.start <= q && q <= run.reach) {
            run.reach = pos;
            return run.start;
        }
    const Pos start = scanBack(bytes, q, 0);
    runs_[next_] = {start, pos};
    next_ = (next_ + 1) % runs_.size();
    return start;
}

void LeadByteRuns::textChanged(Pos position, Pos removed, Pos inserted)
{
    for (Run& run : runs_) {
        if (run.start < 0 || position >= run.reach)
            continue;
        if (position >= run.start) {
            run.reach = position;
        } else if (position + removed < run.start) {
            // The byte before the run is still the one that cannot lead.
            run.start += inserted - removed;
            run.reach += inserted - removed;
        } else {
            run = {};
        }
    }
}

} // namespace pomira
