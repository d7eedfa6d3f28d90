// The editor control driven as a user drives it: keys, Tab, editing, the clipboard, mouse, wrap, repaints and idle work.
#include "tests/editor/EditorFixture.h"
#include "editor/file/DocumentFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/ClipboardLineBreaks.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace pomira {
namespace {

// Sends keys, mouse and input-method events to an editor, then checks the document's bytes, the
// caret and anchor, and the cell rectangles. Positions are byte offsets into UTF-8, so a kana or
// kanji here takes 3 and a CR LF 2. Columns run from right to left, so the Left key goes to the
// following column and Right to the preceding one. Tests of painting read pixels from a grabbed
// viewport or collect paint regions with PaintSpy, while gapOf() and waitFor() serve the test of
// idle work.
struct MoveCase {
    TextPos from;
    int key;
    Qt::KeyboardModifiers mods;
    TextPos caret;
    TextPos anchor;
};

TEST_F(Editor, CaretMovesAlongAndAcrossColumns)
{
    // Without wrapping each line is exactly one column, so Left and Right move between lines.
    edit.setWordWrap(false);
    // Line 0: 5 cells (bytes 0-15); line 1 starts at 17 with 3 cells; line 2 "吾輩は猫" at 28.
    const std::string text = "あいうえお\r\nかきく\r\n吾輩は猫である。";
    // Without Shift the anchor follows the caret; with Shift it stays at the start, as in {3,
    // Left, Shift, 20, 3}. Left from byte 12, the fifth cell, meets a line of three cells and
    // stops at its end, 17 + 3 × 3 = 26.
    const MoveCase cases[] = {
        {0, Qt::Key_Down, Qt::NoModifier, 3, 3},
        {3, Qt::Key_Up, Qt::NoModifier, 0, 0},
        {15, Qt::Key_Down, Qt::NoModifier, 17, 17},      // over the line break
        {17, Qt::Key_Up, Qt::NoModifier, 15, 15},
        {0, Qt::Key_Up, Qt::NoModifier, 0, 0},
        {3, Qt::Key_Left, Qt::NoModifier, 20, 20},       // next column, same height
        {20, Qt::Key_Right, Qt::NoModifier, 3, 3},
        {12, Qt::Key_Left, Qt::NoModifier, 26, 26},      // a shorter column: its end
        {9, Qt::Key_Home, Qt::NoModifier, 0, 0},
        {3, Qt::Key_End, Qt::NoModifier, 15, 15},
        {20, Qt::Key_End, Qt::ControlModifier, 52, 52},
        {20, Qt::Key_Home, Qt::ControlModifier, 0, 0},
        {0, Qt::Key_Down, Qt::ShiftModifier, 3, 0},
        {3, Qt::Key_Left, Qt::ShiftModifier, 20, 3},
        {28, Qt::Key_Down, Qt::ControlModifier, 34, 34}, // 吾輩|は
        {34, Qt::Key_Down, Qt::ControlModifier, 37, 37}, // は|猫
        {37, Qt::Key_Up, Qt::ControlModifier, 34, 34},
        {3, Qt::Key_Left, Qt::ControlModifier, 17, 17},  // start of the next line
        {20, Qt::Key_Right, Qt::ControlModifier, 17, 17},
        {17, Qt::Key_Right, Qt::ControlModifier, 0, 0},
    };
    for (const auto& c : cases) {
        // The text and caret are set afresh for each case, so no remembered height or selection
        // carries over from the one before.
        setText(text, c.from);
        key(c.key, c.mods);
        EXPECT_EQ(caret(), c.caret) << "from " << c.from << " key " << std::hex << c.key;
        EXPECT_EQ(anchor(), c.anchor) << "from " << c.from << " key " << std::hex << c.key;
    }
}

TEST_F(Editor, LeftAndRightKeepTheHeightOverShortColumns)
{
    edit.setWordWrap(false);
    // お is the fifth cell, 4 em down. The middle line covers bytes 17 to 20, so the caret stops at
    // its end. The last line starts at 22, and its fifth cell at 22 + 4 × 3 = 34.
    setText("あいうえお\r\nか\r\nさしすせそ", 12); // お
    key(Qt::Key_Left);
    EXPECT_EQ(caret(), 20); // end of か
    key(Qt::Key_Left);
    EXPECT_EQ(caret(), 34); // せ: the height remembered from お
    // The way back crosses the short column too, so reaching 12 shows that the height survives a
    // change of direction.
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(caret(), 12);
}

TEST_F(Editor, EndOfAWrappedColumnStaysOnThatColumn)
{
    // The column capacity depends on the font and the view's height, so the test asks for it and
    // builds two full columns and two cells more.
    const int cells = cellsPerColumn();
    ASSERT_GT(cells, 3);
    std::string text;
    for (int i = 0; i < cells * 2 + 2; ++i)
        text += "あ";
    setText(text);
    key(Qt::Key_End);
    const TextPos wrap = 3 * cells;
    EXPECT_EQ(caret(), wrap);
    // The byte at the wrap is both the end of the first column and the start of the second; this
    // flag tells which of the two the caret shows at.
    EXPECT_TRUE(edit.caretAtColumnEnd());
    // Taken while the caret is still at the column's end, so the rectangle lies in the first
    // column.
    const QRectF end = edit.cellRect(caret());
    key(Qt::Key_Home);
    EXPECT_EQ(caret(), 0);
    EXPECT_NEAR(edit.cellRect(0).center().x(), end.center().x(), 0.5); // the same column
    // Placing the caret by position chooses the start of the second column for the very same byte.
    edit.setSelectionStart(wrap);
    EXPECT_FALSE(edit.caretAtColumnEnd());
    EXPECT_LT(edit.cellRect(wrap).center().x(), end.center().x() - edit.emSize()); // the next column, to the left
    // Already at the top of the second column, the caret stays there; Home does not go back to the
    // start of the line.
    key(Qt::Key_Home);
    EXPECT_EQ(caret(), wrap);
}

TEST_F(Editor, TypingEditingKeysAndUndo)
{
    setText("か\xe3\x82\x9a" "き\r\nく"); // か + combining mark is one character
    // Byte 6 is behind the combining mark, so one Backspace removes both code points, 6 bytes.
    edit.setSelectionStart(6);
    key(Qt::Key_Backspace);
    EXPECT_EQ(edit.document().text(), "き\r\nく");
    edit.setSelectionStart(3);
    key(Qt::Key_Delete); // the CR LF as one
    EXPECT_EQ(edit.document().text(), "きく");
    key(Qt::Key_Return);
    key(Qt::Key_Tab);
    QTest::keyClicks(&edit, "ab");
    EXPECT_EQ(edit.document().text(), "き\r\n\tabく");
    EXPECT_TRUE(edit.isModified());
    // Bytes 6 to 8 are "ab": き takes 3 bytes, CR LF 2 and the tab 1. Typing over the selection is
    // a single undo step, so one Ctrl+Z takes Z away and brings "ab" back.
    edit.document().setSelection(6, 8);
    QTest::keyClicks(&edit, "Z");
    EXPECT_EQ(edit.document().text(), "き\r\n\tZく");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit.document().text(), "き\r\n\tabく");
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(edit.document().text(), "き\r\n\tZく");
}

