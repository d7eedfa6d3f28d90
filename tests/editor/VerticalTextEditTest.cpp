// The editor control driven as a user drives it: keys, mouse, wheel, input method, wrap and scrolling.
#include "editor/view/VerticalTextEdit.h"
#include "tests/support/TempDir.h"
#include "tests/support/ClipboardLineBreaks.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCharFormat>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace pomira {
namespace {

class Editor : public ::testing::Test {
protected:
    void SetUp() override
    {
        edit.resize(400, 300);
        edit.show();
    }
    void setText(std::string_view text, TextPos caret = 0)
    {
        edit.document().setText(text);
        edit.setSelectionStart(caret);
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(&edit, static_cast<Qt::Key>(k), mods); }
    TextPos caret() const { return edit.document().caret(); }
    TextPos anchor() const { return edit.document().anchor(); }
    // Cells a wrapped column holds at this size.
    int cellsPerColumn() const
    {
        const double em = edit.emSize();
        return static_cast<int>((edit.viewport()->height() - std::round(em / 2) - em) / em);
    }

    VerticalTextEdit edit;
};

struct MoveCase {
    TextPos from;
    int key;
    Qt::KeyboardModifiers mods;
    TextPos caret;
    TextPos anchor;
};

TEST_F(Editor, CaretMovesAlongAndAcrossColumns)
{
    edit.setWordWrap(false);
    // Line 0: 5 cells (bytes 0-15); line 1 starts at 17 with 3 cells; line 2 "吾輩は猫" at 28.
    const std::string text = "あいうえお\r\nかきく\r\n吾輩は猫である。";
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
        setText(text, c.from);
        key(c.key, c.mods);
        EXPECT_EQ(caret(), c.caret) << "from " << c.from << " key " << std::hex << c.key;
        EXPECT_EQ(anchor(), c.anchor) << "from " << c.from << " key " << std::hex << c.key;
    }
}

TEST_F(Editor, LeftAndRightKeepTheHeightOverShortColumns)
{
    edit.setWordWrap(false);
    setText("あいうえお\r\nか\r\nさしすせそ", 12); // お
    key(Qt::Key_Left);
    EXPECT_EQ(caret(), 20); // end of か
    key(Qt::Key_Left);
    EXPECT_EQ(caret(), 34); // せ: the height remembered from お
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(caret(), 12);
}

TEST_F(Editor, EndOfAWrappedColumnStaysOnThatColumn)
{
    const int cells = cellsPerColumn();
    ASSERT_GT(cells, 3);
    std::string text;
    for (int i = 0; i < cells * 2 + 2; ++i)
        text += "あ";
    setText(text);
    key(Qt::Key_End);
    const TextPos wrap = 3 * cells;
    EXPECT_EQ(caret(), wrap);
    EXPECT_TRUE(edit.caretAtColumnEnd());
    const QRectF end = edit.cellRect(caret());
    key(Qt::Key_Home);
    EXPECT_EQ(caret(), 0);
    EXPECT_NEAR(edit.cellRect(0).center().x(), end.center().x(), 0.5); // the same column
    edit.setSelectionStart(wrap);
    EXPECT_FALSE(edit.caretAtColumnEnd());
    EXPECT_LT(edit.cellRect(wrap).center().x(), end.center().x() - edit.emSize()); // the next column, to the left
    key(Qt::Key_Home);
    EXPECT_EQ(caret(), wrap);
}

TEST_F(Editor, TypingEditingKeysAndUndo)
{
    setText("か\xe3\x82\x9a" "き\r\nく"); // か + combining mark is one character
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
    auto* other = new QLineEdit(&window);
    edit->setGeometry(0, 0, 300, 200);
    other->setGeometry(0, 210, 300, 20);
    window.show();
    window.activateWindow();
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
    EXPECT_FALSE(edit.canUndo());
}

