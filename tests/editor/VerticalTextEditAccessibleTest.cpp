// The editor's accessible interface as a screen reader and a magnifier use it: text, units, cells, edits.
#include "editor/accessibility/VerticalTextEditAccessible.h"
#include "editor/layout/FontFace.h"
#include "editor/layout/FontSet.h"
#include "editor/view/VerticalTextEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace pomira {
namespace {

// Shows a small editor, asks Qt for its accessible interface and checks what that interface
// reports against the editor and its document. The interface counts characters, with a CR LF pair
// as one, while the document counts bytes, so tests that use both have to convert between them.
// Text goes in through setText(), and the results are read back through the text interface. at(),
// before() and after() pack the three boundary queries into a Unit, so one comparison covers the
// text and both offsets.
class AccessibleEditor : public ::testing::Test {
protected:
    // Runs once, ahead of every SetUp(), because Qt keeps the interface it creates at an object's
    // first query.
    static void SetUpTestSuite() { VerticalTextEditAccessible::install(); }

    // The fatal assertions keep a test body from running with a null interface. Both pointers are
    // borrowed: Qt owns the interface and drops it with the editor.
    void SetUp() override
    {
        edit.resize(300, 200);
        edit.show();
        face = QAccessible::queryAccessibleInterface(&edit);
        ASSERT_NE(face, nullptr);
        text = face->textInterface();
        ASSERT_NE(text, nullptr);
    }
    // Sets the document's bytes directly, without key events, then lets pending events run so that
    // queries meet a settled view.
    void setText(std::string_view bytes)
    {
        edit.document().setText(bytes);
        QApplication::processEvents();
    }
    // A half-open range of characters: end is one past the last. An empty unit has start equal to
    // end, as {"", 11, 11} at the end of an 11-character text.
    struct Unit {
        QString text;
        int start;
        int end;
        bool operator==(const Unit&) const = default;
    };
    Unit at(int offset, QAccessible::TextBoundaryType boundary) const
    {
        Unit u;
        u.text = text->textAtOffset(offset, boundary, &u.start, &u.end);
        return u;
    }
    Unit before(int offset, QAccessible::TextBoundaryType boundary) const
    {
        Unit u;
        u.text = text->textBeforeOffset(offset, boundary, &u.start, &u.end);
        return u;
    }
    Unit after(int offset, QAccessible::TextBoundaryType boundary) const
    {
        Unit u;
        u.text = text->textAfterOffset(offset, boundary, &u.start, &u.end);
        return u;
    }

    // Has to be declared before edit, whose constructor takes it: members are initialised in order
    // of declaration.
    const CodePage utf8{CodePage::Kind::Utf8};
    VerticalTextEdit edit{nullptr, utf8};
    QAccessibleInterface* face = nullptr;
    QAccessibleTextInterface* text = nullptr;
};

TEST_F(AccessibleEditor, IsAnEditableMultiLineText)
{
    EXPECT_EQ(face->role(), QAccessible::EditableText);
    const QAccessible::State state = face->state();
    EXPECT_TRUE(state.multiLine);
    EXPECT_TRUE(state.editable);
    EXPECT_TRUE(state.focusable);
    EXPECT_NE(face->editableTextInterface(), nullptr);
    edit.setFocus();
    QApplication::processEvents();
    // The state is asked for again because the one above is a snapshot taken before the focus
    // arrived.
    EXPECT_TRUE(face->state().focused);
}

TEST_F(AccessibleEditor, ReadsTextCaretAndSelectionInCharacters)
{
    // Bytes and characters drift apart here: three kanji and kana take bytes 0 to 9, CR LF 9 to
    // 11, the four-byte character 11 to 15, the invalid byte 15, and 猫 starts at 16. That makes 7
    // characters, so byte 15 is character 5 and character 6 is byte 16.
    setText("吾輩は\r\n\xF0\xA0\xAE\xB7\xFF猫");
    EXPECT_EQ(text->characterCount(), 7);
    // An end of -1 reads to the end of the text. The line break comes out as a single LF and the
    // invalid byte as U+FFFD.
    EXPECT_EQ(text->text(0, -1), QString::fromUtf8("吾輩は\n\xF0\xA0\xAE\xB7\xEF\xBF\xBD猫"));
    EXPECT_EQ(text->text(3, 5), QString::fromUtf8("\n\xF0\xA0\xAE\xB7"));

    edit.setSelectionStart(15); // the invalid byte
    EXPECT_EQ(text->cursorPosition(), 5);
    text->setCursorPosition(6);
    EXPECT_EQ(edit.document().caret(), 16);

    EXPECT_EQ(text->selectionCount(), 0);
    text->setSelection(0, 1, 4);
    EXPECT_EQ(text->selectionCount(), 1);
    // Characters 1 to 4 include the line break, which is one character to the reader but stays CR
    // LF in the editor's own bytes.
    EXPECT_EQ(edit.selectedText(), "輩は\r\n");
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 4);
    text->addSelection(5, 7); // one selection: the new one replaces it
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 7);
    // Removing the selection leaves the caret where the selection ended.
    text->removeSelection(0);
    EXPECT_EQ(text->selectionCount(), 0);
    EXPECT_EQ(text->cursorPosition(), 7);
}