// Tab types a tab character even where another widget could take the focus; Ctrl+Tab does not.
TEST(EditorTab, TabTypesATabAndNeverMovesTheFocus)
{
    QWidget window;
    auto* edit = new VerticalTextEdit(&window);
    // A second widget that accepts focus gives Qt somewhere to send the focus if the editor let
    // Tab through.
    auto* other = new QLineEdit(&window);
    edit->setGeometry(0, 0, 300, 200);
    other->setGeometry(0, 210, 300, 20);
    window.show();
    window.activateWindow();
    // A widget reports focus only while its window is active, so the test waits for that first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(edit->document().text(), "\t\t");
    EXPECT_TRUE(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(edit->document().text(), "\t\t");
}

TEST_F(Editor, CtrlBackspaceAndCtrlDeleteRemoveAWord)
{
    // A change between kanji and kana ends a word here: は covers bytes 6 to 9 between 吾輩 and 猫, so
    // it goes alone. Then 猫, at byte 6 by now, goes without である.
    setText("吾輩は猫である", 9); // after は
    key(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(edit.document().text(), "吾輩猫である");
    edit.setSelectionStart(6);
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(edit.document().text(), "吾輩である");
}

TEST_F(Editor, TypedTextCoalescesIntoOneUndoStep)
{
    setText("");
    QTest::keyClicks(&edit, "abc");
    edit.undo();
    EXPECT_EQ(edit.document().text(), "");
    // No step is left after a single undo, so the three keys made one step and setText() left none
    // behind.
    EXPECT_FALSE(edit.canUndo());
}

TEST_F(Editor, ReservedShortcutsAreLeftToTheWindow)
{
    setText("abc");
    // Qt sends ShortcutOverride to the focused widget before it looks for a matching shortcut;
    // accepting it claims the key for the widget.
    const auto overrideAccepted = [&](QKeyCombination k) {
        QKeyEvent e(QEvent::ShortcutOverride, k.key(), k.keyboardModifiers());
        // A key event starts out accepted, so it has to be ignored first; otherwise the result
        // would be true even if the editor did nothing.
        e.ignore();
        QCoreApplication::sendEvent(&edit, &e);
        return e.isAccepted();
    };
    EXPECT_TRUE(overrideAccepted(Qt::CTRL | Qt::Key_A));
    edit.setReservedShortcuts({QKeySequence(Qt::CTRL | Qt::Key_A), QKeySequence(Qt::CTRL | Qt::Key_Z)});
    EXPECT_FALSE(overrideAccepted(Qt::CTRL | Qt::Key_A));
    // A reserved key does nothing even when the press itself reaches the editor: Ctrl+A selects
    // nothing here, and Ctrl+Z below leaves the typed x in place.
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit.selectionLength(), 0);
    QTest::keyClicks(&edit, "x");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit.document().text(), "xabc");
    EXPECT_TRUE(overrideAccepted(Qt::CTRL | Qt::Key_Y));
}

