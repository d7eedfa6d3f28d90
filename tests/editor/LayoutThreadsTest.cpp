// Layouts on several threads at once, each with its own shaper and one font set shared by all, come out as on one thread.
#include "tests/editor/LayoutTestText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace pomira {
namespace {

using namespace test;

// Everything the public interface tells of a layout, as text, so that two layouts compare at once.
std::string describe(const LineLayout& layout)
{
    std::ostringstream out;
    out.precision(4);
    for (int i = 0; i <= layout.cellCount(); ++i)
        out << layout.cellStart(i) << ':' << layout.cellAlong(i) << '+' << layout.cellAdvance(i) << ' ';
    for (int k = 0; k < layout.columnCount(); ++k)
        out << '|' << layout.columnStart(k) << '-' << layout.columnEnd(k) << '=' << layout.columnLength(k);
    return out.str();
}

std::vector<std::string> randomLines(int count)
{
    const char* pieces[] = {"吾輩は猫である", "。", "、", "「", "」", "ー", "ちょっ", "Word ", "ABC123", "\t", "――",
                            "……", "𠮷", "ｶﾞ", "🇯🇵", "👨‍👩‍👧", "か\u3099", "\u0001", "（", "）", "〜", "“", "”", "१२", "Ωμέγα"};
    std::mt19937 random(42);
    std::vector<std::string> lines;
    for (int n = 0; n < count; ++n) {
        std::string line;
        const int words = 1 + static_cast<int>(random() % 60);
        for (int i = 0; i < words; ++i)
            line += pieces[random() % std::size(pieces)];
        lines.push_back(line);
    }
    return lines;
}

TEST(LayoutThreads, ConcurrentLayoutsMatchTheSingleThreadedOnes)
{
    const std::vector<std::string> lines = randomLines(48);
    const double heights[] = {0, 7 * kEm, 11.5 * kEm};
    std::vector<std::string> expected;
    {
        Shaper shaper;
        const auto fonts = fontsFor("Noto Serif CJK JP");
        for (const std::string& line : lines)
            for (const double height : heights) {
                LayoutOptions options;
                options.columnHeight = height;
                expected.push_back(describe(*VerticalLayout::layout(line, utf8(), fonts, options, shaper)));
            }
    }
    // A font set of its own that the threads fill with fallback faces while they lay out.
    const auto shared = fontsFor("Noto Serif CJK JP");
    constexpr int kThreads = 4;
    constexpr int kRounds = 6;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Shaper shaper;
            for (int round = 0; round < kRounds; ++round) {
                // Each thread walks the lines from a place of its own, so they lay out different texts at once.
                for (size_t n = 0; n < lines.size(); ++n) {
                    const size_t line = (n + static_cast<size_t>(t) * 11 + static_cast<size_t>(round) * 5) % lines.size();
                    for (size_t h = 0; h < std::size(heights); ++h) {
                        LayoutOptions options;
                        options.columnHeight = heights[h];
                        const auto layout = VerticalLayout::layout(lines[line], utf8(), shared, options, shaper);
                        if (describe(*layout) != expected[line * std::size(heights) + h])
                            ++mismatches;
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
} // namespace pomira
