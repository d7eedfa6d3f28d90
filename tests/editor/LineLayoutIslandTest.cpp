// Far places in a long line: laid out from nearby at once, rightly but for their columns' numbers, and settling to the whole line's layout once the pieces from its start reach them.
#include "editor/layout/FontSet.h"
#include "editor/layout/LineLayoutCache.h"
#include "editor/layout/Shaper.h"
#include "platform/text/CodePage.h"
#include "tests/editor/CacheListener.h"

#include <gtest/gtest.h>

#include <random>

namespace pomira {
namespace {

using Forward = test::CacheListener;

// Builds test text by drawing words until at least `bytes` bytes stand in the line. Zero gives an
// empty string, and the result may run past the request because words are added whole: asking for
// 1 byte can return the 21 UTF-8 bytes of 吾輩は猫である. No word holds a line break, so inserting the
// result never splits a line.
std::string wordsLine(std::mt19937& random, const CodePage& cp, size_t bytes)
{
    const char16_t* words[] = {u"吾輩は猫である", u"。", u"、", u"「名前」", u"ちょっ", u"ー", u"ABC123", u"Word ",
                               u"\t", u"――", u"𠮷", u"ｶﾞ", u"１２", u"か\u3099", u"人々", u"\u3000"};
    std::string line;
    while (line.size() < bytes)
        line += cp.fromUnicode(QStringView(words[random() % std::size(words)]));
    return line;
}

struct Fixture {
    Fixture(CodePage::Kind kind, double height, std::mt19937& random, size_t bytes)
        : cp(kind), doc(cp), cache(doc), forward(cache)
    {
        doc.setText(cp.fromUnicode(u"前の行") + "\r\n" + wordsLine(random, cp, bytes) + "\r\n" + cp.fromUnicode(u"後"));
        cache.setFonts(fonts);
        cache.setColumnHeight(height);
        // Such small pieces give the long line many seams, so that jumps, walks and edits keep
        // meeting them.
        cache.setPieceBytes(64);
        doc.addListener(&forward);
        // The cache gets the addresses of `top` and `along`, which is how later calls such as
        // refine can keep them on the same text while the pieces change. The fixture must
        // therefore stay where it was built.
        cache.track(&top, &along);
    }
    // The body runs before any member is destroyed, so the listener leaves the document while both
    // still exist.
    ~Fixture() { doc.removeListener(&forward); }

    // The document position where the column `ref` starts.
    TextPos columnStart(const ColumnRef& ref)
    {
        // A layout counts bytes from its own piece's start; position() turns that into a place in
        // the document.
        return cache.position(ref, cache.layout(ref.line, ref.piece)->columnStart(ref.column));
    }

