// The exact matcher against std::string::find on random bytes, with matches at every place of a vector block, in every vector width.
#include "editor/text/ExactMatcher.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace pomira {
namespace {

TEST(ExactMatcher, FindsWhatStringFindFinds)
{
    std::mt19937_64 rng(42);
    // Few distinct bytes, so that first and last bytes agree often while the middle differs.
    const std::string bytes = "ab\xE7\x8C";
    auto randomBytes = [&](size_t n) {
        std::string s(n, ' ');
        for (char& c : s)
            c = bytes[rng() % bytes.size()];
        return s;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string text = randomBytes(std::uniform_int_distribution<size_t>(0, 120)(rng));
        std::string pattern = randomBytes(std::uniform_int_distribution<size_t>(1, 6)(rng));
        if (round % 4 == 0 && !text.empty()) // a piece of the text itself, up to 40 bytes
            pattern = text.substr(rng() % text.size(), std::uniform_int_distribution<size_t>(1, 40)(rng));
        const size_t from = std::uniform_int_distribution<size_t>(0, text.size() + 1)(rng);
        const ExactMatcher matcher(pattern);
        for (const VectorWidth width : {VectorWidth::Widest, VectorWidth::Sse2})
            ASSERT_EQ(matcher.find(text, from, width), from > text.size() ? ExactMatcher::npos : text.find(pattern, from))
                << testing::PrintToString(text) << " / " << testing::PrintToString(pattern) << " from " << from
                << ", width " << int(width);
    }
}

TEST(ExactMatcher, EdgesOfTheText)
{
    const std::string filler(100, '.');
    for (size_t at = 0; at + 3 <= filler.size(); ++at) {
        std::string text = filler;
        text.replace(at, 3, "\xE7\x8C\xAB");
        const ExactMatcher matcher("\xE7\x8C\xAB");
        ASSERT_EQ(matcher.find(text), at);
        ASSERT_EQ(matcher.find(text, at + 1), ExactMatcher::npos);
        // Cut just after the match, in memory of exactly that size: no block may read past the end.
        for (const size_t cut : {at + 3, at + 2}) {
            const std::vector<char> exact(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(cut));
            for (const VectorWidth width : {VectorWidth::Widest, VectorWidth::Sse2})
                ASSERT_EQ(matcher.find(std::string_view(exact.data(), exact.size()), 0, width),
                          cut == at + 3 ? at : ExactMatcher::npos);
        }
    }
    EXPECT_EQ(ExactMatcher("").find("abc"), ExactMatcher::npos);
    EXPECT_EQ(ExactMatcher("abcd").find("abc"), ExactMatcher::npos);
    EXPECT_EQ(ExactMatcher("c").find("abc", 2), 2u);
}

} // namespace
} // namespace pomira