TEST_F(Editor, ClipboardGoesThroughTheCodePage)
{
    setText("日本語");
    edit.document().setSelection(3, 9);
    edit.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("本語"));
    edit.cut();
    EXPECT_EQ(edit.document().text(), "日");
    // Holds a lone LF, a lone CR and a NUL. Each break is pasted as CR LF, and the text ends at
    // the NUL, so "lost" does not arrive.
    QGuiApplication::clipboard()->setText(QStringLiteral("a\nb\rc") + QChar(0) + QStringLiteral("lost"));
    edit.paste();
    EXPECT_EQ(edit.document().text(), "日a\r\nb\r\nc");
}

TEST_F(Editor, CopiedLineBreaksAreTheSystemsOnTheClipboardAndCrLfWhenPastedBack)
{
    setText("一\r\n二\r\n\r\n三");
    edit.selectAll();
    edit.copy();
    // The expected text is written with LF, and onClipboard() puts it into the form the clipboard
    // should hold on this system.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), test::onClipboard(QStringLiteral("一\n二\n\n三")));
    edit.cut();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), test::onClipboard(QStringLiteral("一\n二\n\n三")));
    EXPECT_EQ(edit.document().text(), "");
    // The cut emptied the document, so two pastes give the text twice. The copied text has no
    // final line break, which is why 三 and 一 meet.
    edit.paste();
    edit.paste();
    EXPECT_EQ(edit.document().text(), "一\r\n二\r\n\r\n三一\r\n二\r\n\r\n三");
}

TEST_F(Editor, WrapToggledTwiceReturnsToTheSameLayoutAndKeepsTheFlag)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "吾輩は猫である。";
    setText(text + "\r\n短い行");
    edit.setSelectionStart(0);
    // Typing one character sets the modified flag and creates an undo step, so the test can see
    // that toggling wrap keeps the first and drops the second.
    QTest::keyClicks(&edit, "x");
    ASSERT_TRUE(edit.isModified());
    std::vector<QRectF> before;
    // Measured after the typing, so only the two toggles lie between these rectangles and those
    // compared at the end.
    for (TextPos pos : {0, 30, 90, 200})
        before.push_back(edit.cellRect(pos));
    edit.setWordWrap(false);
    EXPECT_NE(edit.cellRect(200), before[3]); // one long column now
    EXPECT_FALSE(edit.canUndo());
    edit.setWordWrap(true);
    int i = 0;
    for (TextPos pos : {0, 30, 90, 200})
        EXPECT_EQ(edit.cellRect(pos), before[static_cast<size_t>(i++)]) << pos;
    EXPECT_TRUE(edit.isModified());
    EXPECT_FALSE(edit.canUndo());
}

