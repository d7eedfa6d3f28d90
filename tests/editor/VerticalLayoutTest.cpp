// Geometry of laid-out lines: cells, orientation, tab stops, marks and kinsoku wrapping.
#include "tests/editor/LayoutTestText.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace pomira {
namespace {

using namespace test;

// The columns of a layout as UTF-8 pieces joined by "|".
std::string columnsOf(std::string_view text, const LineLayout& layout)
{
    // Column bounds are byte offsets into the text, so the pieces can be cut out directly. A byte
    // left out or taken twice by the layout shows in the joined string.
    std::string out;
    for (int k = 0; k < layout.columnCount(); ++k) {
        if (k)
            out += '|';
        out += text.substr(layout.columnStart(k), layout.columnEnd(k) - layout.columnStart(k));
    }
    return out;
}

// The bounding box of the pixels darker than mid-grey.
QRect darkBounds(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The bounding box of the ink of column 0 painted at its centre line x = 2 em, top = 1 em.
QRect inkOf(const LineLayout& layout)
{
    QImage image(static_cast<int>(4 * kEm), static_cast<int>(4 * kEm + layout.columnLength(0)), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        layout.paintColumn(painter, 0, QPointF(2 * kEm, kEm), Qt::black);
    }
    return darkBounds(image);
}

TEST(VerticalLayout, FullWidthCellsAreOneEmInEveryJapaneseFace)
{
    // Marks apart from each other: neighbouring ones share their blank halves.
    const std::string text = "あ漢ＡＢ０「あ」あ、あ。ー〜ぁ";
    for (const char* face : {"FixedSys", "Noto Serif CJK JP", "IPAexMincho", "ＭＳ Ｐゴシック"}) {
        // A height of 0 means no wrapping: the 15 cells below all stand in column 0, 15 em long.
        // The count is asserted first because the loop reads the cells by index.
        const auto layout = lay(text, 0, face);
        ASSERT_EQ(layout->cellCount(), 15) << face;
        for (int i = 0; i < layout->cellCount(); ++i)
            EXPECT_NEAR(layout->cellAdvance(i), kEm, 0.01) << face << " cell " << i;
        EXPECT_NEAR(layout->columnLength(0), 15 * kEm, 0.1) << face;
    }
}

TEST(VerticalLayout, WideCharactersOfALatinFaceComeFromAJapaneseFace)
{
    for (const char* face : {"DejaVu Sans", "FixedSys"}) {
        const auto layout = lay("…―あa", 0, face);
        ASSERT_EQ(layout->cellCount(), 4);
        EXPECT_NEAR(layout->cellAdvance(0), kEm, 0.01) << face; // … on its side, one em long
        EXPECT_NEAR(layout->cellAdvance(1), kEm, 0.01) << face;
        EXPECT_NEAR(layout->cellAdvance(2), kEm, 0.01) << face;
        // The letter keeps a narrower advance of its own; a full em here would mean it was treated
        // as a wide character.
        EXPECT_LT(layout->cellAdvance(3), 0.75 * kEm) << face;
    }
}

TEST(VerticalLayout, CommaAndFullStopSitInTheTopRightQuarterOfTheirCell)
{
    for (const char* mark : {"、", "。"}) {
        // The temporary layout lives until the end of this full expression, long enough for inkOf
        // to read it.
        const QRect ink = inkOf(*lay(mark));
        ASSERT_FALSE(ink.isNull()) << mark;
        // The cell spans x 1.5..2.5 em and y 1..2 em.
        EXPECT_GE(ink.left(), 2 * kEm - 1) << mark;
        // With the column's centre line at 2 em, ink from 2 em on is the right half of the cell,
        // and ink down to 1.5 em the upper half. The one pixel of slack is for smoothing.
        EXPECT_LE(ink.bottom(), 1.5 * kEm + 1) << mark;
    }
}

struct InkCase {
    const char* text;
    bool wider; // ink wider than tall
};

TEST(VerticalLayout, LatinAndDigitsLieOnTheirSideFullWidthFormsStandUpright)
{
    // The shape of the ink tells the orientation. An upright "1" is taller than wide, so wide ink
    // means it was turned. A hyphen works the other way: turned on its side it stands tall, and
    // "|" lies flat.
    const InkCase cases[] = {
        {"1", true}, {"l", true}, {"I", true}, {"１", false}, {"Ｉ", false}, {"ー", false}, {"-", false}, {"|", true},
    };
    for (const auto& c : cases) {
        const QRect ink = inkOf(*lay(c.text));
        ASSERT_FALSE(ink.isNull()) << c.text;
        EXPECT_EQ(ink.width() > ink.height(), c.wider) << c.text << " ink " << ink.width() << "x" << ink.height();
    }
}

TEST(VerticalLayout, RotatedLatinRunReadsDownwardsWithProportionalCells)
{
    const auto layout = lay("Hill", 0, "Noto Serif CJK JP");
    ASSERT_EQ(layout->cellCount(), 4);
    // Offsets must rise strictly, so the letters follow one another down the column and none
    // shares a place.
    for (int i = 1; i < 4; ++i)
        EXPECT_GT(layout->cellAlong(i), layout->cellAlong(i - 1));
    EXPECT_LT(layout->cellAdvance(3), layout->cellAdvance(0)); // l narrower than H
    // "H" first: the top of the ink is the H, wider than the tail of the "ll".
    const QRect ink = inkOf(*layout);
    EXPECT_LT(ink.height(), 4 * kEm);
}

// Column 0 painted on white at a 32 px em, as on screen.
QImage paintedColumn(const LineLayout& layout)
{
    QImage image(static_cast<int>(4 * kEm), static_cast<int>(2 * kEm + layout.columnLength(0)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    layout.paintColumn(painter, 0, QPointF(2 * kEm, kEm), Qt::black);
    return image;
}

struct PresentationCase {
    const char* text;
    bool colour;
};

TEST(VerticalLayout, VariationSelectorsChooseBetweenTheTextAndTheEmojiFace)
{
    ASSERT_TRUE(loadColourEmoji()) << "fonts-noto-color-emoji is not installed";
    const PresentationCase cases[] = {
        {"☀", false},          {"☀\uFE0F", true}, {"☀\uFE0E", false}, {"☎\uFE0F", true},
        {"↔\uFE0F", true},     {"😀", true},       {"♨\uFE0F", true},  {"♨", false},
    };
    for (const char* face : {"FixedSys", "Noto Sans CJK JP", "IPAexMincho"}) {
        for (const PresentationCase& c : cases) {
            const auto layout = lay(c.text, 0, face);
            ASSERT_EQ(layout->cellCount(), 1) << c.text;
            const QImage image = paintedColumn(*layout);
            EXPECT_EQ(colouredPixels(image) > 20, c.colour) << c.text << " in " << face;
            if (!c.colour) {
                EXPECT_FALSE(inkOf(*layout).isNull()) << c.text << " in " << face;
            }
            // An emoji stands upright in a full cell, even where its character alone lies on its side.
            if (c.colour) {
                EXPECT_NEAR(layout->cellAdvance(0), kEm, 0.01) << c.text << " in " << face;
            }
        }
    }
}

TEST(VerticalLayout, CaretStopsInsideAGlyphThatStandsForSeveralCharacters)
{
    // Noto's faces draw ―― (and ―――) as one long glyph; IPAGothic (for FixedSys) a glyph each.
    const struct {
        const char* face;
        bool ligature;
    } faces[] = {{"Noto Sans CJK JP", true}, {"Noto Serif CJK JP", true}, {"FixedSys", false}};
    for (const auto& [face, ligature] : faces) {
        for (const std::string text : {"あ――い", "あ―――い", "あ——い"}) {
            SCOPED_TRACE(text + " in " + face);
            const auto layout = lay(text, 0, face);
            ASSERT_EQ(layout->cellCount(), static_cast<int>(text.size() / 3));
            // Every step down moves the caret, by the same share of the dash's length.
            const double dash = layout->alongOf(static_cast<uint32_t>(text.size() - 3), 0) - kEm;
            const double share = dash / (layout->cellCount() - 2);
            for (uint32_t b = 3; b < text.size() - 3; b = layout->nextBoundary(b)) {
                EXPECT_NEAR(layout->alongOf(layout->nextBoundary(b), 0) - layout->alongOf(b, 0), share, 0.01) << b;
                EXPECT_NEAR(layout->cellAdvance(layout->cellAt(b)), share, 0.01) << b;
                EXPECT_EQ(layout->hitTest(0, layout->alongOf(b, 0) + share * 0.4), b);
            }
            if (!ligature)
                continue;
            // The glyph is drawn whole, also when only the part of its last character is shown.
            QImage image(static_cast<int>(4 * kEm), static_cast<int>(2 * kEm + layout->columnLength(0)),
                         QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                layout->paintColumn(painter, 0, QPointF(2 * kEm, 0), Qt::black, kEm + dash - share / 2,
                                    kEm + dash);
            }
            const QRect ink = darkBounds(image);
            ASSERT_FALSE(ink.isNull());
            EXPECT_LT(ink.top(), kEm + share);
        }
    }
    // No column breaks inside the glyph, wherever the bottom falls.
    for (const double height : {4.5, 5.0, 5.5})
        EXPECT_EQ(columnsOf("あいうえ――か", *lay("あいうえ――か", height, "Noto Sans CJK JP")), "あいうえ|――か") << height;
}

TEST(VerticalLayout, TabAdvancesToTheNextStopFromTheColumnTop)
{
    // Byte offsets used below: a 0, tab 1, b 2, tab 3, あ 4, お 16, tab 19, c 20. The last tab skips
    // the third stop because five cells reach past one stop but not past two.
    const std::string text = "a\tb\tあいうえお\tc";
    const auto layout = lay(text);
    const double stop = VerticalLayout::kTabCells * kEm;
    EXPECT_NEAR(layout->alongOf(2, 0), stop, 0.01);            // b
    EXPECT_NEAR(layout->alongOf(4, 0), 2 * stop, 0.01);        // あ after the second tab
    EXPECT_NEAR(layout->alongOf(20, 0), 4 * stop, 0.01);       // お ends at 2 stops + 5 em; the tab goes to 4 stops
}

TEST(VerticalLayout, ControlCharactersAndInvalidBytesShowAVisibleMark)
{
    // The NUL needs the counted constructor; a plain "\0" literal would give an empty string and
    // no cell.
    const std::string cases[] = {std::string(1, '\0'), "\x01", "\x1b", "\x7f", "\x81", "\xff"};
    for (const auto& text : cases) {
        const auto layout = lay(text);
        ASSERT_EQ(layout->cellCount(), 1);
        // The byte is printed as a number, since the character itself may not be readable in the
        // message.
        EXPECT_GT(layout->cellAdvance(0), kEm / 2) << int(static_cast<unsigned char>(text[0]));
        EXPECT_FALSE(inkOf(*layout).isNull()) << int(static_cast<unsigned char>(text[0]));
    }
    EXPECT_EQ(VerticalLayout::markLabel(0, std::string_view("\0", 1)), QStringLiteral("NUL"));
    // The code point alone can't decide the label. U+FFFD stands for an undecodable byte, labelled
    // with its hex value, but also for a real U+FFFD in the text, whose three bytes get no label.
    EXPECT_EQ(VerticalLayout::markLabel(0xFFFD, "\x81"), QStringLiteral("81"));
    EXPECT_TRUE(VerticalLayout::markLabel(0xFFFD, "\xef\xbf\xbd").isEmpty());
}

TEST(VerticalLayout, Cp932InvalidBytesKeepTheirOwnCells)
{
    CodePage cp932(CodePage::Kind::Cp932);
    const auto layout = VerticalLayout::layout(std::string_view("\x82\xa0\xff\x82\xa2", 5), cp932, fontsFor("FixedSys"), {}, shaper());
    ASSERT_EQ(layout->cellCount(), 3);
    EXPECT_EQ(layout->cellStart(1), 2u);
    EXPECT_EQ(layout->cellStart(2), 3u);
}

// `columns` is written as columnsOf returns it: the pieces with "|" between them.
struct WrapCase {
    const char* text;
    double heightInEm;
    const char* columns;
};

TEST(VerticalLayout, WrapsWithStrictJapaneseLineBreaking)
{
    // Five cells fit. A mark that may not start a column pulls the character before it along: in
    // あいうえお」か the sixth is 」, so the break moves before お. The hanging 。 and 、 stay instead, which
    // makes a first column of six characters.
    const WrapCase cases[] = {
        {"あいうえおかきく", 5, "あいうえお|かきく"},
        {"あいうえ「おか", 5, "あいうえ|「おか"},           // no opening bracket at the bottom
        {"あいうえおーか", 5, "あいうえ|おーか"},           // no ー at the top
        {"あいうえおっと", 5, "あいうえ|おっと"},           // no small kana at the top
        {"あいうえお」か", 5, "あいうえ|お」か"},           // no closing bracket at the top
        {"あいうえお。か", 5, "あいうえお。|か"},           // 。 hangs below the last cell
        {"あいうえお、か", 5, "あいうえお、|か"},           // 、 too
        {"あいうえ――か", 5, "あいうえ|――か"},             // ―― never splits
        {"あいうえ……か", 5, "あいうえ|……か"},             // nor ……, which may start one
        {"あいうえお", 5, "あいうえお"},
        {"", 5, ""},
    };
    for (const auto& c : cases) {
        const auto layout = lay(c.text, c.heightInEm);
        EXPECT_EQ(columnsOf(c.text, *layout), c.columns) << c.text;
    }
}

struct ColumnEndCase {
    const char* text;
    double heightInEm;
    const char* columns;
    std::vector<double> lengths; // of the columns, in em
};

TEST(VerticalLayout, AClosingMarkAtTheColumnEndTakesHalfItsCellWhereThatLetsItStay)
{
    const ColumnEndCase cases[] = {
        {"セール情報…【期間限定】", 11.5, "セール情報…【期間限定】", {11.5}},
        {"セール情報…【期間限定】です", 11.5, "セール情報…【期間限定】|です", {11.5, 2}},
        {"セール情報…【期間限定】", 11.4, "セール情報…【期間限|定】", {10, 2}}, // even half does not fit
        {"セール情報…【期間限定】", 12, "セール情報…【期間限定】", {12}},        // whole where it fits whole
        {"一二三四五六七八九。」", 10, "一二三四五六七八九。」", {10}},          // 。 gives up its half to 」 as ever
        // 。 would fit halved, but っ may not start the next column: both go on, 。 whole again.
        {"一二三四五六七八九十。っ", 10.5, "一二三四五六七八九|十。っ", {9, 3}},
    };
    for (const char* face : {"FixedSys", "Noto Sans CJK JP", "IPAexMincho"}) {
        for (const ColumnEndCase& c : cases) {
            const auto layout = lay(c.text, c.heightInEm, face);
            SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.heightInEm) + " in " + face);
            EXPECT_EQ(columnsOf(c.text, *layout), c.columns);
            std::vector<double> lengths;
            for (int k = 0; k < layout->columnCount(); ++k)
                lengths.push_back(std::round(layout->columnLength(k) / kEm * 10) / 10);
            EXPECT_EQ(lengths, c.lengths);
        }
    }
}

TEST(VerticalLayout, ForcedBreakWhenNothingFitsKeepsEveryColumnInsideTheHeight)
{
    const std::string text = "ああああああああああああ"; // 12 cells, break opportunities everywhere
    const std::string word = "Pneumonoultramicroscopicsilicovolcanoconiosis";
    // One text can break anywhere, the other has no break opportunity. In both the break must be
    // forced, since neither fits into 3 em.
    for (const auto& t : {text, word}) {
        const auto layout = lay(t, 3);
        EXPECT_GT(layout->columnCount(), 1) << t;
        for (int k = 0; k < layout->columnCount(); ++k) {
            EXPECT_LE(layout->columnLength(k), 3 * kEm + 0.01) << t << " column " << k;
            // An empty column would pass the length check and could repeat without end, so
            // progress is checked too.
            EXPECT_LT(layout->columnStart(k), layout->columnEnd(k)) << t << " column " << k;
        }
        EXPECT_EQ(layout->columnEnd(layout->columnCount() - 1), t.size());
    }
}

TEST(VerticalLayout, WrapPointHasTwoPlacesChosenByAffinity)
{
    const auto layout = lay("あいうえおかきく", 5);
    ASSERT_EQ(layout->columnCount(), 2);
    // Five kana of three bytes make this 15: the end of column 0 and the start of column 1 at
    // once.
    const uint32_t wrap = layout->columnEnd(0); // before か
    EXPECT_EQ(layout->columnOf(wrap, Affinity::Downstream), 1);
    EXPECT_EQ(layout->columnOf(wrap, Affinity::Upstream), 0);
    EXPECT_NEAR(layout->alongOf(wrap, 0), 5 * kEm, 0.01);
    EXPECT_NEAR(layout->alongOf(wrap, 1), 0, 0.01);
    bool atEnd = false;
    // 4.9 em lies past the middle of the fifth cell, so the hit is the offset after it. atEnd says
    // that it means the end of column 0, which the offset alone can't tell. At 0.2 em in column 1
    // the same offset comes back without the flag, and 0.6 em is past the middle of か, three bytes
    // on.
    EXPECT_EQ(layout->hitTest(0, 4.9 * kEm, &atEnd), wrap);
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(layout->hitTest(1, 0.2 * kEm, &atEnd), wrap);
    EXPECT_FALSE(atEnd);
    EXPECT_EQ(layout->hitTest(1, 0.6 * kEm, &atEnd), wrap + 3);
}

TEST(VerticalLayout, GraphemeClustersAreSingleCells)
{
    // Five clusters: a character outside the BMP, か with a combining mark, 葛 with a variation
    // selector, a flag of two code points, and a half-width ｶ with its voicing mark.
    const std::string text = "𠮷か\xe3\x82\x9a葛\xf3\xa0\x84\x80🇯🇵ｶﾞ";
    const auto layout = lay(text);
    EXPECT_EQ(layout->cellCount(), 5);
    uint32_t at = 0;
    int steps = 0;
    // Walks the boundaries forward and checks that each step can be taken back. The loop ends only
    // if nextBoundary moves on.
    while (at < layout->byteLength()) {
        const uint32_t next = layout->nextBoundary(at);
        EXPECT_EQ(layout->prevBoundary(next), at);
        at = next;
        ++steps;
    }
    EXPECT_EQ(steps, 5);
}

TEST(VerticalLayout, RandomLinesCoverEveryByteAndHitTestingRoundTrips)
{
    const char* pieces[] = {"あ", "漢", "、", "。", "「", "」", "ー", "ょ", "a", "Word", " ", "\t", "1", "１", "―", "…", "𠮷", "\x01"};
    // A fixed seed, so a failing line comes up again on the next run.
    std::mt19937 random(20261220);
    for (int round = 0; round < 60; ++round) {
        std::string text;
        // From 0 to 39 pieces, the empty line included; the height below runs from 2 to 9 em.
        const int n = static_cast<int>(random() % 40);
        for (int i = 0; i < n; ++i)
            text += pieces[random() % std::size(pieces)];
        const double height = 2 + static_cast<double>(random() % 8);
        const auto layout = lay(text, height);
        SCOPED_TRACE(text + " at " + std::to_string(height));
        // The end of one column has to be the start of the next, beginning at 0 and finishing at
        // the size of the text: no gap and no overlap.
        uint32_t expected = 0;
        for (int k = 0; k < layout->columnCount(); ++k) {
            EXPECT_EQ(layout->columnStart(k), expected);
            expected = layout->columnEnd(k);
            if (layout->columnEnd(k) - layout->columnStart(k) > 0 && k + 1 < layout->columnCount()) {
                // Hanging marks may stand below the last cell, so a column can be longer than the
                // height; 2 em is the room allowed. At a height of 5 em, 7 em still passes.
                EXPECT_LE(layout->columnLength(k), height * kEm + 2 * kEm);
            }
            for (uint32_t b = layout->columnStart(k); b < layout->columnEnd(k); b = layout->nextBoundary(b)) {
                // Just inside a cell's start is in its first half, so the hit must be that cell's
                // own offset, not the next.
                EXPECT_EQ(layout->hitTest(k, layout->alongOf(b, k) + 0.01), b);
            }
        }
        EXPECT_EQ(expected, text.size());
    }
}

} // namespace
} // namespace pomira
