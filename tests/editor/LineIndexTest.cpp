// The line index and its lazily applied step against a plain vector of line starts.
#include "editor/text/LineIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace pomira {
namespace {

using Pos = LineIndex::Pos;

void expectSame(const LineIndex& index, const std::vector<Pos>& model, std::mt19937& rng)
{
    ASSERT_EQ(index.lineCount(), static_cast<Pos>(model.size()));
    for (size_t line = 0; line < model.size(); ++line)
        ASSERT_EQ(index.lineStart(static_cast<Pos>(line)), model[line]) << "line " << line;
    // Positions at, just before and between line starts, in an order that defeats the hint.
    for (int k = 0; k < 20; ++k) {
        const Pos pos = std::uniform_int_distribution<Pos>(0, model.back() + 3)(rng);
        const Pos expected = std::upper_bound(model.begin(), model.end(), pos) - model.begin() - 1;
        ASSERT_EQ(index.lineOfPosition(pos), expected) << "position " << pos;
    }
}

// Edits near each other, far apart, at the first and the last line, growing and shrinking the
// text (the step's delta goes negative and wraps in 32 bits), as the document makes them.
void randomRun(LineIndex& index, std::vector<Pos>& model, unsigned seed)
{
    std::mt19937 rng(seed);
    Pos line = 0;
    for (int step = 0; step < 400; ++step) {
        const Pos count = static_cast<Pos>(model.size());
        switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
        case 0: line = std::uniform_int_distribution<Pos>(0, count - 1)(rng); break;
        case 1: line = std::clamp<Pos>(line + std::uniform_int_distribution<Pos>(-3, 3)(rng), 0, count - 1); break;
        case 2: line = count - 1; break;
        default: break; // the same line again
        }
        const Pos removed = std::uniform_int_distribution<Pos>(0, std::min<Pos>(4, count - 1 - line))(rng);
        std::vector<Pos> starts;
        Pos at = model[static_cast<size_t>(line)];
        for (int i = std::uniform_int_distribution<int>(0, step % 40 == 0 ? 600 : 3)(rng); i > 0; --i)
            starts.push_back(at += std::uniform_int_distribution<Pos>(2, 50)(rng));
        const size_t tail = static_cast<size_t>(line + 1 + removed);
        Pos delta = std::uniform_int_distribution<Pos>(-20, 20)(rng);
        if (tail < model.size()) // the first line behind the edit starts after the last new one
            delta = at + std::uniform_int_distribution<Pos>(2, 60)(rng) - model[tail];
        index.edit(line, removed, starts.data(), static_cast<Pos>(starts.size()), delta);

        std::vector<Pos> next(model.begin(), model.begin() + line + 1);
        next.insert(next.end(), starts.begin(), starts.end());
        for (size_t i = tail; i < model.size(); ++i)
            next.push_back(model[i] + delta);
        model = std::move(next);
        ASSERT_NO_FATAL_FAILURE(expectSame(index, model, rng)) << "step " << step;
    }
}

TEST(LineIndex, RandomEditsMatchAPlainVectorOfStarts)
{
    for (unsigned seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE(seed);
        LineIndex index;
        std::vector<Pos> model{0};
        randomRun(index, model, seed);
    }
}

TEST(LineIndex, EditsAfterALoadMatchToo)
{
    for (unsigned seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        RawVector<std::uint32_t> loaded;
        std::vector<Pos> model;
        for (std::uint32_t s = 0; loaded.size() < 2000; s += 2 + loaded.size() % 7) {
            loaded.push_back(s);
            model.push_back(s);
        }
        LineIndex index(std::move(loaded));
        randomRun(index, model, seed);
        index.reset();
        EXPECT_EQ(index.lineCount(), 1);
        EXPECT_EQ(index.lineStart(0), 0);
        EXPECT_EQ(index.lineOfPosition(12345), 0);
    }
}

} // namespace
} // namespace pomira