TEST_F(AccessibleEditor, UnitsByCharacterWordAndParagraph)
{
    setText("abc def\r\nghi");
    using B = QAccessible::TextBoundaryType;
    EXPECT_EQ(at(1, B::CharBoundary), (Unit{"b", 1, 2}));
    EXPECT_EQ(before(1, B::CharBoundary), (Unit{"a", 0, 1}));
    EXPECT_EQ(after(1, B::CharBoundary), (Unit{"c", 2, 3}));
    EXPECT_EQ(at(7, B::CharBoundary), (Unit{"\n", 7, 8}));
    // Offset 11 equals the character count; it is a valid position and gives an empty unit.
    EXPECT_EQ(at(11, B::CharBoundary), (Unit{"", 11, 11}));

    EXPECT_EQ(at(5, B::WordBoundary), (Unit{"def", 4, 7}));
    EXPECT_EQ(at(1, B::WordBoundary), (Unit{"abc", 0, 3}));
    // The blank between two words is a unit of its own, so the unit before "def" is the space and
    // not "abc".
    EXPECT_EQ(before(5, B::WordBoundary), (Unit{" ", 3, 4}));
    EXPECT_EQ(at(11, B::WordBoundary), (Unit{"ghi", 8, 11})); // the end belongs to the last word

    // A paragraph includes its line break, so it ends at 8, where the next one starts.
    EXPECT_EQ(at(2, B::ParagraphBoundary), (Unit{"abc def\n", 0, 8}));
    EXPECT_EQ(after(2, B::ParagraphBoundary), (Unit{"ghi", 8, 11}));
    EXPECT_EQ(before(9, B::ParagraphBoundary), (Unit{"abc def\n", 0, 8}));
    EXPECT_EQ(after(9, B::ParagraphBoundary), (Unit{"", 11, 11}));
    // This takes a byte: h is byte 10 but character 9, since CR LF counts as two bytes and one
    // character.
    edit.setSelectionStart(10); // the h
    EXPECT_EQ(at(-2, B::ParagraphBoundary), (Unit{"ghi", 8, 11})); // -2: at the caret

    // After a final line break stands an empty paragraph.
    setText("abc\r\n");
    EXPECT_EQ(at(4, B::ParagraphBoundary), (Unit{"", 4, 4}));
    EXPECT_EQ(before(4, B::ParagraphBoundary), (Unit{"abc\n", 0, 4}));
}

// A reader's line is a displayed column: the characters whose cells stand one above the other.
TEST_F(AccessibleEditor, LinesAreTheDisplayedColumns)
{
    // Thirty cells are more than a 200 pixel high view can hold in one column, so the first line
    // has to wrap.
    std::string many;
    for (int i = 0; i < 30; ++i)
        many += "あ";
    setText(many + "\r\nいい");
    ASSERT_TRUE(edit.wordWrap());
    const int count = text->characterCount();
    std::map<int, std::pair<int, int>> columns; // cell x → first and last offset
    for (int i = 0; i < count; ++i) {
        const QRect cell = text->characterRect(i);
        // Characters without a visible cell have no centre to group by.
        if (cell.isEmpty())
            continue;
        // Cells with the same centre x belong to one column. The first offset seen creates the
        // entry, and later ones only move its last offset on.
        auto [it, fresh] = columns.try_emplace(cell.center().x(), i, i);
        if (!fresh)
            it->second.second = i;
    }
    ASSERT_GE(columns.size(), 3U) << "the line should wrap into at least two columns";
    for (const auto& [x, range] : columns) {
        for (int i = range.first; i <= range.second; ++i) {
            // Each offset in a column has to report the same line; the end is exclusive, hence the
            // + 1 on the last offset.
            const Unit line = at(i, QAccessible::LineBoundary);
            EXPECT_EQ(line.start, range.first) << "offset " << i;
            EXPECT_EQ(line.end, range.second + 1) << "offset " << i;
        }
    }
    // The next line is the next column to the left.
    const Unit first = at(0, QAccessible::LineBoundary);
    const Unit next = after(0, QAccessible::LineBoundary);
    EXPECT_EQ(next.start, first.end);
    EXPECT_LT(text->characterRect(next.start).center().x(), text->characterRect(0).center().x());
}