TEST_F(Editor, ReservedShortcutsAreLeftToTheWindow)
{
    setText("abc");
    const auto overrideAccepted = [&](QKeyCombination k) {
        QKeyEvent e(QEvent::ShortcutOverride, k.key(), k.keyboardModifiers());
        e.ignore();
        QCoreApplication::sendEvent(&edit, &e);
        return e.isAccepted();
    };
    EXPECT_TRUE(overrideAccepted(Qt::CTRL | Qt::Key_A));
    edit.setReservedShortcuts({QKeySequence(Qt::CTRL | Qt::Key_A), QKeySequence(Qt::CTRL | Qt::Key_Z)});
    EXPECT_FALSE(overrideAccepted(Qt::CTRL | Qt::Key_A));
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
    QGuiApplication::clipboard()->setText(QStringLiteral("a\nb\rc") + QChar(0) + QStringLiteral("lost"));
    edit.paste();
    EXPECT_EQ(edit.document().text(), "日a\r\nb\r\nc");
}

TEST_F(Editor, CopiedLineBreaksAreTheSystemsOnTheClipboardAndCrLfWhenPastedBack)
{
    setText("一\r\n二\r\n\r\n三");
    edit.selectAll();
    edit.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), test::onClipboard(QStringLiteral("一\n二\n\n三")));
    edit.cut();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), test::onClipboard(QStringLiteral("一\n二\n\n三")));
    EXPECT_EQ(edit.document().text(), "");
    edit.paste();
    edit.paste();
    EXPECT_EQ(edit.document().text(), "一\r\n二\r\n\r\n三一\r\n二\r\n\r\n三");
}

// Where an input method opens its candidate list for a cursor rectangle `r`: below its bottom
// left, above its top when the screen ends below, moved left when it ends on the right.
QRect candidateList(const QRect& r, QSize list, const QRect& screen)
{
    QPoint at(r.left(), r.bottom() + 1);
    if (at.y() + list.height() > screen.bottom() + 1)
        at.setY(r.top() - list.height());
    if (at.x() + list.width() > screen.right() + 1)
        at.setX(screen.right() + 1 - list.width());
    return QRect(at, list);
}

// The candidate list never covers the preedit: in the middle of a column, ending at its bottom,
// and wrapped into the next column; the rectangle is the preedit's, not the whole column's.
TEST_F(Editor, CandidateListsOpenBesideThePreedit)
{
    const int cells = cellsPerColumn();
    ASSERT_GT(cells, 6);
    std::string line;
    for (int i = 0; i < 3 * cells; ++i)
        line += "あ";
    const QString preedit = QStringLiteral("かなかな");
    struct Case {
        const char* what;
        int caretCell;  // where the preedit starts in the line
        int preeditLength;
        int columns;    // that the preedit takes
    };
    const Case cases[] = {
        {"middle of a column", 2, 3, 1},
        {"ending at the column's bottom", cells - 3, 3, 1},
        {"one cell, the column's last", cells - 1, 1, 1},
        {"wrapped into the next column", cells - 2, 4, 2},
        {"over two column ends", 2 * cells - 1, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = preedit.left(c.preeditLength);
        const TextPos caretPos = 3 * c.caretCell;
        // The cells the preedit takes: those of the same text committed.
        VerticalTextEdit committed;
        committed.resize(edit.size());
        committed.show();
        committed.document().setText(line.substr(0, static_cast<size_t>(caretPos)) + text.toStdString()
                                     + line.substr(static_cast<size_t>(caretPos)));
        std::vector<QRect> preeditCells;
        QRect preeditBox;
        for (int i = 0; i < c.preeditLength; ++i) {
            committed.setSelectionStart(caretPos + 3 * i);
            const QRect cell = committed.cellRect(caretPos + 3 * i).translated(committed.viewport()->pos()).toAlignedRect();
            ASSERT_FALSE(cell.isEmpty()) << i;
            preeditCells.push_back(cell);
            preeditBox |= cell;
        }
        ASSERT_EQ(preeditBox.width() > 2 * edit.emSize(), c.columns == 2);

        setText(line, caretPos);
        QList<QInputMethodEvent::Attribute> attributes;
        attributes << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, c.preeditLength, 1);
        QInputMethodEvent event(text, attributes);
        QCoreApplication::sendEvent(&edit, &event);
        const QRect r = edit.inputMethodQuery(Qt::ImCursorRectangle).toRect();
        EXPECT_EQ(edit.inputMethodQuery(Qt::ImAnchorRectangle).toRect(), r);
        EXPECT_TRUE(r.contains(preeditBox)) << r.top() << " " << r.bottom() << " / " << preeditBox.top() << " "
                                            << preeditBox.bottom();
        // Tight along the column: the list opens right after the preedit's last cell.
        if (c.columns == 1) {
            EXPECT_NEAR(r.top(), preeditBox.top(), 2);
            EXPECT_NEAR(r.bottom(), preeditBox.bottom(), 2);
        }
        EXPECT_LE(r.width(), c.columns * edit.columnPitch() + 1);

        // Lists of a few sizes on screens that end right below the editor, or far away.
        const QRect widget = edit.rect();
        for (const QRect& screen : {widget.adjusted(-600, -600, 600, 600), widget.adjusted(-600, -600, 0, 0),
                                    widget.adjusted(0, -600, 0, 20)}) {
            for (const QSize list : {QSize(120, 200), QSize(400, 40), QSize(60, 60)}) {
                const QRect shown = candidateList(r, list, screen);
                for (const QRect& cell : preeditCells)
                    EXPECT_FALSE(shown.intersects(cell)) << list.width() << "x" << list.height();
            }
        }
        QInputMethodEvent end;
        QCoreApplication::sendEvent(&edit, &end);
    }
}

