// The layout cache under random edits of a long line: pieces stay whole and match the text.
#include "editor/FontSet.h"
#include "editor/LineLayoutCache.h"

#include <gtest/gtest.h>

#include <random>

namespace pomira {
namespace {

// Edits a long line at random and checks after each edit that the cache's pieces still add up to
// the document's text. Forward passes the document's changes to the cache, so doc.replace is
// enough to update it. expectPiecesMatch then compares the two, once before the edits and again
// after every step.
class Forward : public TextDocument::Listener {
public:
    explicit Forward(LineLayoutCache& cache) : cache_(cache) {}
    void textChanged(const TextChange& change) override { cache_.textChanged(change); }
    void documentReset() override { cache_.clear(); }

private:
    LineLayoutCache& cache_;
};

void expectPiecesMatch(LineLayoutCache& cache, const TextDocument& doc, TextPos line)
{
    const std::string text = doc.text(doc.lineStart(line), doc.lineEnd(line) - doc.lineStart(line));
    std::string joined;
    // Each piece must start where the one before ended, so a gap or an overlap fails at that
    // piece.
    TextPos expected = 0;
    for (int p = 0; p < cache.pieceCount(line); ++p) {
        ASSERT_EQ(cache.pieceStart(line, p), expected) << "piece " << p;
        const std::string piece = cache.pieceText(line, p);
        ASSERT_EQ(cache.layout(line, p)->byteLength(), piece.size()) << "piece " << p;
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
        // In CP932 the characters ソ and 表 end in the byte 0x5C, a backslash, and the half-width
        // kana take one byte each against three in UTF-8.
        const char16_t* words[] = {u"吾輩は猫である。", u"ABC ", u"ソ表", u"\t", u"ー", u"ｶﾞ"};
        std::string line;
        // Fixed seeds make each run repeat the same edits.
        std::mt19937 random(kind == CodePage::Kind::Utf8 ? 7 : 11);
        // Longer than the size limit checked for one piece, so the line must be split.
        while (line.size() < 3 * VerticalLayout::kPieceBytes + 100)
            line += cp.fromUnicode(QStringView(words[random() % std::size(words)]));
        doc.setText(cp.fromUnicode(u"前の行") + "\r\n" + line + "\r\n" + cp.fromUnicode(u"後の行"));
        LineLayoutCache cache(doc);
        cache.setFonts(std::make_shared<FontSet>(EditorFont{}, 16));
        cache.setColumnHeight(random() % 2 ? 400 : 0);
        Forward forward(cache);
        doc.addListener(&forward);
        expectPiecesMatch(cache, doc, 1);
        for (int step = 0; step < 200; ++step) {
            const TextPos start = doc.lineStart(1);
            const TextPos length = doc.lineEnd(1) - start;
            // The + 1 lets an edit fall at the very end of the line.
            TextPos at = start + static_cast<TextPos>(random() % static_cast<unsigned>(length + 1));
            // A random byte may lie inside a character; stepping back keeps the edit on whole
            // characters.
            while (!doc.isCharStart(at))
                --at;
            TextPos end = at;
            for (int n = static_cast<int>(random() % 4); n > 0 && end < start + length; --n)
                end = doc.nextCharStart(end);
            const std::string insert = random() % 3 ? cp.fromUnicode(QStringView(words[random() % std::size(words)])) : "";
            doc.replace(at, end - at, insert);
            SCOPED_TRACE(step);
            expectPiecesMatch(cache, doc, 1);
            // A failed ASSERT only leaves the helper, so the loop has to stop itself.
            if (::testing::Test::HasFatalFailure())
                break;
        }
        doc.removeListener(&forward);
    }
}

} // namespace
} // namespace pomira