    // The same font set serves the cache and the layouts it is compared with, so a difference
    // cannot come from the faces.
    const std::shared_ptr<FontSet> fonts = std::make_shared<FontSet>(EditorFont{}, 16);
    // The order of these four matters: the document is built from the code page, the cache from
    // the document and the listener from the cache.
    CodePage cp;
    TextDocument doc;
    LineLayoutCache cache;
    Forward forward;
    ColumnRef top;
    double along = 0;
};

// A piece shows its bytes as they lay out from its start on: the same cells, glyphs and (with
// wrapping) columns as the rest of the line laid out on its own from there.
void expectLaidOutRightly(Fixture& f, const ColumnRef& ref)
{
    const TextPos line = ref.line;
    const auto layout = f.cache.layout(line, ref.piece);
    const TextPos start = f.cache.pieceStart(line, ref.piece);
    const TextPos end = f.cache.pieceEnd(line, ref.piece);
    ASSERT_EQ(f.cache.pieceText(line, ref.piece).size(), layout->byteLength());
    ASSERT_EQ(static_cast<TextPos>(layout->byteLength()), end - start);
    const TextPos lineStart = f.doc.lineStart(line);
    // The reference layout reads up to 2048 bytes past the piece, or to the line's end, so that
    // its breaks near the piece's end see the text that follows. A piece ending at byte 640 of a
    // 40000-byte line is checked against a layout reaching byte 2688, not the whole line.
    const TextPos rest = std::min(f.doc.lineEnd(line), lineStart + end + 2048) - lineStart - start;
    LayoutOptions options;
    options.columnHeight = f.cache.columnHeight();
    // A piece may begin part way down the column, so the reference has to start from the same
    // place.
    options.startAlong = f.cache.pieceAlong(line, ref.piece);
    Shaper shaper;
    const auto alone = VerticalLayout::layout(f.doc.text(lineStart + start, rest), f.cp, f.fonts, options, shaper);
    ASSERT_TRUE(VerticalLayout::sameCells(*layout, 0, *alone, 0, layout->cellCount())) << "piece at " << start;
    // The reference runs on past the piece, so without wrapping its single column ends elsewhere
    // and the ends cannot be compared.
    if (options.columnHeight <= 0)
        return; // one column, the line's
    // The reference covers more text and may have more columns, but it must not have fewer, since
    // the loop reads both by the same index.
    ASSERT_LE(layout->columnCount(), alone->columnCount());
    for (int k = 0; k < layout->columnCount(); ++k) {
        ASSERT_EQ(layout->columnStart(k), alone->columnStart(k)) << "piece at " << start << " column " << k;
        ASSERT_EQ(layout->columnEnd(k), alone->columnEnd(k)) << "piece at " << start << " column " << k;
    }
}

// What the line shows through a cache's pieces: with wrapping its columns' bytes, without its
// cells' bytes and places down the one column.
std::vector<std::pair<TextPos, double>> shown(LineLayoutCache& cache, TextPos line)
{
    // Offsets count from the line's start and the pieces are walked in order, so two caches that
    // cut the line at different places still give equal lists if they show the same thing.
    std::vector<std::pair<TextPos, double>> out;
    for (int p = 0; p < cache.pieceCount(line); ++p) {
        const auto layout = cache.layout(line, p);
        const TextPos base = cache.pieceStart(line, p);
        if (cache.wraps()) {
            for (int k = 0; k < layout->columnCount(); ++k)
                out.emplace_back(base + layout->columnStart(k), static_cast<double>(base + layout->columnEnd(k)));
        } else {
            for (int i = 0; i < layout->cellCount(); ++i)
                out.emplace_back(base + layout->cellStart(i), cache.pieceAlong(line, p) + layout->cellAlong(i));
        }
    }
    return out;
}

// The line shows what a cache that cut it from its start alone shows, and a place in it stands
// where it stands there.
void expectWholeLineLayout(Fixture& f, TextPos line)
{
    // This cache has seen no jumps, and shown() asks for its pieces from the first one on. It does
    // not listen to the document, so the text must not change while it is in use.
    LineLayoutCache fresh(f.doc);
    fresh.setFonts(f.fonts);
    fresh.setColumnHeight(f.cache.columnHeight());
    fresh.setPieceBytes(f.cache.pieceBytes());
    // Callers run refine until it returns false before coming here.
    ASSERT_FALSE(f.cache.hasIslands());
    const auto expected = shown(fresh, line);
    const auto actual = shown(f.cache, line);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(actual[i].first, expected[i].first) << i;
        // With wrapping the second values are whole byte offsets, so this tolerance demands
        // equality; without it, it allows for rounding in summed lengths.
        ASSERT_NEAR(actual[i].second, expected[i].second, 0.05) << i;
    }
    for (int n = 0; n < 40; ++n) {
        // Forty places spread evenly from the line's start to its very end, which n = 39 reaches:
        // in a line of 39000 bytes they stand 1000 apart.
        const TextPos pos = f.doc.lineStart(line) + (f.doc.lineEnd(line) - f.doc.lineStart(line)) * n / 39;
        const TextPos at = f.doc.isCharStart(pos) ? pos : f.doc.prevCharStart(pos);
        // Where one column ends and the next begins, the same position can belong to either, so
        // both sides are asked for.
        for (const Affinity affinity : {Affinity::Downstream, Affinity::Upstream}) {
            const ColumnRef a = f.cache.columnOf(at, affinity);
            const ColumnRef b = fresh.columnOf(at, affinity);
            const auto la = f.cache.layout(a.line, a.piece);
            const auto lb = fresh.layout(b.line, b.piece);
            if (f.cache.wraps()) {
                // Document positions are compared, not the references themselves, because the
                // piece and column numbers need not agree between the caches.
                ASSERT_EQ(f.cache.position(a, la->columnStart(a.column)), fresh.position(b, lb->columnStart(b.column))) << at;
                ASSERT_EQ(f.cache.position(a, la->columnEnd(a.column)), fresh.position(b, lb->columnEnd(b.column))) << at;
            }
            // alongOf takes bytes from the piece's start, and position(ref, 0) is that start in
            // the document.
            const auto inA = static_cast<uint32_t>(at - f.cache.position(a, 0));
            const auto inB = static_cast<uint32_t>(at - fresh.position(b, 0));
            ASSERT_NEAR(f.cache.pieceAlong(a.line, a.piece) + la->alongOf(inA, a.column),
                        fresh.pieceAlong(b.line, b.piece) + lb->alongOf(inB, b.column), 0.05)
                << at;
        }
    }
}

// Drives one cache through 120 random steps of jumps, walks, edits and idle work, checking the
// piece at `top` after each step against a layout made on its own. The idle work is then run to
// its end, and the line must equal one cut from its start alone.
TEST(LineLayoutIslands, FarJumpsWalksAndEditsLayOutRightlyAndSettleToTheWholeLine)
{
    for (unsigned seed = 0; seed < 4; ++seed) {
        for (const auto kind : {CodePage::Kind::Utf8, CodePage::Kind::Cp932}) {
            for (const double height : {16 * 9.5, 16 * 3.0, 0.0}) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << (kind == CodePage::Kind::Cp932 ? " cp932" : " utf-8")
                                                << " height " << height);
                // Each combination gets a seed of its own, so a failure repeats from the values in
                // the trace.
                std::mt19937 random(seed * 100 + (kind == CodePage::Kind::Cp932 ? 31 : 17) + static_cast<unsigned>(height));
                Fixture f(kind, height, random, 40000);
                const bool wrap = height > 0;
                const auto lineStart = [&] { return f.doc.lineStart(1); };
                // Read anew at every step, because edits change the line's length.
                const auto lineLength = [&] { return f.doc.lineEnd(1) - lineStart(); };
                for (int step = 0; step < 120; ++step) {
                    SCOPED_TRACE(step);
                    const TextPos length = lineLength();
                    TextPos pos = lineStart() + static_cast<TextPos>(random() % static_cast<unsigned>(length + 1));
                    while (!f.doc.isCharStart(pos))
                        --pos;
                    const unsigned op = random() % 6;
                    SCOPED_TRACE(testing::Message() << "op " << op << " pos " << pos);
                    switch (op) {
                    case 0: // a jump to a place: the caret (Ctrl+End, a find)
                    case 1: {
                        const Affinity affinity = random() % 2 ? Affinity::Upstream : Affinity::Downstream;
                        f.top = f.cache.columnOf(random() % 4 == 0 ? f.doc.lineEnd(1) : pos, affinity);
                        break;
                    }
                    case 2: // a jump by a scroll bar
                        if (wrap) {
                            // The last argument estimates the line's columns at 60 bytes each,
                            // about 666 for 40000 bytes. Numbers up to 3999 are asked for, so many
                            // lie far past the estimate and must still yield a usable column.
                            f.top = f.cache.columnNumbered(1, random() % 4000, f.cache.lineLength(1) / 60);
                        } else {
                            double base = 0;
                            f.along = random() % static_cast<unsigned>(f.cache.alongExtent(1) + 1);
                            // Finds the piece that holds the distance `along`; `base` receives the
                            // place where that piece begins, which cannot lie beyond it.
                            f.top = f.cache.segmentAt({1, 0, 0}, f.along, &base);
                            ASSERT_LE(base, f.along);
                        }
                        break;
                    case 3: { // a walk from the first column shown, as paging and painting take it
                        const int steps = static_cast<int>(random() % 30);
                        const bool back = random() % 2;
                        ColumnRef walk = f.top;
                        TextPos before = f.columnStart(walk);
                        for (int i = 0; i < steps; ++i) {
                            if (!(back ? f.cache.previous(walk) : f.cache.next(walk)))
                                break;
                            if (walk.line != 1)
                                break;
                            const TextPos at = f.columnStart(walk);
                            // Columns in a walk follow each other through the text.
                            if (back)
                                ASSERT_LT(at, before);
                            else
                                ASSERT_GT(at, before);
                            before = at;
                            expectLaidOutRightly(f, walk);
                        }
                        if (walk.line == 1)
                            f.top = walk;
                        break;
                    }
                    case 4: { // an edit
                        TextPos end = pos;
                        for (int n = static_cast<int>(random() % 3); n > 0 && end < f.doc.lineEnd(1); --n)
                            end = f.doc.nextCharStart(end);
                        f.doc.replace(pos, end - pos, wordsLine(random, f.cp, random() % 6));
                        // The edit may leave fewer pieces, or fewer columns in the piece, than
                        // `top` refers to, so both are brought back into range before use.
                        if (!f.cache.hasPiece(f.top.line, f.top.piece))
                            f.top = f.cache.last(f.top.line);
                        f.top.column = std::min(f.top.column, f.cache.layout(f.top.line, f.top.piece)->columnCount() - 1);
                        break;
                    }
                    case 5: { // some idle work: the first column shown keeps its first character
                        if (f.top.line != 1)
                            break;
                        const TextPos shown = f.columnStart(f.top);
                        f.cache.refine(1000, static_cast<int>(random() % 200));
                        ASSERT_TRUE(f.cache.hasPiece(f.top.line, f.top.piece));
                        const auto layout = f.cache.layout(f.top.line, f.top.piece);
                        ASSERT_LT(f.top.column, layout->columnCount());
                        const TextPos start = f.columnStart(f.top);
                        const TextPos end = f.cache.position(f.top, layout->columnEnd(f.top.column));
                        // Joining pieces may move the column's bounds, but the character first
                        // shown must remain inside: if it was at 300, a column that now spans 290
                        // to 320 is right.
                        ASSERT_LE(start, shown);
                        ASSERT_LE(shown, end);
                        break;
                    }
                    }
                    if (f.top.line == 1)
                        expectLaidOutRightly(f, f.top);
                    // A fatal assertion in a helper only leaves that helper, so the test has to
                    // stop itself here.
                    if (::testing::Test::HasFatalFailure())
                        return;
                }
                // refine returns true while work remains; running it out leaves no islands, as the
                // comparison below requires.
                while (f.cache.refine(1000)) {
                }
                expectWholeLineLayout(f, 1);
            }
        }
    }
}

