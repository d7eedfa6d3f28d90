// The view's column index: coarse block estimates, their refinement, and edits in between.
#include "editor/layout/ColumnIndex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace pomira {
namespace {

// Checks a ColumnIndex against a slow reference that adds up the estimate of each line.
// IndexedText ties a document to its index through Forward, which hands over text changes only;
// the random tests set the text first and the metrics after it. Before refinement only the index's
// agreement with itself is tested, by expectConsistent(). After refineAll() its sums must equal
// those of exactBefore().
struct Forward : TextDocument::Listener {
    explicit Forward(ColumnIndex& index) : index(index) {}
    void textChanged(const TextChange& change) override { index.textChanged(change); }
    ColumnIndex& index;
};

// The members are built in this order: the index needs the document and the listener needs the
// index. The destructor body unregisters the listener while all of them still exist.
struct IndexedText {
    const CodePage utf8{CodePage::Kind::Utf8};
    TextDocument doc{utf8};
    ColumnIndex index{doc};
    Forward forward{index};
    IndexedText() { doc.addListener(&forward); }
    ~IndexedText() { doc.removeListener(&forward); }

    // Walks the lines from the start on each call. Passing lineCount() gives the expected total.
    std::int64_t exactBefore(TextPos line) const
    {
        std::int64_t sum = 0;
        for (TextPos l = 0; l < line; ++l)
            sum += index.estimate(doc.lineEnd(l) - doc.lineStart(l));
        return sum;
    }
    // Repeats until refine() returns false; the work happens in the loop's condition.
    void refineAll()
    {
        while (index.refine(1000)) {
        }
    }
};

// Breaks stand only between lines, so the text has exactly the requested number of lines, and some
// may be empty.
std::string randomLines(std::mt19937& rng, int lines)
{
    std::string text;
    for (int i = 0; i < lines; ++i) {
        if (i)
            text += "\r\n";
        // Mostly short lines, now and then one that wraps into many columns.
        const int n = std::uniform_int_distribution<int>(0, 9)(rng) == 0 ? std::uniform_int_distribution<int>(0, 2000)(rng)
                                                                         : std::uniform_int_distribution<int>(0, 40)(rng);
        text.append(static_cast<size_t>(n), 'x');
    }
    return text;
}

// What must hold whether or not blocks are refined: columns grow with lines, the last line
// ends at the total, and the line that lineAt() finds for a column holds that column.
void expectConsistent(IndexedText& t, std::mt19937& rng)
{
    const TextPos lines = t.doc.lineCount();
    EXPECT_EQ(t.index.columnsBefore(0), 0);
    EXPECT_EQ(t.index.columnsBefore(lines), t.index.total());
    std::int64_t previous = 0;
    for (TextPos line = 1; line <= lines; ++line) {
        const std::int64_t before = t.index.columnsBefore(line);
        // Equality is allowed here, so a line may add no columns to the sums.
        ASSERT_LE(previous, before) << "line " << line;
        previous = before;
    }
    for (int k = 0; k < 200; ++k) {
        // The upper bound requires a total of at least 1.
        const std::int64_t column = std::uniform_int_distribution<std::int64_t>(0, t.index.total() - 1)(rng);
        // Since columnsBefore() starts at 0 and does not fall, -1 can match no line, and a value
        // that lineAt() failed to write is noticed.
        std::int64_t before = -1;
        const TextPos line = t.index.lineAt(column, &before);
        ASSERT_EQ(before, t.index.columnsBefore(line)) << "column " << column;
        ASSERT_LE(before, column) << "column " << column << " line " << line;
        ASSERT_LT(column, t.index.columnsBefore(line + 1)) << "column " << column << " line " << line;
    }
}

TEST(ColumnIndex, EstimatesWrapByBytesAndOneColumnWithoutWrapping)
{
    IndexedText t;
    t.index.setMetrics(100, 10); // ten bytes to a column
    // Sizes round up, so 10 bytes fit one column and 11 need two; an empty line still takes one.
    for (auto [bytes, columns] : {std::pair{0, 1}, {1, 1}, {10, 1}, {11, 2}, {100, 10}, {101, 11}})
        EXPECT_EQ(t.index.estimate(bytes), columns) << bytes;
    // A height of 0 turns wrapping off, whatever the length of the line.
    t.index.setMetrics(0, 10);
    EXPECT_EQ(t.index.estimate(100000), 1);
}

TEST(ColumnIndex, CoarseAndRefinedEstimatesAgreeWithThemselvesAndRefineToTheLineSums)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        IndexedText t;
        t.doc.setText(randomLines(rng, 256 * 3 + 17 * static_cast<int>(seed)));
        // Seeds 3 and 6 run without wrapping, the others with 300 / 12 = 25 bytes to a column.
        t.index.setMetrics(seed % 3 == 0 ? 0 : 300, 12);
        // An ASSERT inside the helper only leaves the helper; this wrapper makes its failure end
        // the test too.
        ASSERT_NO_FATAL_FAILURE(expectConsistent(t, rng)) << "coarse";
        t.refineAll();
        ASSERT_NO_FATAL_FAILURE(expectConsistent(t, rng)) << "refined";
        for (TextPos line = 0; line <= t.doc.lineCount(); line += 37)
            ASSERT_EQ(t.index.columnsBefore(line), t.exactBefore(line)) << "line " << line;
        EXPECT_EQ(t.index.total(), t.exactBefore(t.doc.lineCount()));
    }
}

TEST(ColumnIndex, EditsMarkBlocksAndRefiningAgainGivesTheLineSums)
{
    for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        IndexedText t;
        t.doc.setText(randomLines(rng, 256 * 4));
        t.index.setMetrics(300, 12);
        t.refineAll();
        for (int step = 0; step < 150; ++step) {
            const TextPos line = std::uniform_int_distribution<TextPos>(0, t.doc.lineCount() - 1)(rng);
            const TextPos at = t.doc.lineStart(line);
            if (step % 3 == 0) {
                // Within one line of a refined text: that block is recounted at once.
                t.refineAll();
                // No line break is inserted, so the line count stays the same. The size grows from
                // 0 bytes at step 0 to 1029 at step 147. The total is compared without refining
                // again.
                t.doc.replace(at, 0, std::string(static_cast<size_t>(step * 7), 'y'));
                EXPECT_EQ(t.index.total(), t.exactBefore(t.doc.lineCount())) << "step " << step;
            } else {
                // Lines come and go: blocks from there on are coarse again until refined.
                const TextPos len = std::min<TextPos>(t.doc.length() - at, step % 3 == 1 ? 0 : 300);
                t.doc.replace(at, len, step % 3 == 1 ? "a\r\nb\r\n" : "");
                ASSERT_NO_FATAL_FAILURE(expectConsistent(t, rng)) << "step " << step;
            }
            if (step % 10 == 9) {
                t.refineAll();
                ASSERT_EQ(t.index.total(), t.exactBefore(t.doc.lineCount())) << "step " << step;
                // The index is still valid after a deletion, because the edit began at this line's
                // start and left the break before it.
                ASSERT_EQ(t.index.columnsBefore(line), t.exactBefore(line)) << "step " << step;
            }
        }
    }
}

} // namespace
} // namespace pomira