TEST_F(AccessibleEditor, CellRectanglesStandTopToBottomAndHitBack)
{
    setText("あいう\r\nえお");
    // The interface speaks in screen coordinates and cellRect() in viewport coordinates; this
    // offset converts between them.
    const QPoint origin = edit.viewport()->mapToGlobal(QPoint(0, 0));
    TextPos byte = 0;
    // i counts characters and byte follows in step: 0, 3, 6, 9, then 11 after the CR LF, then 14.
    for (int i = 0; i < text->characterCount(); ++i, byte = edit.document().nextCharStart(byte)) {
        SCOPED_TRACE(i);
        const QRect cell = text->characterRect(i);
        ASSERT_FALSE(cell.isEmpty());
        EXPECT_EQ(cell, edit.cellRect(byte).toAlignedRect().translated(origin));
        if (i != 3) { // the line break has a bar's width, too thin to hit reliably
            // Aims a quarter of the cell above its centre, clear of the middle, where a hit could
            // round to either side.
            EXPECT_EQ(text->offsetAtPoint(cell.center() - QPoint(0, cell.height() / 4)), i);
        }
    }
    EXPECT_LT(text->characterRect(0).top(), text->characterRect(1).top());
    EXPECT_EQ(text->characterRect(0).center().x(), text->characterRect(2).center().x());
    EXPECT_LT(text->characterRect(4).center().x(), text->characterRect(0).center().x()); // next line, to the left
    // A point outside the viewport hits no character.
    EXPECT_EQ(text->offsetAtPoint(origin - QPoint(10, 10)), -1);
}

TEST_F(AccessibleEditor, EditsAreUndoableCommandsWithCrLfLineBreaks)
{
    setText("あいう");
    QAccessibleEditableTextInterface* editable = face->editableTextInterface();
    editable->insertText(1, QStringLiteral("x\ny"));
    EXPECT_EQ(edit.document().text(), "あx\r\nyいう");
    EXPECT_EQ(text->characterCount(), 6);
    editable->deleteText(0, 2);
    EXPECT_EQ(edit.document().text(), "\r\nyいう");
    editable->replaceText(1, 2, QStringLiteral("ええ"));
    EXPECT_EQ(edit.document().text(), "\r\nええいう");
    EXPECT_TRUE(edit.isModified());
    // Three edits, three undo steps: a replacement recorded as a deletion and an insertion would
    // need a fourth.
    for (int i = 0; i < 3; ++i)
        edit.undo();
    EXPECT_EQ(edit.document().text(), "あいう");
    EXPECT_FALSE(edit.canUndo());
}

TEST_F(AccessibleEditor, AttributesAreTheFontsInOneRun)
{
    setText("abc");
    EditorFont font;
    font.name = QStringLiteral("IPAGothic");
    font.setSize(12, edit.logicalDpiY());
    font.bold = true;
    font.underline = true;
    font.color = 0x0000FF; // red, as 0x00BBGGRR
    edit.setEditorFont(font);
    int start = -1;
    int end = -1;
    // Asked at offset 1, the answer spans 0 to 3: the whole text is one run, since the editor has
    // one font.
    const QString attributes = text->attributes(1, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);
    // The family as the font dialog lists it: IPAゴシック under a Japanese locale.
    const QString family = QStringLiteral("font-family:%1;").arg(QFontInfo(QFont(font.name)).family());
    EXPECT_TRUE(attributes.contains(family)) << family.toStdString() << " in " << attributes.toStdString();
    for (const char* expected : {"font-size:12pt;", "font-weight:bold;", "text-underline-type:single;", "color:rgb(255,0,0);"})
        EXPECT_TRUE(attributes.contains(QLatin1String(expected))) << expected << " in " << attributes.toStdString();
    EXPECT_FALSE(attributes.contains(QLatin1String("italic")));
}

// The family told is the face the text is drawn in, as the font dialog shows it, not the stored
// name: FixedSys and ＭＳ ゴシック are not installed here and are drawn in another face.
TEST_F(AccessibleEditor, TheFamilyToldIsTheFaceDrawn)
{
    setText("abc");
    for (const char* name : {"FixedSys", "ＭＳ ゴシック", "IPAGothic"}) {
        SCOPED_TRACE(name);
        EditorFont font;
        font.name = QString::fromUtf8(name);
        edit.setEditorFont(font);
        // Finds the expected family by the same steps as drawing: the FontSet picks the primary
        // face for the stored name, and QFontInfo turns its family into the name Qt lists.
        const QString drawn = QFontInfo(QFont(FontSet(font, edit.emSize()).primary().face->family())).family();
        ASSERT_TRUE(QFontDatabase::families().contains(drawn)) << drawn.toStdString();
        int start = -1;
        int end = -1;
        const QString attributes = text->attributes(0, &start, &end);
        EXPECT_TRUE(attributes.contains(QStringLiteral("font-family:%1;").arg(drawn))) << attributes.toStdString();
        // An installed font may well be reported under its own name, so the stored name is ruled
        // out only where it is not installed.
        if (!QFontDatabase::families().contains(font.name)) {
            EXPECT_FALSE(attributes.contains(font.name)) << attributes.toStdString();
        }
    }
}

} // namespace
} // namespace pomira
