// Japanese composition in the vertical layout: kinsoku around hanging marks, leaders at a column
// top, the spacing of adjacent punctuation and upright curly quotes.
#include "tests/editor/LayoutTestText.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace pomira {
namespace {

using namespace test;

// Faces with their own vertical half-width metrics (vhal) and one without (IPAGothic, which the
// default FixedSys maps to), so both the font's metrics and the half-em rule are exercised.
const char* const kJapaneseFaces[] = {"FixedSys", "IPAGothic", "IPAexMincho", "Noto Serif CJK JP", "Noto Sans CJK JP"};

// The number of cells in each column, joined by ", ".
std::string cellsPerColumn(const LineLayout& layout)
{
    std::string out;
    for (int k = 0; k < layout.columnCount(); ++k) {
        if (k)
            out += ", ";
        out += std::to_string(layout.cellAt(layout.columnEnd(k)) - layout.cellAt(layout.columnStart(k)));
    }
    return out;
}

// Advances in em, rounded to a tenth.
std::vector<double> advancesInEm(const LineLayout& layout)
{
    std::vector<double> out;
    for (int i = 0; i < layout.cellCount(); ++i)
        out.push_back(std::round(layout.cellAdvance(i) / kEm * 10) / 10);
    return out;
}

struct ColumnCase {
    const char* text;
    const char* cells;
};

TEST(Composition, KinsokuAfterAHangingMarkAtTenCells)
{
    const ColumnCase cases[] = {
        {"一二三四五六七八九十。", "11"},         // 。 hangs below the tenth cell
        {"一二三四五六七八九十、あ", "11, 1"},
        {"一二三四五六七八九十。」", "9, 3"},     // 」 may not start a column: the break moves back
        {"一二三四五六七八九十、、", "9, 3"},     // only one mark hangs
        {"一二三四五六七八九十。。", "9, 3"},
        {"一二三四五六七八九十、。", "9, 3"},
        {"一二三四五六七八九十。』あ", "9, 4"},
        {"一二三四五六七八九十。）", "9, 3"},
        {"一二三四五六七八九十。ー", "9, 3"},
        {"一二三四五六七八九十。っ", "9, 3"},
        {"一二三四五六七八九十。々", "9, 3"},
        {"一二三四五六七八九十。ゝ", "9, 3"},
        {"一二三四五六七八九十。！", "9, 3"},
        {"一二三四五六七八九十．」", "9, 3"},     // full-width forms hang and obey the same rules
        {"一二三四五六七八九十，」", "9, 3"},
        {"一二三四五六七八九十。「あ", "11, 2"},   // an opening bracket may start the column
        {"一二三四五六七八九十。 あ", "11, 2"},   // so may a space
        {"一二三四五六七八九十」。", "9, 3"},      // 」 takes the tenth cell's place, not a hang
        {"一二三四五六七八九十」", "9, 2"},
        {"一二三四五六七八九」。", "11"},           // 」 fills the column, 。 hangs after it
        {"一二三四五六七八九。」", "11"},           // 。」 take 1 em at the column's end
        {"一二三四五六七八。」", "10"},             // 8 + 1.5 em fits
        {"ーーーーーーーーーーーー", "10, 2"},      // nothing may start a column: a forced break
    };
    for (const char* face : kJapaneseFaces)
        for (const auto& c : cases)
            EXPECT_EQ(cellsPerColumn(*lay(c.text, 10, face)), c.cells) << c.text << " in " << face;
}

TEST(Composition, LeadersMayStartAColumnButNeverSplit)
{
    const ColumnCase cases[] = {
        {"一二三四五六七八九……。", "9, 3"},
        {"一二三四五六七八九‥‥。", "9, 3"},
        {"一二三四五六七八九十……", "10, 2"},
        {"一二三四五六七八……。", "11"},
        {"一二三四五六七八九十…", "10, 1"},
        {"一二三四五六七八九「……", "9, 3"},       // never after an opening bracket
        {"一二三四五六七八九――。", "9, 3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cellsPerColumn(*lay(c.text, 10)), c.cells) << c.text;
    // A run longer than a column is split only where nothing else can be done.
    const auto layout = lay("あ…………………………", 5);
    for (int k = 0; k < layout->columnCount(); ++k)
        EXPECT_LE(layout->columnLength(k), 5 * kEm + 0.01) << k;
}

// The extent of the ink of column k down the column, from its top, and across it (x from the
// centre line), painted at centre x = 3 em.
struct Ink {
    double top = 0, bottom = 0, left = 0, right = 0;
    bool empty = true;
};

Ink inkOf(const LineLayout& layout, int k = 0)
{
    const int margin = static_cast<int>(kEm);
    QImage image(static_cast<int>(6 * kEm), static_cast<int>(layout.columnLength(k) + 3 * kEm), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        layout.paintColumn(painter, k, QPointF(3 * kEm, margin), Qt::black);
    }
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                box |= QRect(x, y, 1, 1);
    Ink ink;
    if (box.isNull())
        return ink;
    ink.empty = false;
    ink.top = box.top() - margin;
    ink.bottom = box.bottom() + 1 - margin;
    ink.left = box.left() - 3 * kEm;
    ink.right = box.right() + 1 - 3 * kEm;
    return ink;
}

struct SpacingCase {
    const char* text;
    std::vector<double> advances; // em
};

TEST(Composition, AdjacentPunctuationGivesUpTheBlankHalfBetweenThem)
{
    const SpacingCase cases[] = {
        {"あ」「あ", {1, 1, 0.5, 1}},      // closing, opening: the opening's half before it
        {"あ）「あ", {1, 1, 0.5, 1}},
        {"あ、「あ", {1, 1, 0.5, 1}},
        {"あ。『あ", {1, 1, 0.5, 1}},
        {"あ「「あ", {1, 1, 0.5, 1}},      // opening, opening
        {"あ（【あ", {1, 1, 0.5, 1}},
        {"あ。」あ", {1, 0.5, 1, 1}},      // 、。 or closing before closing: the half after it
        {"あ」」あ", {1, 0.5, 1, 1}},
        {"あ」、あ", {1, 0.5, 1, 1}},
        {"あ、。あ", {1, 0.5, 1, 1}},
        {"あ．）あ", {1, 0.5, 1, 1}},
        {"あ。」」あ", {1, 0.5, 0.5, 1, 1}},
        {"あ」「「あ", {1, 1, 0.5, 0.5, 1}},
        {"あ。」「あ", {1, 0.5, 1, 0.5, 1}},
        {"あ「」あ", {1, 1, 1, 1}},        // an opening before a closing keeps both halves
        {"あ「あ」あ", {1, 1, 1, 1, 1}},
        {"あ」　「あ", {1, 0.5, 1, 0.5, 1}}, // beside an ideographic space too
        {"　「あ", {1, 0.5, 1}},
        {"あ」あ「あ", {1, 1, 1, 1, 1}},    // not adjacent
        {"あ｣｢あ", {1, 0.5, 0.5, 1}},      // half-width brackets have no blank half
    };
    for (const char* face : kJapaneseFaces) {
        for (const auto& c : cases) {
            const auto layout = lay(c.text, 0, face);
            EXPECT_EQ(advancesInEm(*layout), c.advances) << c.text << " in " << face;
            double sum = 0;
            for (double a : c.advances)
                sum += a;
            EXPECT_NEAR(layout->columnLength(0), sum * kEm, 0.1) << c.text << " in " << face;
            // Each glyph stays inside the cells: the one that gave up its leading half moved up.
            const Ink ink = inkOf(*layout);
            EXPECT_GE(ink.top, -1) << c.text << " in " << face;
            EXPECT_LE(ink.bottom, layout->columnLength(0) + 1) << c.text << " in " << face;
        }
    }
}

TEST(Composition, TrimmedMarksInkStaysInItsOwnHalf)
{
    // Two openings in a row: the second one's ink starts right after the first one's cell.
    for (const char* face : kJapaneseFaces) {
        const auto pair = lay("「「", 0, face);
        ASSERT_NEAR(pair->columnLength(0), 1.5 * kEm, 0.1) << face;
        const Ink ink = inkOf(*pair);
        EXPECT_GT(ink.top, 0.4 * kEm) << face;      // the first keeps its blank half on top
        EXPECT_LT(ink.bottom, 1.5 * kEm + 1) << face; // the second drawn in its half cell
        EXPECT_GT(ink.bottom, 1.2 * kEm) << face;
        const auto closing = lay("。」", 0, face);
        const Ink closingInk = inkOf(*closing);
        EXPECT_LT(closingInk.bottom, 1.0 * kEm) << face; // 」 sits right under 。's half cell
    }
}

TEST(Composition, CaretsAndHitsFollowTheTrimmedAdvances)
{
    const std::string text = "あ」「あ"; // bytes 0, 3, 6, 9, 12
    for (const char* face : kJapaneseFaces) {
        const auto layout = lay(text, 0, face);
        const double expected[] = {0, 1, 2, 2.5, 3.5};
        for (uint32_t i = 0; i < 5; ++i)
            EXPECT_NEAR(layout->alongOf(3 * i, 0), expected[i] * kEm, 0.05) << face << " at " << 3 * i;
        EXPECT_EQ(layout->hitTest(0, 2.2 * kEm), 6u) << face;
        EXPECT_EQ(layout->hitTest(0, 2.3 * kEm), 9u) << face;
        EXPECT_EQ(layout->hitTest(0, 2.9 * kEm), 9u) << face;
        EXPECT_EQ(layout->cellStartAt(0, 2.4 * kEm), 6u) << face;
        EXPECT_EQ(layout->cellStartAt(0, 2.6 * kEm), 9u) << face;
        const auto [from, to] = layout->span(0, 3, 9); // 」「 selected
        EXPECT_NEAR(from, 1 * kEm, 0.05) << face;
        EXPECT_NEAR(to, 2.5 * kEm, 0.05) << face;
    }
}

TEST(Composition, WrappingFollowsTrimmedAdvancesAndColumnsEndOnWholeCells)
{
    for (const char* face : kJapaneseFaces) {
        // 1 + 0.5 + 1 + 1 em fits in 3.5 em only because 。」 share a cell.
        EXPECT_EQ(cellsPerColumn(*lay("あ。」あ", 3.5, face)), "4") << face;
        EXPECT_EQ(cellsPerColumn(*lay("あ。」あ", 3.4, face)), "3, 1") << face;

        // A pair split by the wrap: the opening at the top of the next column has its whole cell.
        const auto split = lay("あいうえ」「あ", 5, face);
        ASSERT_EQ(cellsPerColumn(*split), "5, 2") << face;
        EXPECT_NEAR(split->columnLength(0), 5 * kEm, 0.05) << face;
        EXPECT_NEAR(split->alongOf(18, 1), 1 * kEm, 0.05) << face; // after 「
        EXPECT_NEAR(split->columnLength(1), 2 * kEm, 0.05) << face;
        EXPECT_GT(inkOf(*split, 1).top, 0.4 * kEm) << face; // 「 drawn in the lower half again

        // A hanging 、 before an opening: the opening starts the next column whole.
        const auto hang = lay("あいうえお、「あ", 5, face);
        ASSERT_EQ(cellsPerColumn(*hang), "6, 2") << face;
        EXPECT_NEAR(hang->columnLength(0), 6 * kEm, 0.05) << face;
        EXPECT_NEAR(hang->columnLength(1), 2 * kEm, 0.05) << face;
    }
}

struct QuoteCase {
    const char* face;
    bool upright;
};

TEST(Composition, CurlyQuotesStandUprightOnlyInAJapaneseFaceWithVerticalForms)
{
    // IPAexMincho has no vertical forms for them; DejaVu is a Latin face.
    const QuoteCase cases[] = {
        {"FixedSys", true},           {"IPAGothic", true}, {"Noto Serif CJK JP", true},
        {"Noto Sans CJK JP", true},   {"IPAexMincho", false}, {"DejaVu Sans", false},
    };
    for (const auto& c : cases) {
        for (const char* quote : {"“", "”", "‘", "’"}) {
            const auto layout = lay(quote, 0, c.face);
            ASSERT_EQ(layout->cellCount(), 1);
            const Ink ink = inkOf(*layout);
            ASSERT_FALSE(ink.empty) << quote << " in " << c.face;
            const bool wider = ink.right - ink.left > ink.bottom - ink.top;
            // Upright, the two commas of “ stand side by side across the column and the one of ‘
            // stands tall; turned, the other way round.
            const bool pair = std::string_view(quote) == "“" || std::string_view(quote) == "”";
            EXPECT_EQ(wider, c.upright == pair) << quote << " in " << c.face << " ink " << ink.right - ink.left << "x"
                                        << ink.bottom - ink.top;
            if (c.upright) {
                EXPECT_NEAR(layout->cellAdvance(0), kEm, 0.01) << quote << " in " << c.face;
            }
        }
        // Between kanji an upright quote takes a full cell of its own.
        if (c.upright) {
            const auto layout = lay("漢“字”漢", 0, c.face);
            EXPECT_EQ(advancesInEm(*layout), (std::vector<double>{1, 1, 1, 1, 1})) << c.face;
        }
    }
    // With a Latin face the quotes run with the Latin words, turned and narrow.
    const auto latin = lay("“Hi”", 0, "DejaVu Sans");
    EXPECT_LT(latin->cellAdvance(0), 0.75 * kEm);
    EXPECT_LT(latin->cellAdvance(3), 0.75 * kEm);
}

// Line-start and line-end rules and whole cells at the column edges, on random punctuation-heavy
// lines at random heights.
TEST(Composition, RandomLinesKeepTheColumnEdgeRules)
{
    const char* pieces[] = {"あ", "漢", "、", "。", "「", "」", "『", "』", "（", "）", "ー", "っ", "…", "‥", "　", "ａ", "x"};
    const std::u32string noStart = U"、。」』）ーっ";
    const std::u32string noEnd = U"「『（";
    std::mt19937 random(15);
    for (const char* face : {"FixedSys", "Noto Serif CJK JP"}) {
        for (int round = 0; round < 150; ++round) {
            std::string text;
            const int n = 5 + static_cast<int>(random() % 40);
            for (int i = 0; i < n; ++i)
                text += pieces[random() % std::size(pieces)];
            const double height = 3 + static_cast<double>(random() % 8);
            const auto layout = lay(text, height, face);
            SCOPED_TRACE(text + " at " + std::to_string(height) + " in " + face);
            for (int k = 0; k < layout->columnCount(); ++k) {
                const int first = layout->cellAt(layout->columnStart(k));
                const int end = layout->cellAt(layout->columnEnd(k));
                ASSERT_LT(first, end);
                // The cells tile the column.
                for (int i = first + 1; i < end; ++i)
                    EXPECT_NEAR(layout->cellAlong(i), layout->cellAlong(i - 1) + layout->cellAdvance(i - 1), 0.01);
                EXPECT_NEAR(layout->columnLength(k), layout->cellAlong(end - 1) + layout->cellAdvance(end - 1), 0.01);
                const auto charAt = [&](int i) {
                    const uint32_t b = layout->cellStart(i);
                    return QString::fromUtf8(text.substr(b, layout->nextBoundary(b) - b)).toUcs4().value(0);
                };
                // Only the last cell, a lone 、。, may stand past the bottom.
                EXPECT_LE(layout->cellAlong(end - 1), height * kEm + 0.01);
                if (layout->columnLength(k) > height * kEm + 0.01) {
                    EXPECT_TRUE(charAt(end - 1) == U'、' || charAt(end - 1) == U'。');
                }
                if (k + 1 < layout->columnCount() && end - first > 1) {
                    const char32_t next = static_cast<char32_t>(charAt(end));
                    const char32_t last = static_cast<char32_t>(charAt(end - 1));
                    // Forced breaks aside: no cell after the first could have started the column.
                    bool forced = true;
                    for (int i = first + 1; i < end && forced; ++i) {
                        const char32_t c = static_cast<char32_t>(charAt(i));
                        forced = noStart.find(c) != std::u32string::npos
                              || ((c == U'…' || c == U'‥') && static_cast<char32_t>(charAt(i - 1)) == c);
                    }
                    if (!forced) {
                        EXPECT_EQ(noStart.find(next), std::u32string::npos) << "column " << k + 1 << " starts badly";
                        EXPECT_EQ(noEnd.find(last), std::u32string::npos) << "column " << k << " ends badly";
                        EXPECT_FALSE(last == U'…' && next == U'…');
                    }
                }
                // An opening bracket at the top of a wrapped column has its whole cell.
                if (k > 0 && noEnd.find(static_cast<char32_t>(charAt(first))) != std::u32string::npos) {
                    EXPECT_NEAR(layout->cellAdvance(first), kEm, 0.01) << "column " << k;
                }
            }
        }
    }
}

} // namespace
} // namespace pomira