TEST_F(Editor, InputMethodPreeditCommitAndReplacement)
{
    setText("あいう", 9);
    QList<QInputMethodEvent::Attribute> attributes;
    QTextCharFormat selected;
    selected.setBackground(Qt::blue);
    attributes << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0, 2, selected)
               << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 1, 1);
    QInputMethodEvent preedit(QStringLiteral("かな"), attributes);
    QCoreApplication::sendEvent(&edit, &preedit);
    EXPECT_EQ(edit.document().text(), "あいう");
    EXPECT_EQ(edit.preeditText(), QStringLiteral("かな"));
    // The input method is told the whole preedit, wherever its own cursor stands in it.
    const QRect caretCell = edit.cellRect(9).translated(edit.viewport()->pos()).toAlignedRect();
    for (int cursor : {1, 0, 2}) {
        QList<QInputMethodEvent::Attribute> moved = attributes;
        moved.last() = QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, cursor, 1);
        QInputMethodEvent event(QStringLiteral("かな"), moved);
        QCoreApplication::sendEvent(&edit, &event);
        const QRect preeditBox = edit.inputMethodQuery(Qt::ImCursorRectangle).toRect();
        EXPECT_NEAR(preeditBox.top(), caretCell.top(), 1) << cursor;
        EXPECT_NEAR(preeditBox.bottom() + 1, caretCell.top() + 2 * edit.emSize(), 1) << cursor;
        EXPECT_NEAR(preeditBox.center().x(), caretCell.center().x(), 1) << cursor;
    }
    EXPECT_EQ(edit.inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("あいう"));
    EXPECT_EQ(edit.inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("仮名"));
    QCoreApplication::sendEvent(&edit, &commit);
    EXPECT_EQ(edit.document().text(), "あいう仮名");
    EXPECT_TRUE(edit.preeditText().isEmpty());
    EXPECT_EQ(caret(), 15);

    QInputMethodEvent replace;
    replace.setCommitString(QStringLiteral("エ"), -3, 1); // replaces う
    QCoreApplication::sendEvent(&edit, &replace);
    EXPECT_EQ(edit.document().text(), "あいエ仮名");

    edit.document().setSelection(0, 6);
    EXPECT_EQ(edit.inputMethodQuery(Qt::ImCurrentSelection).toString(), QStringLiteral("あい"));
    EXPECT_EQ(edit.inputMethodQuery(Qt::ImAnchorPosition).toInt(), 0);
    EXPECT_EQ(edit.inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
    EXPECT_TRUE(edit.testAttribute(Qt::WA_InputMethodEnabled));
}

