// The editor's scrolling: the bars, the wheel and the touchpad, scrolling to the caret, and the scroll state after edits.
#include "tests/editor/EditorFixture.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTextCharFormat>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace pomira {
namespace {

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

} // namespace
} // namespace pomira
