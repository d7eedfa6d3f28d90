// Far jumps in a long line through the editor: Ctrl+End and the scroll bars show the far place at once, and the view settles to the whole line's layout while idle.
#include "editor/layout/FontSet.h"
#include "tests/editor/EditorFixture.h"

#include <QApplication>
#include <QScrollBar>

#include <cmath>

namespace pomira {
namespace {

class EditorFarJump : public Editor {
protected:
    // A line of about 300 KB: far more than the editor cuts in one go.
    void SetUp() override
    {
        Editor::SetUp();
        const CodePage& cp = edit.document().codePage();
        const char16_t* words[] = {u"吾輩は猫である。", u"名前はまだ無い。", u"「どこで生れたか」", u"ABC 123 ", u"ちょっと",
                                   u"\t", u"――", u"人々"};
        std::string line;
        for (unsigned n = 0; line.size() < 300000; n = n * 7 + 3)
            line += cp.fromUnicode(QStringView(words[n % std::size(words)]));
        setText(line);
    }

    // The layout of the line cut from its start alone, at the editor's sizes.
    std::unique_ptr<LineLayoutCache> wholeLine(bool wrap)
    {
        auto cache = std::make_unique<LineLayoutCache>(edit.document());
        cache->setFonts(std::make_shared<FontSet>(edit.editorFont(), edit.emSize()));
        const double em = edit.emSize();
        cache->setColumnHeight(wrap ? std::max(em, edit.viewport()->height() - std::round(em / 2) - em) : 0);
        cache->pieceCount(0);
        return cache;
    }

    // The caret's column in the editor: the bytes it holds, or how far down it the caret stands.
    bool caretShownAsIn(LineLayoutCache& whole, bool wrap)
    {
        const TextPos end = edit.document().length();
        const ColumnRef ref = whole.columnOf(end, Affinity::Downstream);
        const auto layout = whole.layout(ref.line, ref.piece);
        if (wrap) {
            const auto [start, stop] = edit.columnRange(end);
            return start == whole.position(ref, layout->columnStart(ref.column)) && stop == end;
        }
        const double along = whole.pieceAlong(ref.line, ref.piece) + layout->alongOf(layout->byteLength(), 0);
        const double shown = edit.cellRect(end).top() + edit.verticalScrollBar()->value() - std::round(edit.emSize() / 2);
        return std::abs(shown - along) < 0.05;
    }
};

TEST_F(EditorFarJump, CtrlEndShowsTheEndAtOnceAndSettlesToTheWholeLine)
{
    for (const bool wrap : {true, false}) {
        SCOPED_TRACE(wrap ? "wrap on" : "wrap off");
        edit.setWordWrap(wrap);
        key(Qt::Key_Home, Qt::ControlModifier);
        QApplication::processEvents();
        key(Qt::Key_End, Qt::ControlModifier);
        const TextPos end = edit.document().length();
        ASSERT_EQ(caret(), end);
        // Shown without the line laid out from its start: the first column is cut near the end.
        if (wrap) {
            EXPECT_LE(LineLayoutCache::kIslandPieces, edit.firstVisibleColumn().piece);
        }
        const QRectF cell = edit.cellRect(end);
        ASSERT_FALSE(cell.isEmpty());
        EXPECT_TRUE(QRectF(edit.viewport()->rect()).contains(cell.center()));
        const auto whole = wholeLine(wrap);
        // The idle work lays the line out from its start and the view ends as the whole line's layout has it.
        const auto settled = [&] {
            return caretShownAsIn(*whole, wrap) && (!wrap || edit.firstVisibleColumn().piece < LineLayoutCache::kIslandPieces);
        };
        EXPECT_TRUE(QTest::qWaitFor(settled, 60000));
        EXPECT_TRUE(QRectF(edit.viewport()->rect()).contains(edit.cellRect(end).center()));
        if (wrap) {
            EXPECT_GT(LineLayoutCache::kIslandPieces, edit.firstVisibleColumn().piece);
            // Every column in view is one of the whole line's.
            for (double x = edit.viewport()->width() - edit.columnPitch(); x > 0; x -= edit.columnPitch()) {
                const TextPos pos = edit.positionAt(QPointF(x, edit.emSize()));
                const auto [start, stop] = edit.columnRange(pos);
                const ColumnRef ref = whole->columnOf(pos, Affinity::Downstream);
                const auto layout = whole->layout(ref.line, ref.piece);
                EXPECT_EQ(start, whole->position(ref, layout->columnStart(ref.column))) << pos;
                EXPECT_EQ(stop, whole->position(ref, layout->columnEnd(ref.column))) << pos;
            }
        }
        key(Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(caret(), 0);
        EXPECT_FALSE(edit.cellRect(0).isEmpty());
    }
}

TEST_F(EditorFarJump, TheScrollBarsReachTheEndOfTheLine)
{
    for (const bool wrap : {true, false}) {
        SCOPED_TRACE(wrap ? "wrap on" : "wrap off");
        edit.setWordWrap(wrap);
        key(Qt::Key_Home, Qt::ControlModifier);
        QApplication::processEvents();
        QScrollBar* bar = wrap ? edit.horizontalScrollBar() : edit.verticalScrollBar();
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        QApplication::processEvents();
        // The line's last character is in view (near the left edge with wrapping, near the
        // bottom without).
        const TextPos end = edit.document().length();
        const QRectF last = edit.cellRect(edit.document().prevCharStart(end));
        EXPECT_FALSE(last.isEmpty());
        EXPECT_TRUE(QRectF(edit.viewport()->rect()).intersects(last));
        // And the bar stays at its end, where a click in the text puts the caret near the end.
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_GT(edit.positionAt(QPointF(edit.viewport()->width() / 2, edit.viewport()->height() / 2)), end * 9 / 10);
    }
}

} // namespace
} // namespace pomira
