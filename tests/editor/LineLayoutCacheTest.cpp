// The layout cache under random edits of a long line: pieces stay whole, match the text and show the whole line's columns.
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

// Walks the pieces in order: each must start where the one before ended, and the last must end
// with the line. A failed ASSERT leaves only this function, so a caller that loops has to ask
// HasFatalFailure itself.
void expectPiecesMatch(LineLayoutCache& cache, const TextDocument& doc, TextPos line)
{
    const std::string text = doc.text(doc.lineStart(line), doc.lineEnd(line) - doc.lineStart(line));
    std::string joined;
    // Piece offsets count from the start of the line, not of the document, so the first piece
    // starts at 0 on any line.
    TextPos expected = 0;
    for (int p = 0; p < cache.pieceCount(line); ++p) {
        ASSERT_EQ(cache.pieceStart(line, p), expected) << "piece " << p;
        const std::string piece = cache.pieceText(line, p);
        ASSERT_EQ(cache.layout(line, p)->byteLength(), piece.size()) << "piece " << p;
        // Leaves a piece room to grow under edits, but a line of more than three times
        // kPieceBytes, as the test starts with, cannot pass as a single piece.
        ASSERT_LE(piece.size(), 2 * VerticalLayout::kPieceBytes + 8) << "piece " << p;
        joined += piece;
        expected = cache.pieceEnd(line, p);
    }
    ASSERT_EQ(expected, static_cast<TextPos>(text.size()));
    ASSERT_EQ(joined, text);
}

TEST(LineLayoutCache, RandomEditsOfALongLineKeepPiecesWholeInBothCodePages)
{
    for (auto kind : {CodePage::Kind::Utf8, CodePage::Kind::Cp932}) {
        const CodePage cp(kind);
        TextDocument doc(cp);
        const char16_t* words[] = {u"吾輩は猫である。", u"ABC ", u"ソ表", u"\t", u"ー", u"ｶﾞ"};
        std::string line;
        std::mt19937 random(kind == CodePage::Kind::Utf8 ? 7 : 11);
        while (line.size() < 3 * VerticalLayout::kPieceBytes + 100)
            line += cp.fromUnicode(QStringView(words[random() % std::size(words)]));
        doc.setText(cp.fromUnicode(u"前の行") + "\r\n" + line + "\r\n" + cp.fromUnicode(u"後の行"));
        LineLayoutCache cache(doc);
        cache.setFonts(std::make_shared<FontSet>(EditorFont{}, 16));
        // A height of 0 turns wrapping off. The height is drawn once per code page and holds for
        // its whole run.
        cache.setColumnHeight(random() % 2 ? 400 : 0);
        Forward forward(cache);
        // From here on the cache hears of each edit; without this it would go on showing pieces of
        // the old text.
        doc.addListener(&forward);
        expectPiecesMatch(cache, doc, 1);
        for (int step = 0; step < 200; ++step) {
            const TextPos start = doc.lineStart(1);
            const TextPos length = doc.lineEnd(1) - start;
            TextPos at = start + static_cast<TextPos>(random() % static_cast<unsigned>(length + 1));
            // A random byte offset may fall inside a character: 猫 takes three bytes in UTF-8, so
            // an offset of 2 within it goes back to 0.
            while (!doc.isCharStart(at))
                --at;
            TextPos end = at;
            // Takes out up to three whole characters and stops at the line's end, so that the line
            // break stays.
            for (int n = static_cast<int>(random() % 4); n > 0 && end < start + length; --n)
                end = doc.nextCharStart(end);
            // One draw in three inserts nothing, which makes the step a plain deletion, or no
            // change at all if no character was taken either.
            const std::string insert = random() % 3 ? cp.fromUnicode(QStringView(words[random() % std::size(words)])) : "";
            doc.replace(at, end - at, insert);
            SCOPED_TRACE(step);
            expectPiecesMatch(cache, doc, 1);
            // Leaves the loop rather than the test, so that the listener is still removed below.
            if (::testing::Test::HasFatalFailure())
                break;
        }
        doc.removeListener(&forward);
    }
}


// One column of a line as the view shows it: its bytes and its length down the column.
struct Shown {
    // Both offsets count bytes from the start of the line, also where the column comes from a
    // later piece.
    TextPos start;
    TextPos end;
    double length;
};

