// The view's paint: one pass over the visible columns, each piece's part through ColumnRenderer, then the caret bar.
#include "editor/view/ViewPainter.h"

#include <QPainter>

#include <algorithm>

namespace pomira {

// What one paint works with: the frame, the selection, the sizes and the preedit.
struct ViewPainter::Pass {
    // The pass keeps references to the frame and the output record, so it must not outlive the
    // paint() call that builds it.
    Pass(QPainter& painter, const Frame& frame, const Painted& out) : frame(frame), out(out), renderer(painter, frame.colours) {}

    const Frame& frame;
    const Painted& out;
    ColumnRenderer renderer;
    TextPos selStart = 0;
    // One past the last selected position; equal to selStart when nothing is selected, which is
    // how paintSegment() knows to skip the selection.
    TextPos selEnd = 0;
    double em = 0;
    double pitch = 0;
    double top = 0; // where the columns start down the viewport, scrolled
    // Filled in by the input method's layout(); read only while hasPreedit is true.
    EditorInputMethod::Preedit preedit;
    bool hasPreedit = false;
};

// Walks the columns leftwards from the first one shown, painting those that meet the exposed area
// but recording every line met in out.lines. The caret goes last, so that it lies over the text.
void ViewPainter::paint(QPainter& painter, const Frame& frame, const Painted& out) const
{
    Pass pass(painter, frame, out);
    pass.selStart = document_.selStart();
    pass.selEnd = pass.selStart + document_.selLength();
    pass.em = geometry_.emSize();
    pass.pitch = geometry_.columnPitch();
    pass.top = geometry_.topMargin() - geometry_.alongOffset;
    pass.hasPreedit = inputMethod_.layout(&pass.preedit);

    out.lines.clear();
    ColumnRef column = geometry_.top;
    bool textEnded = false;
    // Slot 0 is the rightmost column. The walk ends once a column's right edge is past the
    // viewport's left edge: with a pitch of 30, a centre at -15 still gets its turn and one at -16
    // does not.
    for (int slot = 0; geometry_.columnCentre(slot) + pass.pitch / 2 >= 0; ++slot) {
        paintSlot(pass, slot, column);
        if (!nextColumn(pass, column)) {
            textEnded = true;
            break;
        }
    }
    // A line followed by another in view, or by the text's end, was shown to its last column.
    for (size_t i = 0; i < out.lines.size(); ++i)
        out.lines[i].complete = i + 1 < out.lines.size() || textEnded;
    if (frame.showCaret)
        paintCaret(painter, pass);
    // Recorded even when the caret is not shown in this frame.
    out.caretRect = caretArea(pass);
}

void ViewPainter::paintSlot(Pass& pass, int slot, const ColumnRef& column) const
{
    const double centre = geometry_.columnCentre(slot);
    const QRect band = QRectF(centre - pass.pitch / 2, 0, pass.pitch, pass.frame.viewport.height()).toAlignedRect();
    std::vector<PaintedLine>& lines = pass.out.lines;
    // Columns of one line come one after another, so comparing with the last entry is enough to
    // join them into one band.
    if (!lines.empty() && lines.back().line == column.line) {
        lines.back().band |= band;
        ++lines.back().columns;
    } else {
        lines.push_back({column.line, band, column});
    }
    // This test must follow the recording above: out.lines describes the whole view, not just the
    // part being repainted.
    if (!pass.frame.exposed.intersects(band))
        return;
    if (!pass.frame.wrap) {
        paintUnwrapped(pass, centre, column);
        return;
    }
    const bool inPreedit = pass.hasPreedit && column.line == pass.preedit.first.line && column.piece == pass.preedit.first.piece;
    // The preedit's piece is drawn from its own layout, which has the input method's text in it;
    // the cache holds the document's text alone.
    const auto layout = inPreedit ? pass.preedit.layout : cache_.layout(column.line, column.piece);
    paintSegment(pass, centre, column, *layout, pass.top, inPreedit);
}

// Without wrapping a line is one column of pieces set end to end, so a single slot may need
// several of them. Starts at the piece near the exposed top and goes down until a piece begins
// below the exposed bottom.
void ViewPainter::paintUnwrapped(Pass& pass, double centre, const ColumnRef& column) const
{
    const QRect& exposed = pass.frame.exposed;
    const EditorInputMethod::Preedit& pre = pass.preedit;
    double base = 0;
    ColumnRef segment = cache_.segmentAt(column, exposed.top() - pass.top - pass.em, &base);
    const double shownTo = exposed.bottom() - pass.top + pass.em;
    // For example, a piece 300 long in the cache and 340 with the preedit pushes each later piece
    // of that line down by 40.
    const bool preeditLine = pass.hasPreedit && column.line == pre.first.line;
    // Pieces after the input method's text move down by its length.
    const double grown = preeditLine ? pre.layout->columnLength(0) - cache_.layout(column.line, pre.first.piece)->columnLength(0) : 0;
    while (true) {
        const bool here = preeditLine && segment.piece == pre.first.piece;
        const double shift = preeditLine && segment.piece > pre.first.piece ? grown : 0;
        const auto layout = here ? pre.layout : cache_.layout(segment.line, segment.piece);
        paintSegment(pass, centre, segment, *layout, pass.top + base + shift, here);
        if (!cache_.hasPiece(segment.line, segment.piece + 1))
            break;
        ++segment.piece;
        base = cache_.pieceAlong(segment.line, segment.piece);
        if (base + shift > shownTo)
            break;
    }
}

void ViewPainter::paintSegment(Pass& pass, double centre, const ColumnRef& segment, const LineLayout& layout,
                               double segmentTop, bool inPreedit) const
{
    const int k = segment.column;
    // A column reference may lie beyond what this layout has; there is then nothing to draw.
    if (k >= layout.columnCount())
        return;
    std::pair<double, double> selected{0, 0};
    // Selection positions count the document's bytes, which do not match a layout holding preedit
    // text, so that piece is drawn without a selection.
    if (pass.selEnd > pass.selStart && !inPreedit) {
        const TextPos base = cache_.position(segment, 0);
        // Clamps a document position to this piece: with base 1000 and 200 bytes, a selection from
        // 900 to 1100 becomes 0 to 100. One wholly before or after the piece gives two equal ends.
        const auto inPiece = [&](TextPos p) { return static_cast<uint32_t>(std::clamp<TextPos>(p - base, 0, layout.byteLength())); };
        const TextPos lineEnd = document_.lineEnd(segment.line);
        // The line break counts as selected only when the selection goes past the line's end, not
        // when it stops there, and only the line's last column shows it.
        const bool lineBreakSelected = cache_.endsLine(segment, layout) && pass.selStart <= lineEnd && pass.selEnd > lineEnd;
        selected = ColumnRenderer::selectionSpan(layout, k, inPiece(pass.selStart), inPiece(pass.selEnd), lineBreakSelected);
    }
    const QRect& exposed = pass.frame.exposed;
    const QPointF topCentre(centre, segmentTop);
    pass.renderer.paintColumn(layout, k, topCentre, selected, exposed.top() - segmentTop - pass.em,
                              exposed.bottom() - segmentTop + pass.em);
    if (inPreedit) {
        const EditorInputMethod::Preedit& pre = pass.preedit;
        pass.renderer.paintPreeditMarks(layout, k, topCentre, pre.at, pre.length, pre.highlighted);
    }
}

bool ViewPainter::nextColumn(const Pass& pass, ColumnRef& column) const
{
    // The preedit's piece has columns of its own: the preedit may add some.
    const EditorInputMethod::Preedit& pre = pass.preedit;
    const bool inPreedit = pass.hasPreedit && column.line == pre.first.line && column.piece == pre.first.piece;
    if (inPreedit) {
        if (column.column + 1 < pre.layout->columnCount()) {
            ++column.column;
            return true;
        }
        // The cache knows nothing of the preedit's extra columns, so step back to the piece's last
        // stored column before asking for the next. With 3 stored columns and 4 with the preedit,
        // index 3 becomes 2 and next() then leaves the piece.
        column.column = cache_.layout(column.line, column.piece)->columnCount() - 1;
    }
    return cache_.next(column);
}

void ViewPainter::paintCaret(QPainter& painter, const Pass& pass) const
{
    QRectF bar;
    const double em = pass.em;
    if (pass.hasPreedit) {
        const EditorInputMethod::Preedit& pre = pass.preedit;
        const uint32_t at = pre.at + pre.cursor;
        const int k = pre.layout->columnOf(at);
        const int slot = geometry_.slotOf({pre.first.line, pre.first.piece, k});
        // A negative slot means the caret's column is out of view; the bar then stays empty and
        // nothing is drawn.
        if (slot >= 0)
            bar = QRectF(geometry_.columnCentre(slot) - em / 2, pass.top + pre.base + pre.layout->alongOf(at, k) - kCaretThickness / 2,
                         em, kCaretThickness);
    } else {
        const ColumnGeometry::Place place = geometry_.placeOf(document_.caret(), pass.frame.caretAffinity);
        const int slot = geometry_.slotOf(place.column);
        if (slot >= 0)
            bar = QRectF(geometry_.columnCentre(slot) - em / 2, pass.top + place.along - kCaretThickness / 2, em, kCaretThickness);
    }
    if (bar.isEmpty())
        return;
    // After a mark hanging below the last cell the caret stands on the viewport's bottom edge:
    // the bar stays whole inside it.
    const double bottom = pass.frame.viewport.height();
    if (bar.bottom() > bottom)
        bar.moveBottom(bottom);
    painter.fillRect(bar, pass.frame.caret.isValid() ? pass.frame.caret : pass.frame.colours.text);
}

// The area around the caret, a little larger than the bar; empty when its column is out of view.
// During a preedit the whole viewport stands in for it.
QRect ViewPainter::caretArea(const Pass& pass) const
{
    if (pass.hasPreedit)
        return pass.frame.viewport;
    const ColumnGeometry::Place place = geometry_.placeOf(document_.caret(), pass.frame.caretAffinity);
    const int slot = geometry_.slotOf(place.column);
    if (slot < 0)
        return {};
    constexpr double kAcross = 2; // beyond the bar's ends
    constexpr double kAlong = 3;  // above and below the bar's middle
    // With an em of 20 and a centre at 100 this spans 88 to 112 across, and 3 pixels either side
    // of the caret's place down the column.
    return QRectF(geometry_.columnCentre(slot) - pass.em / 2 - kAcross, pass.top + place.along - kAlong, pass.em + 2 * kAcross,
                  2 * kAlong)
        .toAlignedRect();
}

} // namespace pomira
