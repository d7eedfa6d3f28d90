// The gap buffer and the gap vector against a plain string and vector, edit by edit.
#include "editor/text/GapBuffer.h"
#include "editor/text/GapVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace pomira {
namespace {

// Runs random and chosen edits on a gap buffer or gap vector and repeats each one on a standard
// container that serves as the model. The buffer tests compare the two through one shared check of
// length, single bytes and ranges, while the vector test compares element by element. Random
// choices come from generators with fixed seeds, so a failing run repeats exactly. An edit has to
// reach both sides before the next comparison, because later positions and lengths are drawn from
// the model's size.
std::string contents(const GapBuffer& buffer)
{
    std::string out(static_cast<size_t>(buffer.length()), '\0');
    buffer.copy(0, buffer.length(), out.data());
    return out;
}

// The whole text through copy(), bytes through at(), and ranges through pieces(), which must meet at the gap.
void expectSame(const GapBuffer& buffer, const std::string& model, std::mt19937& rng, bool wholeText = true)
{
    // The length is settled first, since the draws below take their bounds from the model and
    // would otherwise ask the buffer for bytes it lacks. A failed ASSERT leaves only this
    // function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(buffer.length(), static_cast<GapBuffer::Pos>(model.size()));
    if (wholeText) {
        ASSERT_TRUE(contents(buffer) == model);
    }
    // An empty model is skipped because size() - 1 would wrap around to the largest size_t.
    for (int k = 0; k < 64 && !model.empty(); ++k) {
        const auto i = std::uniform_int_distribution<size_t>(0, model.size() - 1)(rng);
        ASSERT_EQ(buffer.at(static_cast<GapBuffer::Pos>(i)), model[i]) << "at " << i;
    }
    for (int k = 0; k < 8; ++k) {
        // The start may equal the size and the length may be 0, so empty ranges at the very end
        // are asked for too. The cap of 5000 keeps the check cheap on large texts.
        const auto start = std::uniform_int_distribution<size_t>(0, model.size())(rng);
        const auto len = std::uniform_int_distribution<size_t>(0, std::min<size_t>(5000, model.size() - start))(rng);
        const auto [a, b] = buffer.pieces(static_cast<GapBuffer::Pos>(start), static_cast<GapBuffer::Pos>(len));
        ASSERT_EQ(std::string(a) + std::string(b), model.substr(start, len)) << start << "+" << len;
    }
}

// Up to maxLength random letters: a random piece of one pool made once, so that large texts are cheap.
std::string randomText(std::mt19937& rng, size_t maxLength)
{
    // The pool has its own generator, so building it on first use takes nothing from the caller's
    // sequence. Its 262144 letters exceed the largest request, 200000.
    static const std::string pool = [] {
        std::mt19937 letters(99);
        std::string p(1 << 18, '\0');
        for (char& c : p)
            c = static_cast<char>('a' + letters() % 26);
        return p;
    }();
    // The length is drawn first and the offset then stops at pool.size() - n, so the piece always
    // has exactly n letters. A length of 0 is possible and turns the caller's replacement into a
    // plain erase.
    const auto n = std::uniform_int_distribution<size_t>(0, std::min(maxLength, pool.size()))(rng);
    return pool.substr(std::uniform_int_distribution<size_t>(0, pool.size() - n)(rng), n);
}

TEST(GapBuffer, RandomReplacementsMatchAPlainString)
{
    for (unsigned seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        // Never allocated by hand: the first replacement has to work on a default-constructed
        // buffer.
        GapBuffer buffer;
        std::string model;
        for (int step = 0; step < 300; ++step) {
            // A start equal to the size appends. The length is cut to what remains behind the
            // start, which keeps every replacement inside the text.
            const auto start = std::uniform_int_distribution<size_t>(0, model.size())(rng);
            const auto len = std::uniform_int_distribution<size_t>(0, std::min<size_t>(40, model.size() - start))(rng);
            std::string text;
            switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
            case 0: // large enough to grow the mapping while the gap is in the middle
                text = randomText(rng, step % 100 == 0 ? 200000 : 3000);
                break;
            case 1: { // the buffer's own bytes, which the edit itself moves
                const auto from = std::uniform_int_distribution<size_t>(0, model.size())(rng);
                const auto n = std::uniform_int_distribution<size_t>(0, model.size() - from)(rng);
                const auto [a, b] = buffer.pieces(static_cast<GapBuffer::Pos>(from), static_cast<GapBuffer::Pos>(n));
                const std::string_view own = !a.empty() ? a : b;
                // Copied before the edit, because `own` points into the buffer and its bytes may
                // have moved once replace returns. The model is then given this copy.
                text = std::string(own);
                buffer.replace(static_cast<GapBuffer::Pos>(start), static_cast<GapBuffer::Pos>(len), own);
                model.replace(start, len, text);
                ASSERT_NO_FATAL_FAILURE(expectSame(buffer, model, rng, step % 8 == 0));
                continue;
            }
            case 2: { // a bounded move of the gap alone, as idle time makes
                const auto to = std::uniform_int_distribution<GapBuffer::Pos>(0, buffer.length())(rng);
                // The limit runs from 0, which allows no movement, to more than twice the length,
                // which reaches any target in one call. The model is left alone, since moving the
                // gap must not change the text.
                const auto step = std::uniform_int_distribution<GapBuffer::Pos>(0, 2 * buffer.length() + 1)(rng);
                const GapBuffer::Pos before = buffer.gapStart();
                const bool there = buffer.moveGapToward(to, step);
                ASSERT_EQ(there, buffer.gapStart() == to);
                ASSERT_LE(std::abs(buffer.gapStart() - before), step);
                ASSERT_NO_FATAL_FAILURE(expectSame(buffer, model, rng, step % 8 == 0));
                continue;
            }
            default:
                text = randomText(rng, 30);
            }
            buffer.replace(static_cast<GapBuffer::Pos>(start), static_cast<GapBuffer::Pos>(len), text);
            model.replace(start, len, text);
            // Comparing the whole text after every edit would be slow once it is large, so most
            // steps rely on the sampled bytes and ranges.
            ASSERT_NO_FATAL_FAILURE(expectSame(buffer, model, rng, step % 8 == 0 || step == 299));
        }
    }
}