// The columns of a line laid out in one piece.
std::vector<Shown> wholeLine(const std::string& line, const CodePage& cp, const std::shared_ptr<FontSet>& fonts,
                             double height)
{
    LayoutOptions options;
    options.columnHeight = height;
    Shaper shaper;
    const auto layout = VerticalLayout::layout(line, cp, fonts, options, shaper);
    std::vector<Shown> out;
    for (int k = 0; k < layout->columnCount(); ++k)
        out.push_back({layout->columnStart(k), layout->columnEnd(k), layout->columnLength(k)});
    return out;
}

// The columns of a line through the cache's pieces; with wrapping off the pieces of its one
// column are joined, and every cell must stand where the one-piece layout has it.
std::vector<Shown> throughPieces(LineLayoutCache& cache, TextPos line, const std::string& text, const CodePage& cp,
                                 const std::shared_ptr<FontSet>& fonts)
{
    std::vector<Shown> out;
    if (cache.wraps()) {
        for (int p = 0; p < cache.pieceCount(line); ++p) {
            const auto layout = cache.layout(line, p);
            const TextPos base = cache.pieceStart(line, p);
            for (int k = 0; k < layout->columnCount(); ++k)
                out.push_back({base + layout->columnStart(k), base + layout->columnEnd(k), layout->columnLength(k)});
        }
        return out;
    }
    Shaper shaper;
    const auto whole = VerticalLayout::layout(text, cp, fonts, {}, shaper);
    int cell = 0;
    for (int p = 0; p < cache.pieceCount(line); ++p) {
        const auto layout = cache.layout(line, p);
        EXPECT_EQ(layout->columnCount(), 1) << "piece " << p;
        const TextPos base = cache.pieceStart(line, p);
        const double along = cache.pieceAlong(line, p);
        if (p > 0) {
            // Never inside a word that is shaped as one (A|BC123).
            const auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
            const auto b = static_cast<size_t>(base);
            EXPECT_FALSE(cp.isCharStart(text, b - 1) && isWord(text[b - 1]) && isWord(text[b]))
                << "piece " << p << " starts inside a word at " << base;
        }
        for (int i = 0; i < layout->cellCount(); ++i, ++cell) {
            EXPECT_EQ(base + layout->cellStart(i), whole->cellStart(cell)) << "cell " << cell;
            EXPECT_NEAR(along + layout->cellAlong(i), whole->cellAlong(cell), 0.05) << "cell " << cell;
            if (::testing::Test::HasFailure())
                return out;
        }
        if (out.empty())
            out.push_back({0, 0, 0});
        out.back().end = base + layout->columnEnd(0);
        out.back().length = along + layout->columnLength(0);
    }
    EXPECT_EQ(cell, whole->cellCount());
    return out;
}

// Bytes must agree exactly, lengths within 0.05. The count is asserted first because the loop
// reads both lists by the same index.
void expectSameColumns(const std::vector<Shown>& expected, const std::vector<Shown>& actual)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(actual[k].start, expected[k].start) << "column " << k;
        EXPECT_EQ(actual[k].end, expected[k].end) << "column " << k;
        EXPECT_NEAR(actual[k].length, expected[k].length, 0.05) << "column " << k;
        if (::testing::Test::HasFailure())
            return;
    }
}

// Adds whole words until there are at least `bytes` bytes, so the line may run over by part of a
// word; 0 gives an empty string.
std::string randomLine(std::mt19937& random, const CodePage& cp, size_t bytes)
{
    // Some entries depend on their neighbours: a lone U+0301 joins whatever was drawn before it,
    // and the flag and the joiner sequence are several code points that belong together. Cuts by
    // byte count alone would often split these.
    const char16_t* words[] = {u"吾輩は猫である", u"。", u"、", u"」", u"「", u"ちょっ", u"ー", u"ABC123", u"Word ",
                               u" ", u"\t", u"――", u"……", u"𠮷", u"ｶﾞ", u"１２", u"か\u3099", u"\u0001", u"(a)",
                               u"\u3000", u"  ", u"(", u")", u"!?", u"\U0001F1EF\U0001F1F5", u"\U0001F468\u200D\U0001F469",
                               u"ｱﾞ", u"\u0301", u"\u3005", u"ぁ", u"〜", u"\u00A0", u"-", u"1.5", u"\u2014\u2014"};
    std::string line;
    while (line.size() < bytes)
        line += cp.fromUnicode(QStringView(words[random() % std::size(words)]));
    return line;
}