TEST_F(Editor, SelectionIsPaintedWithoutFocus)
{
    setText("あいうえお");
    edit.clearFocus();
    edit.document().setSelection(3, 9);
    const QImage image = edit.viewport()->grab().toImage();
    // The highlight of the active palette group is expected although the editor has no focus.
    const QColor highlight = edit.palette().color(QPalette::Active, QPalette::Highlight);
    // Counts pixels of exactly the highlight colour, leaving out a one-pixel border where a
    // neighbouring cell may reach in. The glyph covers part of the cell, so the checks ask for
    // more than 20 pixels and not for a full cell.
    const auto highlighted = [&](const QRectF& r) {
        int n = 0;
        for (int y = static_cast<int>(r.top()) + 1; y < r.bottom() - 1; ++y)
            for (int x = static_cast<int>(r.left()) + 1; x < r.right() - 1; ++x)
                n += image.pixelColor(x, y) == highlight;
        return n;
    };
    EXPECT_GT(highlighted(edit.cellRect(3)), 20);
    EXPECT_GT(highlighted(edit.cellRect(6)), 20);
    EXPECT_EQ(highlighted(edit.cellRect(0)), 0);
    // The selection ends before byte 9, so the cell that starts there stays plain.
    EXPECT_EQ(highlighted(edit.cellRect(9)), 0);
}

TEST_F(Editor, MouseClickDragDoubleClickAndContextMenu)
{
    edit.setWordWrap(false);
    setText("吾輩は猫である\r\n名前はまだ無い");
    // A point in the upper or lower quarter of the cell at `pos`.
    const auto upper = [&](TextPos pos) { return (edit.cellRect(pos).center() - QPointF(0, edit.emSize() / 4)).toPoint(); };
    // Which half of a cell is clicked decides the caret: the upper half of は gives its start, 6,
    // and the lower half its end, 9.
    const QPointF cell = edit.cellRect(6).center() + QPointF(0, -edit.emSize() * 0.3); // upper half of は
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::NoModifier, cell.toPoint());
    EXPECT_EQ(caret(), 6);
    const QPointF lower = edit.cellRect(6).center() + QPointF(0, edit.emSize() * 0.3);
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::NoModifier, lower.toPoint());
    EXPECT_EQ(caret(), 9);
    // The second line starts at byte 23, so 29 is its third character. Shift keeps the anchor at
    // 9, where the last click left it.
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::ShiftModifier, upper(29));
    EXPECT_EQ(anchor(), 9);
    EXPECT_EQ(caret(), 29);

    // 輩 is the second character of its word, so the selection has to grow backwards as well.
    QTest::mouseDClick(edit.viewport(), Qt::LeftButton, Qt::NoModifier, edit.cellRect(3).center().toPoint());
    EXPECT_EQ(edit.selectedText(), "吾輩");

    QTest::mousePress(edit.viewport(), Qt::LeftButton, Qt::NoModifier, upper(0));
    QTest::mouseMove(edit.viewport(), upper(26));
    QTest::mouseRelease(edit.viewport(), Qt::LeftButton, Qt::NoModifier, upper(26));
    EXPECT_EQ(edit.document().anchor(), 0);
    EXPECT_EQ(caret(), 26);

    QSignalSpy menu(&edit, &VerticalTextEdit::contextMenuRequested);
    // The right click alone already asks for the menu, at the global position of the click.
    QTest::mouseClick(edit.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu.at(0).at(0).toPoint(), edit.viewport()->mapToGlobal(QPoint(30, 40)));
    // A context menu event caused by the mouse adds no second request, so a single right click
    // cannot open the menu twice.
    QContextMenuEvent byMouse(QContextMenuEvent::Mouse, QPoint(30, 40), edit.mapToGlobal(QPoint(30, 40)));
    QCoreApplication::sendEvent(&edit, &byMouse);
    EXPECT_EQ(menu.count(), 1);
    // A request from the keyboard is placed at the viewport's top left corner, whatever position
    // the event carries.
    QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(5, 5), edit.mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(&edit, &byKey);
    ASSERT_EQ(menu.count(), 2);
    EXPECT_EQ(menu.at(1).at(0).toPoint(), edit.viewport()->mapToGlobal(QPoint(0, 0)));
}