// Jumps to the end of a 200000-byte line, checks that the piece reached is only provisionally
// placed yet plausibly numbered, then lets the idle work finish and expects the exact layout.
TEST(LineLayoutIslands, AJumpToTheEndCutsOnlyNearItAndTheIdleWorkJoinsTheLine)
{
    std::mt19937 random(3);
    for (const double height : {16 * 20.0, 0.0}) {
        SCOPED_TRACE(height);
        Fixture f(CodePage::Kind::Utf8, height, random, 200000);
        const TextPos end = f.doc.lineEnd(1);
        f.top = f.cache.columnOf(end, Affinity::Downstream);
        // The pieces near the end (an island), not those from the line's start.
        EXPECT_FALSE(f.cache.exact(1, f.top.piece));
        EXPECT_TRUE(f.cache.hasIslands());
        EXPECT_EQ(f.cache.pieceEnd(1, f.top.piece) + f.doc.lineStart(1), end);
        if (height > 0) {
            // Numbered near where the estimate of the line's columns puts them.
            const std::int64_t columns = 4000;
            // The estimate of 4000 columns is passed both ways: the last piece must be numbered
            // above 3600, and asking for that number must lead back to the same piece.
            const std::int64_t number = f.cache.columnsBefore(f.top, columns);
            EXPECT_GT(number, columns * 9 / 10);
            EXPECT_EQ(f.cache.columnNumbered(1, number, columns).piece, f.top.piece);
        } else {
            // Down the column about as far as the line reaches, by the pieces before.
            const double extent = f.cache.alongExtent(1);
            const double along = f.cache.pieceAlong(1, f.top.piece);
            EXPECT_GT(along, extent * 0.8);
            EXPECT_LT(along, extent);
        }
        // Kept as a document position, because `top` may refer to another piece and column once
        // the line has settled.
        const TextPos shown = f.columnStart(f.top);
        while (f.cache.refine(1000)) {
        }
        EXPECT_TRUE(f.cache.exact(1, f.top.piece));
        // The settled column may start earlier than the one first shown, but not after it, or the
        // text at the top of the view would have jumped.
        EXPECT_LE(f.columnStart(f.top), shown);
        EXPECT_EQ(f.cache.columnOf(end, Affinity::Downstream).piece, f.cache.pieceCount(1) - 1);
        expectWholeLineLayout(f, 1);
    }
}

} // namespace
} // namespace pomira
