// Lines, characters, selection, typing and undo groups of the text model.
#include "platform/files/PageMemory.h"
#include "editor/text/TextDocument.h"

#include <gtest/gtest.h>

namespace pomira {
namespace {

TEST(TextDocument, LinesCountDropsAnEmptyLastLine)
{
    const CodePage utf8(CodePage::Kind::Utf8);
    TextDocument doc(utf8);
    struct Case {
        const char* text;
        TextPos lines;      // lineCount
        TextPos linesCount; // Lines.Count
    };
    for (const Case& c : {Case{"", 1, 0}, Case{"a", 1, 1}, Case{"a\r\n", 2, 1}, Case{"a\r\nb", 2, 2},
                          Case{"\r\n\r\n", 3, 2}, Case{"a\rb\nc", 1, 1}}) {
        doc.setText(c.text);
        EXPECT_EQ(doc.lineCount(), c.lines) << c.text;
        EXPECT_EQ(doc.lineCountWithoutEmptyLast(), c.linesCount) << c.text;
    }
    doc.setText("ab\r\ncd\r\n");
    EXPECT_EQ(doc.lineStart(0), 0);
    EXPECT_EQ(doc.lineStart(1), 4);
    EXPECT_EQ(doc.lineStart(2), 8);
    EXPECT_EQ(doc.lineStart(3), -1);
    EXPECT_EQ(doc.lineStart(-1), -1);
    EXPECT_EQ(doc.lineEnd(0), 2);
    EXPECT_EQ(doc.lineEnd(2), 8);
    EXPECT_EQ(doc.lineOfPosition(3), 0); // the LF of a CR LF belongs to the line it ends
    EXPECT_EQ(doc.lineOfPosition(4), 1);
    EXPECT_EQ(doc.lineOfPosition(100), 2);
}

TEST(TextDocument, CharacterSteppingInBothCodePages)
{
    const CodePage utf8(CodePage::Kind::Utf8);
    const CodePage cp932(CodePage::Kind::Cp932);
    struct Case {
        const CodePage* codePage;
        std::string text;
        std::vector<TextPos> starts; // every character start, the end included
    };
    const std::vector<Case> cases = {
        {&utf8, "a\xE3\x81\x82\r\nb", {0, 1, 4, 6, 7}},
        {&utf8, "\x80\xE3\x81x\xF0\x9F\x98\x80", {0, 1, 2, 3, 4, 8}}, // stray and cut sequences are bytes
        {&cp932, "a\x95\x5c\x83\x5c\\", {0, 1, 3, 5, 6}},              // 表 ソ backslash
        {&cp932, "\x81\x81\x81\x81\x81", {0, 2, 4, 5}},                 // a run of lead bytes pairs off
        {&cp932, "\x81\r\n\xb1\x82\xa0", {0, 1, 3, 4, 6}},              // a lead byte before CR stands alone
    };
    for (const Case& c : cases) {
        TextDocument doc(*c.codePage);
        doc.setText(c.text);
        std::vector<TextPos> starts;
        for (TextPos p = 0; p <= doc.length(); ++p)
            if (doc.isCharStart(p))
                starts.push_back(p);
        EXPECT_EQ(starts, c.starts) << testing::PrintToString(c.text);
        std::vector<TextPos> forward{0};
        while (forward.back() < doc.length())
            forward.push_back(doc.nextCharStart(forward.back()));
        EXPECT_EQ(forward, c.starts) << testing::PrintToString(c.text);
        std::vector<TextPos> backward{doc.length()};
        while (backward.front() > 0)
            backward.insert(backward.begin(), doc.prevCharStart(backward.front()));
        EXPECT_EQ(backward, c.starts) << testing::PrintToString(c.text);
    }
}

TEST(TextDocument, Cp932StepsBackOnePairAtATimeThroughALongLine)
{
    // One line of a million double-byte characters whose trail bytes cannot lead: every step back
    // lands on the pair's lead byte, never inside a pair, and the walk ends at the line's start.
    // (How long the walk takes is measured by the benchmarks, not here.)
    const CodePage cp932(CodePage::Kind::Cp932);
    TextDocument doc(cp932);
    std::string text;
    for (int i = 0; i < 1000000; ++i)
        text += "\x82\xa0";
    doc.setText(text);
    TextPos pos = doc.length();
    int steps = 0;
    while (pos > 0) {
        const TextPos back = doc.prevCharStart(pos);
        ASSERT_EQ(back, pos - 2) << "step " << steps;
        ASSERT_TRUE(doc.isCharStart(back));
        ASSERT_FALSE(doc.isCharStart(back + 1));
        pos = back;
        ++steps;
    }
    EXPECT_EQ(steps, 1000000);
}

TEST(TextDocument, SelectionSnapsToCharacterStartsAndSelTextLeavesTheCaretAfter)
{
    const CodePage utf8(CodePage::Kind::Utf8);
    TextDocument doc(utf8);
    doc.setText("a\r\n\xE3\x81\x82z");
    doc.setSelStart(2); // between CR and LF
    EXPECT_EQ(doc.selStart(), 1);
    doc.setSelLength(3); // to the middle of あ
    EXPECT_EQ(doc.selLength(), 2);
    EXPECT_EQ(doc.selText(), "\r\n");
    doc.setSelText("XY");
    EXPECT_EQ(doc.text(), "aXY\xE3\x81\x82z");
    EXPECT_EQ(doc.caret(), 3);
    EXPECT_EQ(doc.selLength(), 0);
    EXPECT_TRUE(doc.modified());
    doc.selectAll();
    EXPECT_EQ(doc.selText(), doc.text());
}

TEST(TextDocument, TypingJoinsUntilTheCaretMovesAndAGroupIsOneStep)
{
    const CodePage utf8(CodePage::Kind::Utf8);
    TextDocument doc(utf8);
    EXPECT_FALSE(doc.canUndo());
    for (const char* c : {"a", "b", "c"})
        doc.setSelText(c, EditKind::Typing);
    doc.setSelStart(0);
    doc.setSelText("X", EditKind::Typing);
    doc.setSelText("Y", EditKind::Other);
    EXPECT_EQ(doc.text(), "XYabc");
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.text(), "Xabc");
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.text(), "abc");
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.text(), "");
    EXPECT_FALSE(doc.canUndo());
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(doc.text(), "abc");

    doc.setText("one two one two");
    {
        TextDocument::UndoGroup group(doc);
        TextPos at = 0;
        while ((at = doc.findText("one", at, -1, {false, true})) >= 0) {
            doc.setSelStart(at);
            doc.setSelLength(3);
            doc.setSelText("1");
            at = doc.caret();
        }
    }
    EXPECT_EQ(doc.text(), "1 two 1 two");
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.text(), "one two one two");
    EXPECT_FALSE(doc.canUndo());
    doc.clearUndo();
    EXPECT_FALSE(doc.canRedo());
}