// Records the region of every paint of a widget.
class PaintSpy : public QObject {
public:
    // Watches as an event filter, so the widget needs no subclass. The region grows with each
    // paint until the test clears it.
    explicit PaintSpy(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(e)->region();
        // Returning false passes the event on, so the widget still paints itself.
        return false;
    }
    QRegion region;
};

TEST_F(Editor, AnEditRepaintsOnlyWhatItChanged)
{
    edit.setWordWrap(false);
    setText("一行目\r\n二行目\r\n三行目\r\n四行目", 9);
    // This first x and the repaint below get pending painting out of the way, so the spy sees just
    // what the second x causes.
    QTest::keyClicks(&edit, "x");
    QApplication::processEvents();
    edit.viewport()->repaint();
    PaintSpy spy(edit.viewport());
    QTest::keyClicks(&edit, "x");
    QApplication::processEvents();
    const QRect column = edit.cellRect(0).toAlignedRect();
    ASSERT_FALSE(spy.region.isEmpty());
    EXPECT_LE(spy.region.boundingRect().width(), edit.columnPitch() + 2); // the first column only
    EXPECT_TRUE(spy.region.boundingRect().intersects(column));

    spy.region = QRegion();
    // Splitting the first line adds a column, so the three lines after it shift by one. The
    // repaint has to span more than two columns yet stop short of the viewport's right edge.
    key(Qt::Key_Return); // later columns move to the left; the columns to the right stay
    QApplication::processEvents();
    EXPECT_LT(spy.region.boundingRect().right(), edit.viewport()->width() - 1);
    EXPECT_GT(spy.region.boundingRect().width(), edit.columnPitch() * 2);
}

TEST_F(Editor, ReplacingLinesWithAsManyLinesLaysOutEveryChangedLine)
{
    edit.setWordWrap(false);
    setText("あ\r\nい\r\nう");
    const double before = edit.cellRect(10).height(); // う
    // Paints the old lines first, so that a layout kept from before the edit would show up in the
    // measurements below.
    edit.viewport()->repaint();
    // Starts at byte 5 and replaces 8 bytes: 3 for い, 2 for CR LF and 3 for う. The document has
    // three lines before and after, so the line count alone does not reveal that the last line
    // changed.
    edit.document().replace(5, 8, "か\r\nきききき"); // い CR LF う → か CR LF きききき
    EXPECT_EQ(edit.document().text(), "あ\r\nか\r\nきききき");
    EXPECT_NEAR(before, edit.emSize(), 0.5);
    key(Qt::Key_End, Qt::ControlModifier);
    const QRectF end = edit.cellRect(edit.document().length());
    // The last line now has four cells, so its end lies 4 em below its top; a layout left over
    // from う would put it at 1 em.
    EXPECT_NEAR(end.top() - edit.cellRect(edit.lineStart(2)).top(), 4 * edit.emSize(), 0.5);
}

// Where the text's gap stands: the end of the part of the whole text before it.
TextPos gapOf(const TextDocument& doc) { return static_cast<TextPos>(doc.textPieces(0, doc.length()).first.size()); }

// Polls every 10 ms, up to 500 times, so it gives up after about 5 seconds. qWait() runs the event
// loop, which lets the editor's timers fire between checks.
bool waitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 500 && !condition(); ++i)
        QTest::qWait(10);
    return condition();
}

