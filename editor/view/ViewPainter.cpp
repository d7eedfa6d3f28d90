// The view's paint: one pass over the visible columns, each piece's part through ColumnRenderer, then the caret bar.
#include "editor/view/ViewPainter.h"

#include <QPainter>

#include <algorithm>

namespace pomira {

void ViewPainter::paint(QPainter& painter, const Frame& frame, const Painted& out) const
{
    const QColor text = frame.colours.text;
    ColumnRenderer renderer(painter, frame.colours);
    const TextPos selStart = document_.selStart();
    const TextPos selEnd = selStart + document_.selLength();
    const double em = geometry_.emSize();
    const double pitch = geometry_.columnPitch();
    const double top = geometry_.topMargin() - geometry_.alongOffset;
    EditorInputMethod::Preedit pre;
    const bool hasPreedit = inputMethod_.layout(&pre);

    out.lines.clear();
    ColumnRef ref = geometry_.top;
    for (int slot = 0;; ++slot) {
        const double cx = geometry_.columnCentre(slot);
        if (cx + pitch / 2 < 0)
            break;
        {
            const QRect column = QRectF(cx - pitch / 2, 0, pitch, frame.viewport.height()).toAlignedRect();
            if (!out.lines.empty() && out.lines.back().line == ref.line)
                out.lines.back().band |= column;
            else
                out.lines.push_back({ref.line, column});
        }
        const QRectF band(cx - pitch / 2, 0, pitch, frame.viewport.height());
        const bool shown = frame.exposed.intersects(band.toAlignedRect());
        // One piece's part of the column; with wrapping off a column runs on through the pieces.
        const auto paintSegment = [&](const ColumnRef& seg, const std::shared_ptr<LineLayout>& layout, double segTop,
                                      bool inPreedit) {
            const int k = seg.column;
            if (k >= layout->columnCount())
                return;
            std::pair<double, double> selected{0, 0};
            if (selEnd > selStart && !inPreedit) {
                const TextPos base = cache_.position(seg, 0);
                const auto clampOffset = [&](TextPos p) {
                    return static_cast<uint32_t>(std::clamp<TextPos>(p - base, 0, layout->byteLength()));
                };
                const TextPos lineEnd = document_.lineEnd(seg.line);
                const bool lineBreakSelected = cache_.endsLine(seg, *layout) && selStart <= lineEnd && selEnd > lineEnd;
                selected = ColumnRenderer::selectionSpan(*layout, k, clampOffset(selStart), clampOffset(selEnd),
                                                         lineBreakSelected);
            }
            const double shownFrom = frame.exposed.top() - segTop - em;
            const double shownTo = frame.exposed.bottom() - segTop + em;
            renderer.paintColumn(*layout, k, QPointF(cx, segTop), selected, shownFrom, shownTo);
            if (inPreedit)
                renderer.paintPreeditMarks(*layout, k, QPointF(cx, segTop), pre.at, pre.length, pre.highlighted);
        };
        const bool inPreedit = hasPreedit && ref.line == pre.first.line && ref.piece == pre.first.piece;
        const auto layout = inPreedit ? pre.layout : cache_.layout(ref.line, ref.piece);
        if (shown && frame.wrap) {
            paintSegment(ref, layout, top, inPreedit);
        } else if (shown) {
            double base = 0;
            ColumnRef seg = cache_.segmentAt(ref, frame.exposed.top() - top - em, &base);
            const double shownTo = frame.exposed.bottom() - top + em;
            const bool preeditLine = hasPreedit && ref.line == pre.first.line;
            // Pieces after the input method text move down by its length.
            const double grown = preeditLine ? pre.layout->columnLength(0)
                                                   - cache_.layout(ref.line, pre.first.piece)->columnLength(0)
                                             : 0;
            while (true) {
                const bool here = preeditLine && seg.piece == pre.first.piece;
                const double shift = preeditLine && seg.piece > pre.first.piece ? grown : 0;
                paintSegment(seg, here ? pre.layout : cache_.layout(seg.line, seg.piece), top + base + shift, here);
                if (!cache_.hasPiece(seg.line, seg.piece + 1))
                    break;
                ++seg.piece;
                base = cache_.pieceAlong(seg.line, seg.piece);
                if (base + shift > shownTo)
                    break;
            }
        }
        if (inPreedit && ref.column + 1 < layout->columnCount()) {
            ++ref.column;
            continue;
        }
        if (inPreedit)
            ref.column = cache_.layout(ref.line, ref.piece)->columnCount() - 1;
        if (!cache_.next(ref))
            break;
    }

    // The caret: a bar across the top of its cell.
    if (frame.showCaret) {
        QRectF bar;
        if (hasPreedit) {
            const int k = pre.layout->columnOf(pre.at + pre.cursor);
            const int slot = geometry_.slotOf({pre.first.line, pre.first.piece, k});
            if (slot >= 0)
                bar = QRectF(geometry_.columnCentre(slot) - em / 2, top + pre.base + pre.layout->alongOf(pre.at + pre.cursor, k) - 1, em, 2);
        } else {
            const ColumnGeometry::Place place = geometry_.placeOf(document_.caret(), frame.caretAffinity);
            const int slot = geometry_.slotOf(place.column);
            if (slot >= 0)
                bar = QRectF(geometry_.columnCentre(slot) - em / 2, top + place.along - 1, em, 2);
        }
        if (!bar.isEmpty())
            painter.fillRect(bar, frame.caret.isValid() ? frame.caret : text);
    }
    {
        const ColumnGeometry::Place place = geometry_.placeOf(document_.caret(), frame.caretAffinity);
        const int slot = geometry_.slotOf(place.column);
        out.caretRect = slot < 0 ? QRect()
                              : QRectF(geometry_.columnCentre(slot) - em / 2 - 2, top + place.along - 3, em + 4, 6).toAlignedRect();
        if (hasPreedit)
            out.caretRect = frame.viewport;
    }
}

} // namespace pomira