TEST(TextDocument, ReplacingWithItsOwnBytesCopiesThemFirst)
{
    const CodePage utf8(CodePage::Kind::Utf8);
    TextDocument doc(utf8);
    doc.setText("ab\r\ncd");
    const auto [first, second] = doc.textPieces(0, doc.length());
    ASSERT_TRUE(second.empty());
    doc.replace(0, 0, first); // the insertion moves the very bytes it reads
    EXPECT_EQ(doc.text(), "ab\r\ncdab\r\ncd");
    EXPECT_EQ(doc.lineCount(), 3);
    EXPECT_EQ(doc.lineStart(2), 10);
}

TEST(TextDocument, ChangesAreToldWithTheirLines)
{
    struct Recorder : TextDocument::Listener {
        std::vector<TextChange> changes;
        int resets = 0;
        void textChanged(const TextChange& c) override { changes.push_back(c); }
        void documentReset() override { ++resets; }
    } recorder;
    const CodePage utf8(CodePage::Kind::Utf8);
    TextDocument doc(utf8);
    doc.addListener(&recorder);
    doc.setText("a\r\nb\r\nc");
    doc.replace(1, 4, "X\r\nY\r\nZ"); // removes both line breaks of "\r\nb\r\n", inserts two
    ASSERT_EQ(recorder.changes.size(), 1u);
    const TextChange& c = recorder.changes[0];
    EXPECT_EQ(c.position, 1);
    EXPECT_EQ(c.removedLength, 4);
    EXPECT_EQ(c.insertedLength, 7);
    EXPECT_EQ(c.firstLine, 0);
    EXPECT_EQ(c.linesRemoved, 2);
    EXPECT_EQ(c.linesInserted, 2);
    doc.replace(doc.length(), 0, "\r"); // "Z\r" + "" then an LF completes a line break
    doc.replace(doc.length(), 0, "\n");
    EXPECT_EQ(recorder.changes.back().linesInserted, 1);
    EXPECT_EQ(doc.lineCount(), 4);
    doc.clear();
    EXPECT_EQ(recorder.resets, 2);
    EXPECT_FALSE(doc.modified());
    doc.removeListener(&recorder);
}

TEST(TextDocument, InsertionBeyondTheLimitIsCutAtACharacterBoundary)
{
    // Untouched page memory reads as zeros without taking any: a cheap big text.
    const size_t size = static_cast<size_t>(TextDocument::MaxLength - 5);
    const std::int64_t pages = PageMemory::roundUp(static_cast<std::int64_t>(size));
    char* zeros = PageMemory::take(pages);
    ASSERT_NE(zeros, nullptr);
    const CodePage utf8(CodePage::Kind::Utf8);
    TextDocument doc(utf8);
    doc.setText(std::string_view(zeros, size));
    PageMemory::give(zeros, pages);
    ASSERT_EQ(doc.length(), TextDocument::MaxLength - 5);
    doc.setSelStart(doc.length());
    doc.setSelText("ab\r\n\xE3\x81\x82"); // 4 bytes fit; あ does not
    EXPECT_EQ(doc.length(), TextDocument::MaxLength - 1);
    EXPECT_EQ(doc.text(doc.length() - 4, 4), "ab\r\n");
    EXPECT_EQ(doc.lineCount(), 2);
    doc.setSelText("\r\n"); // one byte left: a CR LF is not split
    EXPECT_EQ(doc.length(), TextDocument::MaxLength - 1);
    doc.setSelText("z");
    EXPECT_EQ(doc.length(), TextDocument::MaxLength);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.length(), TextDocument::MaxLength - 1);
}

} // namespace
} // namespace pomira