TEST(GapBuffer, BoundedGapMovesReachThePositionAndKeepTheBytes)
{
    // A loaded text (the gap at its end) and an edited one (the gap in the middle); targets before
    // and after the gap, at both ends, and where it already stands.
    struct Case {
        GapBuffer::Pos editAt; // -1: as loaded
        GapBuffer::Pos target;
    };
    const Case cases[] = {{-1, 0}, {-1, 37}, {-1, 100}, {40, 0}, {40, 3}, {40, 39}, {40, 41}, {40, 100}, {40, 40}};
    std::string loaded(100, '\0');
    // Neighbouring bytes always differ, so a block that lands one place off is noticed.
    for (size_t i = 0; i < loaded.size(); ++i)
        loaded[i] = static_cast<char>(' ' + i % 90);
    for (const Case& c : cases) {
        for (GapBuffer::Pos step : {1, 2, 7, 40, 99, 100, 1000}) {
            SCOPED_TRACE(testing::Message() << "edit " << c.editAt << " target " << c.target << " step " << step);
            GapBuffer buffer;
            buffer.allocate(static_cast<GapBuffer::Pos>(loaded.size()) + 50);
            std::copy(loaded.begin(), loaded.end(), buffer.data());
            buffer.setLength(static_cast<GapBuffer::Pos>(loaded.size()));
            std::string model = loaded;
            if (c.editAt >= 0) {
                // An empty replacement changes no text but still brings the gap to its position,
                // which the next line makes sure of.
                buffer.replace(c.editAt, 0, "");
                ASSERT_EQ(buffer.gapStart(), c.editAt);
            }
            const GapBuffer::Pos distance = std::abs(c.target - buffer.gapStart());
            std::mt19937 rng(static_cast<unsigned>(step));
            GapBuffer::Pos calls = 0;
            while (!buffer.moveGapToward(c.target, step)) {
                // Every unfinished call must bring the gap at least one byte nearer, so more calls
                // than the distance means it is stuck. This also keeps the loop from running
                // forever.
                ASSERT_LE(++calls, distance) << "no progress";
                ASSERT_NO_FATAL_FAILURE(expectSame(buffer, model, rng));
            }
            // The last call returns true and is not counted in the loop, hence the + 1. The
            // expected number is the distance divided by the step, rounded up: from 100 to 37 with
            // step 7 is 63 / 7 = 9 calls, 8 of them unfinished. A gap already in place still takes
            // one call.
            EXPECT_EQ(calls + 1, std::max<GapBuffer::Pos>(1, (distance + step - 1) / step));
            EXPECT_EQ(buffer.gapStart(), c.target);
            // At the target even a limit of 0 reports arrival.
            EXPECT_TRUE(buffer.moveGapToward(c.target, 0));
            ASSERT_NO_FATAL_FAILURE(expectSame(buffer, model, rng));
            // An edit at the gap's new place still lands where it should.
            buffer.replace(c.target, 0, "#");
            model.insert(static_cast<size_t>(c.target), "#");
            ASSERT_NO_FATAL_FAILURE(expectSame(buffer, model, rng));
        }
    }
}

