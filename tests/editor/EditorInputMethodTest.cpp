// The editor and the input method: the preedit, commits and replacements, and where candidate lists open.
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

// The candidate list opens beside the segment being converted, in the column to its left (which
// holds only what comes after the preedit): in the middle of a column, at its bottom, and where
// the composition runs from the bottom of one column to the top of the next, beside the part in
// the last column the segment reaches. It never covers that part and touches its stretch of the
// column, wherever the screen ends.
TEST_F(Editor, CandidateListsOpenBesideTheSegmentBeingConverted)
{
    const int cells = cellsPerColumn();
    ASSERT_GT(cells, 6);
    std::string line;
    for (int i = 0; i < 3 * cells; ++i)
        line += "あ";
    const QString preedit = QStringLiteral("かなかなかな");
    struct Case {
        const char* what;
        int caretCell;     // where the preedit starts in the line
        int preeditLength; // characters
        int from, to;      // the highlighted segment, characters of the preedit (none when equal)
        int cursor;        // the input method's cursor in the preedit
        int segmentColumn; // the column beside which the list belongs, counted from the caret's
    };
    const Case cases[] = {
        {"typing in the middle of a column", 2, 3, 0, 0, 3, 0},
        {"typing up to the column's bottom", cells - 3, 3, 0, 0, 3, 0},
        {"typing from one column into the next", cells - 2, 4, 0, 0, 4, 1},
        {"converting the part at the bottom", cells - 2, 4, 0, 2, 2, 0},
        {"converting the part at the top of the next column", cells - 2, 5, 2, 5, 5, 1},
        {"a segment across the column end", cells - 2, 4, 1, 3, 3, 1},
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
        std::vector<QRect> segmentCells;
        QRect segment; // the segment's cells in the last column it reaches
        const int segmentFrom = c.from == c.to ? 0 : c.from;
        const int segmentTo = c.from == c.to ? c.preeditLength : c.to;
        const double firstColumn = committed.cellRect(caretPos).center().x();
        for (int i = 0; i < c.preeditLength; ++i) {
            const QRect cell = committed.cellRect(caretPos + 3 * i).translated(committed.viewport()->pos()).toAlignedRect();
            ASSERT_FALSE(cell.isEmpty()) << i;
            const int column = static_cast<int>(std::lround((firstColumn - committed.cellRect(caretPos + 3 * i).center().x()) / edit.columnPitch()));
            if (i >= segmentFrom && i < segmentTo && column == c.segmentColumn) {
                segmentCells.push_back(cell);
                segment |= cell;
            }
        }
        ASSERT_FALSE(segment.isEmpty());

        setText(line, caretPos);
        QList<QInputMethodEvent::Attribute> attributes;
        attributes << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, c.cursor, 1);
        if (c.from < c.to) {
            QTextCharFormat highlighted;
            highlighted.setBackground(Qt::blue);
            attributes << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, c.from, c.to - c.from, highlighted);
        }
        QInputMethodEvent event(text, attributes);
        QCoreApplication::sendEvent(&edit, &event);
        const QRect r = edit.inputMethodQuery(Qt::ImCursorRectangle).toRect();
        EXPECT_EQ(edit.inputMethodQuery(Qt::ImAnchorRectangle).toRect(), r);
        const QRect clip = edit.inputMethodQuery(Qt::ImInputItemClipRectangle).toRect();
        EXPECT_EQ(clip, edit.viewport()->geometry());
        EXPECT_TRUE(clip.contains(r));
        // Beside the segment: the column to its left, down the segment's stretch.
        EXPECT_NEAR(r.right() + 1, segment.left() - (edit.columnPitch() - edit.emSize()) / 2, 2);
        EXPECT_NEAR(r.width(), edit.columnPitch(), 1);
        EXPECT_NEAR(r.top(), segment.top(), 1);
        EXPECT_NEAR(r.bottom(), segment.bottom(), 1);

        // Lists of a few sizes on screens that end right below the editor, or far away.
        const QRect widget = edit.rect();
        for (const QRect& screen : {widget.adjusted(-600, -600, 600, 600), widget.adjusted(-600, -600, 0, 0),
                                    widget.adjusted(0, -600, 0, 20)}) {
            for (const QSize list : {QSize(120, 200), QSize(400, 40), QSize(60, 60)}) {
                SCOPED_TRACE(std::to_string(list.width()) + "x" + std::to_string(list.height()));
                const QRect shown = candidateList(r, list, screen);
                for (const QRect& cell : segmentCells)
                    EXPECT_FALSE(shown.intersects(cell));
                EXPECT_TRUE(std::abs(shown.top() - (segment.bottom() + 1)) <= 1 || std::abs(shown.bottom() - (segment.top() - 1)) <= 1)
                    << shown.top() << " " << shown.bottom() << " / " << segment.top() << " " << segment.bottom();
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
    // The input method is told the place beside the whole preedit (nothing of it highlighted as
    // being converted), wherever its own cursor stands in it.
    const QRect caretCell = edit.cellRect(9).translated(edit.viewport()->pos()).toAlignedRect();
    for (int cursor : {1, 0, 2}) {
        QList<QInputMethodEvent::Attribute> moved = attributes;
        moved.last() = QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, cursor, 1);
        QInputMethodEvent event(QStringLiteral("かな"), moved);
        QCoreApplication::sendEvent(&edit, &event);
        const QRect preeditBox = edit.inputMethodQuery(Qt::ImCursorRectangle).toRect();
        EXPECT_NEAR(preeditBox.top(), caretCell.top(), 1) << cursor;
        EXPECT_NEAR(preeditBox.bottom() + 1, caretCell.top() + 2 * edit.emSize(), 1) << cursor;
        EXPECT_NEAR(preeditBox.center().x(), caretCell.center().x() - edit.columnPitch(), 1) << cursor;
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

} // namespace
} // namespace pomira
