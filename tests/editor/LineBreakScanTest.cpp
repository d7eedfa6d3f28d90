// The line-break scan against plain loops over random bytes, in blocks of every vector width.
#include "editor/text/LineBreakScan.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace pomira {
namespace {

TEST(LineBreakScan, CountsWhatAPlainLoopCountsInEveryVectorWidth)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 4000; ++round) {
        // Runs long enough for the byte counters to be summed more than once (255 blocks), and
        // breaks at every offset of a block.
        const size_t n = round % 50 == 0 ? 20000 + rng() % 3000 : rng() % 200;
        std::vector<char> bytes(n + 1);
        const char alphabet[] = {'\r', '\n', 'a', '\0'};
        for (char& b : bytes)
            b = alphabet[rng() % (round % 3 == 0 ? 2 : 4)];
        // The text starts one byte in, so that the byte before it is a real one.
        const char* p = bytes.data() + 1;
        LineBreakScan::Counts expected;
        for (size_t i = 0; i < n; ++i) {
            expected.crs += p[i] == '\r';
            expected.lfs += p[i] == '\n';
            expected.pairs += p[i] == '\n' && p[int(i) - 1] == '\r';
        }
        for (const VectorWidth width : {VectorWidth::Widest, VectorWidth::Sse2}) {
            const LineBreakScan::Counts c = LineBreakScan::count(p, static_cast<LineBreakScan::Pos>(n), bytes[0], width);
            ASSERT_EQ(c.crs, expected.crs) << n << " bytes, width " << int(width);
            ASSERT_EQ(c.lfs, expected.lfs) << n << " bytes, width " << int(width);
            ASSERT_EQ(c.pairs, expected.pairs) << n << " bytes, width " << int(width);
        }
    }
}

TEST(LineBreakScan, MasksAndLineStartsMarkEveryBreak)
{
    std::mt19937 rng(9);
    for (int round = 0; round < 500; ++round) {
        std::string text;
        const size_t n = rng() % 150;
        for (size_t i = 0; i < n; ++i)
            text += "\r\nab"[rng() % 4];
        for (size_t at = 0; at < text.size(); at += 64) {
            std::uint64_t cr = 0, lf = 0;
            const auto length = static_cast<LineBreakScan::Pos>(std::min<size_t>(64, text.size() - at));
            LineBreakScan::masks(text.data() + at, length, cr, lf);
            for (LineBreakScan::Pos i = 0; i < 64; ++i) {
                ASSERT_EQ((cr >> i) & 1, i < length && text[at + i] == '\r' ? 1u : 0u);
                ASSERT_EQ((lf >> i) & 1, i < length && text[at + i] == '\n' ? 1u : 0u);
            }
        }
        std::vector<std::uint32_t> starts{0};
        for (size_t i = 0; i + 1 < text.size(); ++i)
            if (text[i] == '\r' && text[i + 1] == '\n')
                starts.push_back(static_cast<std::uint32_t>(i + 2));
        const RawVector<std::uint32_t> found = LineBreakScan::lineStartsOf(text);
        ASSERT_EQ(std::vector<std::uint32_t>(found.begin(), found.end()), starts) << testing::PrintToString(text);
    }
}

} // namespace
} // namespace pomira