TEST_F(Editor, IdleTimeBringsTheGapToTheCaretWithoutChangingTheText)
{
    // Counts each of the three notifications. An ordinary edit sends two, one before and one after
    // the change, so the single x typed at the end is expected to bring the count to 2.
    struct Counter : TextDocument::Listener {
        void textAboutToChange(TextPos, TextPos) override { ++changes; }
        void textChanged(const TextChange&) override { ++changes; }
        void documentReset() override { ++changes; }
        int changes = 0;
    } counter;
    std::string file;
    // Adds numbered lines until the file holds at least 12 × 1,048,576 bytes.
    for (int i = 0; file.size() < (12u << 20); ++i)
        file += "あいうえおかきくけこ" + std::to_string(i) + "\n";
    const test::TempDir dir;
    DocumentFile(edit.document()).load(dir.write("large.txt", file));
    const TextPos length = edit.document().length();
    // Loading leaves the gap at the end of the text with the caret at 0, so there is a distance
    // for idle work to close.
    ASSERT_EQ(gapOf(edit.document()), length); // as loaded
    ASSERT_EQ(caret(), 0);
    edit.document().addListener(&counter);

    // Not while the input method composes: the preedit shows at the caret.
    QInputMethodEvent preedit(QStringLiteral("か"), {});
    QCoreApplication::sendEvent(&edit, &preedit);
    QTest::qWait(400);
    EXPECT_EQ(gapOf(edit.document()), length);
    // An input-method event with no preedit and no commit text ends the composition, and the gap
    // may move again.
    QInputMethodEvent cancel;
    QCoreApplication::sendEvent(&edit, &cancel);
    EXPECT_TRUE(waitFor([&] { return gapOf(edit.document()) == 0; }));

    // Not in the middle of a bulk update; after it, to the caret it left.
    const TextPos middle = edit.lineStart(edit.document().lineCount() / 2);
    edit.beginUpdate();
    // Moves the caret inside the update, so the gap would have a new target if idle work ran now;
    // it has to stay at 0 until endUpdate().
    edit.setSelectionStart(middle);
    QTest::qWait(400);
    EXPECT_EQ(gapOf(edit.document()), 0);
    edit.endUpdate();
    EXPECT_TRUE(waitFor([&] { return gapOf(edit.document()) == middle; }));

    // Moving the gap is invisible from outside: listeners hear nothing, the document stays
    // unmodified and no undo step appears.
    EXPECT_EQ(counter.changes, 0);
    EXPECT_FALSE(edit.document().modified());
    EXPECT_FALSE(edit.document().canUndo());
    // The file was written with LF and is loaded with CR LF, so the expected text is converted the
    // same way.
    std::string crlf;
    for (char c : file)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Compared as a boolean, which keeps a failure from printing two texts of more than 12 MiB.
    EXPECT_TRUE(edit.document().text() == crlf);

    QTest::keyClicks(&edit, "x");
    // middle is the start of a line, so the two bytes before it are CR LF. The four bytes read are
    // those, the x, and the first byte of what followed.
    EXPECT_EQ(edit.document().text(middle - 2, 4), "\r\nx" + crlf.substr(static_cast<size_t>(middle), 1));
    EXPECT_EQ(counter.changes, 2);
    // The counter is a local, while the editor belongs to the fixture and outlives it, so it has
    // to be unregistered here.
    edit.document().removeListener(&counter);
}

TEST_F(Editor, FontColourFollowsThePaletteForSystemColours)
{
    // Solid squares give pixels of the pure text colour; thin strokes might be all blended edges
    // and never match exactly.
    setText("■■■");
    EditorFont font = edit.editorFont();
    font.color = 0x0000FF; // red as 0x00BBGGRR
    edit.setEditorFont(font);
    QImage image = edit.viewport()->grab().toImage();
    const QRect cell = edit.cellRect(0).toAlignedRect();
    const auto has = [&](const QImage& img, QColor colour) {
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (img.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    EXPECT_TRUE(has(image, QColor(255, 0, 0)));
    // This value stands for the system's text colour, so the glyphs take the palette's Text colour
    // from here on.
    font.color = kWindowTextColor;
    edit.setEditorFont(font);
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Text, QColor(0, 128, 0));
    // The palette changes after the font was set, so the new colour has to reach the text without
    // another setEditorFont().
    edit.setPalette(palette);
    image = edit.viewport()->grab().toImage();
    EXPECT_TRUE(has(image, QColor(0, 128, 0)));
    EXPECT_FALSE(has(image, QColor(255, 0, 0)));
}

} // namespace
} // namespace pomira
