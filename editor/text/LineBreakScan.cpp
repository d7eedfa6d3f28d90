// The line-break count: whole vector blocks of the widest kind the processor has, the rest one by one.
#include "editor/text/LineBreakScan.h"

#include "editor/text/LineBreakBlocks.h"

namespace pomira {

#ifdef POMIRA_AVX2_FILES
// In LineBreakScanAvx2.cpp.
void countBreakBlocksAvx2(const char* p, std::int64_t n, std::int64_t& i, std::int64_t* counts);
#endif

// The bytes are covered in order by one running index: byte 0 by itself, whole vector blocks next,
// single bytes last. A pair is found at its LF by looking one byte left, and its CR and LF are
// still counted in crs and lfs.
LineBreakScan::Counts LineBreakScan::count(const char* p, Pos n, char before, [[maybe_unused]] VectorWidth width)
{
    Counts c;
    if (n <= 0)
        return c;
    // Byte 0 has no left neighbour at p, so its pair test uses `before`.
    c.crs += p[0] == '\r';
    c.lfs += p[0] == '\n';
    c.pairs += p[0] == '\n' && before == '\r';
    Pos i = 1;
#ifdef POMIRA_VECTOR_LANES
    std::int64_t counts[3] = {0, 0, 0};
#ifdef POMIRA_AVX2_FILES
    // Both block calls share i and counts, so the narrower blocks start where the wide ones
    // stopped.
    if (width == VectorWidth::Widest && processorHasAvx2())
        countBreakBlocksAvx2(p, n, i, counts);
#endif
    countBreakBlocks<Sse2Lanes>(p, n, i, counts);
    c.crs += counts[0];
    c.lfs += counts[1];
    c.pairs += counts[2];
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
    // The 0 is there even for an empty text, which thus has one line.
    RawVector<std::uint32_t> starts{0};
    forEachLineStart(text, 0, [&starts](size_t at) { starts.push_back(static_cast<std::uint32_t>(at)); });
    return starts;
}

} // namespace pomira