TEST(GapBuffer, GrowingWithTheGapInTheMiddleKeepsTheBytesBehindIt)
{
    // As a load fills it: allocate, write, set the length; then edit and grow by hand.
    GapBuffer buffer;
    const std::string loaded = "0123456789abcdefghij";
    buffer.allocate(static_cast<GapBuffer::Pos>(loaded.size()));
    std::copy(loaded.begin(), loaded.end(), buffer.data());
    buffer.setLength(static_cast<GapBuffer::Pos>(loaded.size()));
    std::string model = loaded;
    std::mt19937 rng(7);
    // Each round makes the text one byte longer, so position 20 is edited when there are 22 bytes
    // and leaves a single byte behind it.
    for (GapBuffer::Pos at : {5, 0, 20, 12}) {
        buffer.replace(at, 1, "XY");
        model.replace(static_cast<size_t>(at), 1, "XY");
        buffer.grow(buffer.capacity() * 3 + 1); // several pages more, so that mremap may move it
        ASSERT_NO_FATAL_FAILURE(expectSame(buffer, model, rng));
    }
    GapBuffer moved(std::move(buffer));
    EXPECT_EQ(contents(moved), model);
    // A buffer that was moved from must read as empty, not merely be destructible.
    EXPECT_EQ(buffer.length(), 0);
    moved.clear();
    EXPECT_EQ(moved.length(), 0);
    // After clear() the buffer takes text again with no allocate() in between.
    moved.replace(0, 0, "again");
    EXPECT_EQ(contents(moved), "again");
}

TEST(GapVector, RandomInsertsAndErasesMatchAPlainVector)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        GapVector<std::uint32_t> vector;
        std::vector<std::uint32_t> model;
        // Every new item gets the next number, so a lost, doubled or misplaced one shows. At most
        // 10 * 300 + 490 * 5 = 5450 are handed out per seed, well below the 1000000 added in case
        // 4.
        std::uint32_t next = 0;
        for (int step = 0; step < 500; ++step) {
            const auto at = std::uniform_int_distribution<size_t>(0, model.size())(rng);
            switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
            case 0:
            case 1: {
                // Zero items is a possible draw, and data() may then be null, so insert has to
                // accept an empty run.
                std::vector<std::uint32_t> items(std::uniform_int_distribution<size_t>(0, step % 50 == 0 ? 300 : 5)(rng));
                for (auto& item : items)
                    item = next++;
                vector.insert(at, items.data(), items.size());
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), items.begin(), items.end());
                break;
            }
            case 2:
                // The counter goes up only in the second call, so both sides receive the same
                // number.
                vector.push_back(next);
                model.push_back(next++);
                break;
            case 3: {
                // With `at` at the end the count is always 0, so erasing nothing there is covered.
                const auto n = std::uniform_int_distribution<size_t>(0, std::min<size_t>(8, model.size() - at))(rng);
                vector.erase(at, n);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at),
                            model.begin() + static_cast<std::ptrdiff_t>(at + n));
                break;
            }
            case 4: { // a run that crosses the gap wherever it is
                const auto last = std::uniform_int_distribution<size_t>(at, model.size())(rng);
                // The range is half-open and may be empty. An item gains at most 500 * 1000000
                // over a run, which still fits in 32 bits.
                vector.forRange(at, last, [](std::uint32_t& v) { v += 1000000; });
                for (size_t i = at; i < last; ++i)
                    model[i] += 1000000;
                break;
            }
            }
            ASSERT_EQ(vector.size(), model.size());
            for (size_t i = 0; i < model.size(); ++i)
                ASSERT_EQ(vector[i], model[i]) << "step " << step << " index " << i;
        }
    }
}

} // namespace
} // namespace pomira