TEST_F(Editor, WrapToggledTwiceReturnsToTheSameLayoutAndKeepsTheFlag)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "吾輩は猫である。";
    setText(text + "\r\n短い行");
    edit.setSelectionStart(0);
    QTest::keyClicks(&edit, "x");
    ASSERT_TRUE(edit.isModified());
    std::vector<QRectF> before;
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

TEST_F(Editor, OpensAtTheRightEdgeWithBothScrollBarsAndScrollsWithTheWheel)
{
    setText("あ");
    const QRectF first = edit.cellRect(0);
    EXPECT_GT(first.right(), edit.viewport()->width() - 2 * edit.emSize());
    EXPECT_TRUE(edit.horizontalScrollBar()->isVisible());
    EXPECT_TRUE(edit.verticalScrollBar()->isVisible());
    EXPECT_FALSE(edit.horizontalScrollBar()->isEnabled());
    EXPECT_FALSE(edit.verticalScrollBar()->isEnabled());

    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "行" + std::to_string(i) + "\r\n";
    setText(text);
    EXPECT_TRUE(edit.horizontalScrollBar()->isEnabled());
    EXPECT_EQ(edit.horizontalScrollBar()->value(), 0);
    QWheelEvent down(QPointF(50, 50), edit.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(edit.viewport(), &down);
    EXPECT_EQ(edit.firstVisibleColumn().line, 3);
    EXPECT_EQ(edit.horizontalScrollBar()->value(), 3);
    edit.horizontalScrollBar()->setValue(150);
    EXPECT_EQ(edit.firstVisibleColumn().line, 150);

    edit.setWordWrap(false);
    setText(std::string(3000, 'a'));
    edit.setSelectionStart(0);
    // One unwrapped column of 3000 letters is far longer than the window is tall; its length is
    // known once it has been drawn, and the bar follows.
    (void)edit.grab();
    QCoreApplication::processEvents();
    EXPECT_TRUE(edit.verticalScrollBar()->isEnabled());
    EXPECT_GT(edit.verticalScrollBar()->maximum(), edit.viewport()->height());
    EXPECT_EQ(edit.verticalScrollBar()->value(), 0);
    key(Qt::Key_End);
    EXPECT_GT(edit.verticalScrollBar()->value(), 0);
    EXPECT_FALSE(edit.cellRect(3000).isEmpty());
    EXPECT_TRUE(edit.viewport()->rect().contains(edit.cellRect(3000).center().toPoint()));
    const int along = edit.verticalScrollBar()->value();
    QWheelEvent shifted(QPointF(50, 50), edit.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                        Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(edit.viewport(), &shifted);
    EXPECT_LT(edit.verticalScrollBar()->value(), along);
}

// Sends the viewport of `edit` a wheel event.
void wheel(VerticalTextEdit& edit, QPoint angle, QPoint pixels = {}, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWheelEvent e(QPointF(50, 50), edit.mapToGlobal(QPointF(50, 50)), pixels, angle, Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(edit.viewport(), &e);
}

// Touchpads and high-resolution wheels send small deltas: they add up to whole columns (three to
// a notch) and a turn back forgets what was left of the other way.
TEST(EditorWheel, SmallDeltasAddUpToWholeColumns)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "行" + std::to_string(i) + "\r\n";
    struct Case {
        const char* what;
        std::vector<int> deltas; // angle deltas, in eighths of a degree (negative: down)
        TextPos line;            // the first column shown after them, from line 10
    };
    const std::vector<int> eighth(8, -15);
    const Case cases[] = {
        {"one notch down", {-120}, 13},
        {"one notch up", {120}, 7},
        {"eight eighths of a notch", eighth, 13},
        {"a notch and a half in eighths", std::vector<int>(12, -15), 14},
        {"three eighths down, then three up", {-15, -15, -15, 15, 15, 15}, 10},
        {"a turn back forgets the rest", {-15, -15, 15, 15, 15}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VerticalTextEdit edit;
        edit.resize(400, 300);
        edit.show();
        edit.document().setText(text);
        edit.horizontalScrollBar()->setValue(10);
        ASSERT_EQ(edit.firstVisibleColumn().line, 10);
        for (int delta : c.deltas)
            wheel(edit, QPoint(0, delta));
        EXPECT_EQ(edit.firstVisibleColumn().line, c.line);
    }

    // Pixel deltas: a column's pitch of them is one column.
    VerticalTextEdit edit;
    edit.resize(400, 300);
    edit.show();
    edit.document().setText(text);
    const int pixels = static_cast<int>(std::ceil(edit.columnPitch()));
    for (int i = 1; i < pixels; ++i)
        wheel(edit, QPoint(0, -1), QPoint(0, -1));
    EXPECT_EQ(edit.firstVisibleColumn().line, 0);
    wheel(edit, QPoint(0, -1), QPoint(0, -1));
    EXPECT_EQ(edit.firstVisibleColumn().line, 1);
}

// The scroll state follows an edit at once, not at the next paint: the first column shown still
// exists after its line got shorter, and with wrapping off the bar reaches down a long column.
TEST_F(Editor, ScrollStateFollowsEditsBeforeAnyPaint)
{
    const int cells = cellsPerColumn();
    std::string line;
    for (int i = 0; i < 10 * cells; ++i)
        line += "あ";
    setText(line + "\r\n次の行");
    wheel(edit, QPoint(0, -2 * WheelSteps::kNotch)); // six columns on
    ASSERT_EQ(edit.firstVisibleColumn().line, 0);
    ASSERT_EQ(edit.firstVisibleColumn().column, 6);
    edit.document().replace(3 * cells, 3 * 8 * cells, {}); // two columns left
    EXPECT_EQ(edit.firstVisibleColumn().line, 0);
    EXPECT_EQ(edit.firstVisibleColumn().column, 1);
    EXPECT_FALSE(edit.cellRect(0).isEmpty() && edit.cellRect(3 * cells).isEmpty());

    edit.setWordWrap(false);
    setText(std::string(3000, 'a'));
    EXPECT_TRUE(edit.verticalScrollBar()->isEnabled());
    EXPECT_GT(edit.verticalScrollBar()->maximum(), edit.viewport()->height());
}

// With Shift the wheel scrolls down the columns (wrapping off), small deltas adding up as well.
TEST(EditorWheel, ShiftScrollsDownTheColumnsInWholeNotchesOrTheirParts)
{
    const auto scrolled = [](const std::vector<int>& deltas) {
        VerticalTextEdit edit;
        edit.resize(400, 300);
        edit.show();
        edit.setWordWrap(false);
        edit.document().setText(std::string(3000, 'a'));
        (void)edit.grab();
        QCoreApplication::processEvents();
        edit.verticalScrollBar()->setValue(500);
        for (int delta : deltas)
            wheel(edit, QPoint(0, delta), {}, Qt::ShiftModifier);
        EXPECT_EQ(edit.firstVisibleColumn().line, 0); // across the columns nothing moves
        return edit.verticalScrollBar()->value() - 500;
    };
    const int notch = scrolled({-120});
    EXPECT_GT(notch, 0);
    EXPECT_EQ(scrolled(std::vector<int>(8, -15)), notch);
    EXPECT_EQ(scrolled({120}), -notch);
}

TEST_F(Editor, SelectingFarAwayScrollsItIntoView)
{
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "検索対象の行\r\n";
    setText(text);
    const TextPos target = edit.lineStart(400) + 6;
    EXPECT_TRUE(edit.cellRect(target).isEmpty());
    edit.setSelectionStart(target);
    edit.setSelectionLength(6);
    const QRectF cell = edit.cellRect(target);
    ASSERT_FALSE(cell.isEmpty());
    EXPECT_TRUE(edit.viewport()->rect().contains(cell.center().toPoint()));
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(edit.viewport()->rect().contains(edit.cellRect(caret()).center().toPoint()));
}

TEST_F(Editor, ALineLongerThanAPieceKeepsItsColumnsAcrossThePieces)
{
    // Over the first piece boundary: every column of a wrapped line of kanji holds as
    // many cells as the first one, and without wrapping the line stays one column.
    const std::string kanji = edit.document().codePage().fromUnicode(u"漢");
    std::string text;
    for (int i = 0; i < 12000; ++i)
        text += kanji;
    const auto width = static_cast<TextPos>(kanji.size());
    const int first = static_cast<int>(VerticalLayout::kPieceBytes / kanji.size()) - 150;
    for (const bool wrap : {true, false}) {
        SCOPED_TRACE(wrap ? "wrap on" : "wrap off");
        edit.setWordWrap(wrap);
        setText(text, first * width);
        edit.setSelectionLength(0); // scrolls the caret into view
        const int cells = cellsPerColumn();
        double x = 0;
        for (int i = first; i < first + 300; ++i, key(Qt::Key_Down)) {
            ASSERT_EQ(caret(), i * width);
            const QRectF cell = edit.cellRect(caret());
            ASSERT_FALSE(cell.isEmpty()) << i;
            const double top = wrap ? cell.top() : cell.top() + edit.verticalScrollBar()->value();
            const int down = wrap ? i % cells : i;
            EXPECT_NEAR(top, std::round(edit.emSize() / 2) + down * edit.emSize(), 0.5) << "character " << i;
            EXPECT_EQ(edit.positionAt(QPointF(cell.center().x(), cell.top() + edit.emSize() / 4)), caret()) << "character " << i;
            if (!wrap && i > first) {
                EXPECT_EQ(cell.center().x(), x) << "character " << i;
            }
            x = cell.center().x();
        }
    }
}

TEST_F(Editor, SelectionIsPaintedWithoutFocus)
{
    setText("あいうえお");
    edit.clearFocus();
    edit.document().setSelection(3, 9);
    const QImage image = edit.viewport()->grab().toImage();
    const QColor highlight = edit.palette().color(QPalette::Active, QPalette::Highlight);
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
    EXPECT_EQ(highlighted(edit.cellRect(9)), 0);
}

TEST_F(Editor, MouseClickDragDoubleClickAndContextMenu)
{
    edit.setWordWrap(false);
    setText("吾輩は猫である\r\n名前はまだ無い");
    // A point in the upper or lower quarter of the cell at `pos`.
    const auto upper = [&](TextPos pos) { return (edit.cellRect(pos).center() - QPointF(0, edit.emSize() / 4)).toPoint(); };
    const QPointF cell = edit.cellRect(6).center() + QPointF(0, -edit.emSize() * 0.3); // upper half of は
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::NoModifier, cell.toPoint());
    EXPECT_EQ(caret(), 6);
    const QPointF lower = edit.cellRect(6).center() + QPointF(0, edit.emSize() * 0.3);
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::NoModifier, lower.toPoint());
    EXPECT_EQ(caret(), 9);
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::ShiftModifier, upper(29));
    EXPECT_EQ(anchor(), 9);
    EXPECT_EQ(caret(), 29);

    QTest::mouseDClick(edit.viewport(), Qt::LeftButton, Qt::NoModifier, edit.cellRect(3).center().toPoint());
    EXPECT_EQ(edit.selectedText(), "吾輩");

    QTest::mousePress(edit.viewport(), Qt::LeftButton, Qt::NoModifier, upper(0));
    QTest::mouseMove(edit.viewport(), upper(26));
    QTest::mouseRelease(edit.viewport(), Qt::LeftButton, Qt::NoModifier, upper(26));
    EXPECT_EQ(edit.document().anchor(), 0);
    EXPECT_EQ(caret(), 26);

    QSignalSpy menu(&edit, &VerticalTextEdit::contextMenuRequested);
    QTest::mouseClick(edit.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu.at(0).at(0).toPoint(), edit.viewport()->mapToGlobal(QPoint(30, 40)));
    QContextMenuEvent byMouse(QContextMenuEvent::Mouse, QPoint(30, 40), edit.mapToGlobal(QPoint(30, 40)));
    QCoreApplication::sendEvent(&edit, &byMouse);
    EXPECT_EQ(menu.count(), 1);
    QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(5, 5), edit.mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(&edit, &byKey);
    ASSERT_EQ(menu.count(), 2);
    EXPECT_EQ(menu.at(1).at(0).toPoint(), edit.viewport()->mapToGlobal(QPoint(0, 0)));
}