TEST(LineLayoutCache, PiecesShowExactlyTheColumnsOfTheWholeLineWrapOnAndOffUnderEdits)
{
    const auto fonts = std::make_shared<FontSet>(EditorFont{}, 16);
    for (auto kind : {CodePage::Kind::Utf8, CodePage::Kind::Cp932}) {
        // At an em of 16 these are no wrapping and columns of 48, 160 and 376; the last is not a
        // whole number of ems.
        for (const double height : {0.0, 16 * 3.0, 16 * 10.0, 16 * 23.5}) {
            // Small pieces give a line of 4000 bytes many borders, and so many different
            // neighbours on either side of them.
            for (const size_t pieceBytes : {40u, 300u}) {
                const CodePage cp(kind);
                SCOPED_TRACE(testing::Message() << (cp.isCp932() ? "cp932" : "utf-8") << " height " << height
                                                << " piece " << pieceBytes);
                // Each combination gets a seed of its own, for example 300 + 376 + 1 = 677 for the
                // largest in Shift_JIS.
                std::mt19937 random(static_cast<unsigned>(pieceBytes + height) + (cp.isCp932() ? 1 : 0));
                TextDocument doc(cp);
                doc.setText(cp.fromUnicode(u"前") + "\r\n" + randomLine(random, cp, 4000) + "\r\n" + randomLine(random, cp, 900));
                LineLayoutCache cache(doc);
                cache.setFonts(fonts);
                cache.setColumnHeight(height);
                cache.setPieceBytes(pieceBytes);
                Forward forward(cache);
                doc.addListener(&forward);
                for (int step = 0; step < 25; ++step) {
                    SCOPED_TRACE(step);
                    // Lines that were not edited are compared too, since a line break inserted
                    // above them changes their number and position. The count is read anew because
                    // edits add lines.
                    for (TextPos line = 0; line < doc.lineCount(); ++line) {
                        const TextPos start = doc.lineStart(line);
                        const std::string text = doc.text(start, doc.lineEnd(line) - start);
                        SCOPED_TRACE(line);
                        expectSameColumns(wholeLine(text, cp, fonts, height), throughPieces(cache, line, text, cp, fonts));
                    }
                    if (::testing::Test::HasFailure())
                        break;
                    // An edit somewhere, now and then with a line break (lines before a long one
                    // move it), seen only where the view would look: at the edit, or not at all
                    // before the next one.
                    TextPos at = static_cast<TextPos>(random() % static_cast<unsigned>(doc.length() + 1));
                    // Backs up to the start of a character and also out of the middle of a CR LF,
                    // so that no edit splits a line break.
                    while (!doc.isCharStart(at) || (at > 0 && doc.text(at - 1, 2) == "\r\n"))
                        --at;
                    TextPos end = at;
                    for (int n = static_cast<int>(random() % 3); n > 0 && end < doc.lineEnd(doc.lineOfPosition(at)); --n)
                        end = doc.nextCharStart(end);
                    const std::string insert = randomLine(random, cp, random() % 8) + (random() % 6 == 0 ? "\r\n" : "");
                    doc.replace(at, end - at, insert);
                    // On steps 0, 3, 6 and so on the cache is asked about one position before the
                    // full comparison; what it lays out for that must agree with the rest of the
                    // line.
                    if (step % 3 == 0)
                        cache.columnOf(at, Affinity::Downstream);
                }
                doc.removeListener(&forward);
            }
        }
    }
}

TEST(LineLayoutCache, PiecesInAFaceWithLigaturesShowTheColumnsOfTheWholeLine)
{
    // Noto's ―― is one glyph for two cells, and closing marks may take half a cell at a column's
    // end: no piece may start inside the one or change the other.
    EditorFont font;
    font.name = QStringLiteral("Noto Sans CJK JP");
    const auto fonts = std::make_shared<FontSet>(font, 16);
    const CodePage cp(CodePage::Kind::Utf8);
    const char16_t* words[] = {u"吾輩は猫である", u"。", u"、", u"」", u"「", u"】", u"【", u"――", u"―――", u"——",
                               u"☀\uFE0F", u"\U0001F1EF\U0001F1F5", u"Word ", u"\t", u"ー", u"…", u"い"};
    std::mt19937 random(5);
    for (int round = 0; round < 6; ++round) {
        std::string line;
        while (line.size() < 3000)
            line += cp.fromUnicode(QStringView(words[random() % std::size(words)]));
        for (const double height : {0.0, 16 * 3.0, 16 * 11.5}) {
            for (const size_t pieceBytes : {40u, 200u}) {
                SCOPED_TRACE(testing::Message() << "round " << round << " height " << height << " piece " << pieceBytes);
                TextDocument doc(cp);
                doc.setText("\u524D\r\n" + line);
                LineLayoutCache cache(doc);
                cache.setFonts(fonts);
                cache.setColumnHeight(height);
                cache.setPieceBytes(pieceBytes);
                expectSameColumns(wholeLine(line, cp, fonts, height), throughPieces(cache, 1, line, cp, fonts));
            }
        }
    }
}