// Records the region of every paint of a widget.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
    QRegion region;
};

TEST_F(Editor, AnEditRepaintsOnlyWhatItChanged)
{
    edit.setWordWrap(false);
    setText("一行目\r\n二行目\r\n三行目\r\n四行目", 9);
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
    edit.viewport()->repaint();
    edit.document().replace(5, 8, "か\r\nきききき"); // い CR LF う → か CR LF きききき
    EXPECT_EQ(edit.document().text(), "あ\r\nか\r\nきききき");
    EXPECT_NEAR(before, edit.emSize(), 0.5);
    key(Qt::Key_End, Qt::ControlModifier);
    const QRectF end = edit.cellRect(edit.document().length());
    EXPECT_NEAR(end.top() - edit.cellRect(edit.lineStart(2)).top(), 4 * edit.emSize(), 0.5);
}

// Where the text's gap stands: the end of the part of the whole text before it.
TextPos gapOf(const TextDocument& doc) { return static_cast<TextPos>(doc.textPieces(0, doc.length()).first.size()); }

bool waitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 500 && !condition(); ++i)
        QTest::qWait(10);
    return condition();
}

TEST_F(Editor, IdleTimeBringsTheGapToTheCaretWithoutChangingTheText)
{
    struct Counter : TextDocument::Listener {
        void textAboutToChange(TextPos, TextPos) override { ++changes; }
        void textChanged(const TextChange&) override { ++changes; }
        void documentReset() override { ++changes; }
        int changes = 0;
    } counter;
    std::string file;
    for (int i = 0; file.size() < (12u << 20); ++i)
        file += "あいうえおかきくけこ" + std::to_string(i) + "\n";
    const test::TempDir dir;
    edit.loadFile(dir.write("large.txt", file));
    const TextPos length = edit.document().length();
    ASSERT_EQ(gapOf(edit.document()), length); // as loaded
    ASSERT_EQ(caret(), 0);
    edit.document().addListener(&counter);

    // Not while the input method composes: the preedit shows at the caret.
    QInputMethodEvent preedit(QStringLiteral("か"), {});
    QCoreApplication::sendEvent(&edit, &preedit);
    QTest::qWait(400);
    EXPECT_EQ(gapOf(edit.document()), length);
    QInputMethodEvent cancel;
    QCoreApplication::sendEvent(&edit, &cancel);
    EXPECT_TRUE(waitFor([&] { return gapOf(edit.document()) == 0; }));

    // Not in the middle of a bulk update; after it, to the caret it left.
    const TextPos middle = edit.lineStart(edit.document().lineCount() / 2);
    edit.beginUpdate();
    edit.setSelectionStart(middle);
    QTest::qWait(400);
    EXPECT_EQ(gapOf(edit.document()), 0);
    edit.endUpdate();
    EXPECT_TRUE(waitFor([&] { return gapOf(edit.document()) == middle; }));

    EXPECT_EQ(counter.changes, 0);
    EXPECT_FALSE(edit.document().modified());
    EXPECT_FALSE(edit.document().canUndo());
    std::string crlf;
    for (char c : file)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_TRUE(edit.document().text() == crlf);

    QTest::keyClicks(&edit, "x");
    EXPECT_EQ(edit.document().text(middle - 2, 4), "\r\nx" + crlf.substr(static_cast<size_t>(middle), 1));
    EXPECT_EQ(counter.changes, 2);
    edit.document().removeListener(&counter);
}

TEST_F(Editor, FontColourFollowsThePaletteForSystemColours)
{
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
    font.color = kWindowTextColor;
    edit.setEditorFont(font);
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Text, QColor(0, 128, 0));
    edit.setPalette(palette);
    image = edit.viewport()->grab().toImage();
    EXPECT_TRUE(has(image, QColor(0, 128, 0)));
    EXPECT_FALSE(has(image, QColor(255, 0, 0)));
}

} // namespace
} // namespace pomira