TEST(LineLayoutCache, MarkClustersLongerThanTheWindowLeaveThePiecesAsTheWholeLine)
{
    // A cluster of 500 marks is one cell: the columns around it are far longer than a piece's
    // window may grow, and none may be cut where what follows depends on what stands before it
    // (a variation selector after a line separator shapes alike only with the separator before
    // it; control characters join what stands before them, and so decide the breaks after them).
    const auto fonts = std::make_shared<FontSet>(EditorFont{}, 16);
    const CodePage cp(CodePage::Kind::Utf8);
    // One "a" with 250 marks of three bytes and 250 of two makes a cluster of 1251 bytes, against
    // piece sizes of 48 and 100.
    std::string marks = "a";
    for (int n = 0; n < 500; ++n)
        marks += n % 2 ? "\u0301" : "\u3099";
    const std::string selectorAfterSeparator =
        "\uFE0F\U0001F3FB\r\u0001\u200D\u30FC\u2026\uFE0F\u200B\uFE0F\u300C\u2028\uFE0F\U0001F3FB\u007F\u6F22Word\u200B\uFE0F"
        + marks + marks + "\u3042\U00020BB7\u6F22\u3002\u3000\u6F22\u5B57" + marks + "\u3042\u3044";
    // Puts 21 control characters directly before four clusters in a row, 5004 bytes without a
    // place to cut inside any of them.
    const std::string deletesBeforeClusters = "\u0915\u094D\u2015\uFE0Fa Word\u3002" + std::string(21, '\x7F') + marks
                                              + marks + marks + marks + "\u200B\u300D\u3042" + marks + "\u3044\u3046";
    // Without marks: the same selectors after separators, again and again, for the cuts without wrapping.
    std::string selectorsAfterSeparators;
    // Each round ends with two continuation bytes that belong to no character, so invalid UTF-8 is
    // covered as well.
    for (int n = 0; n < 12; ++n)
        selectorsAfterSeparators += "\u300C\u2026\uFE0F\u200B\uFE0F\u300C\u2028\uFE0F\U0001F3FB\u007F\u6F22Word\u200B\u2026\x80\x80";
    // Opening brackets in a row each give up half a cell to the one before: none starts a piece.
    std::string bracketsBetweenClusters = "\u3042";
    for (int n = 0; n < 30; ++n)
        bracketsBetweenClusters += "a\u0301\u3099\u0301";
    // The brackets fill bytes 243 to 290, after 3 bytes of あ and 30 clusters of 8 bytes. Cutting
    // at every 48 bytes would hit 288, just before the last bracket.
    for (int n = 0; n < 16; ++n)
        bracketsBetweenClusters += "\u300C";
    for (int n = 0; n < 12; ++n)
        bracketsBetweenClusters += marks;
    bracketsBetweenClusters += "\u3042\u3044";
    for (const std::string& line :
         {selectorAfterSeparator, deletesBeforeClusters, selectorsAfterSeparators, bracketsBetweenClusters}) {
        for (const double height : {0.0, 16 * 3.0, 16 * 10.0}) {
            for (const size_t pieceBytes : {48u, 100u}) {
                SCOPED_TRACE(testing::Message() << "line of " << line.size() << " bytes, height " << height << " piece "
                                                << pieceBytes);
                TextDocument doc(cp);
                doc.setText("\u524D\r\n" + line);
                // The text is not edited after this, so the cache needs no listener here.
                LineLayoutCache cache(doc);
                cache.setFonts(fonts);
                cache.setColumnHeight(height);
                cache.setPieceBytes(pieceBytes);
                expectSameColumns(wholeLine(line, cp, fonts, height), throughPieces(cache, 1, line, cp, fonts));
            }
        }
    }
}

} // namespace
} // namespace pomira
