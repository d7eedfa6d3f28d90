// Repaint regions of the view after edits and caret moves, from the bands and the caret area of the last paint.
#include "editor/view/ViewRepaint.h"

#include <QWidget>

#include <algorithm>

namespace pomira {

namespace {
// The caret bar stands out of its cell by up to these pixels across and down the column.
constexpr int kCaretOutsideAcross = 2;
constexpr int kCaretOutsideAlong = 3;
} // namespace

void ViewRepaint::textChanged(const TextChange& change, bool wrap, const WithinLine& withinLine)
{
    if (lines_.empty()) {
        viewport_.update();
        return;
    }
    const TextPos delta = change.linesInserted - change.linesRemoved;
    if (change.firstLine < lines_.front().line) {
        for (auto& p : lines_)
            p.line += delta;
        return;
    }
    if (change.firstLine > lines_.back().line)
        return;
    const auto found = std::find_if(lines_.begin(), lines_.end(),
                                    [&](const ViewPainter::PaintedLine& p) { return p.line == change.firstLine; });
    const bool breaksChanged = change.linesInserted != 0 || change.linesRemoved != 0;
    if (found == lines_.end())
        viewport_.update();
    else if (!wrap && !breaksChanged)
        viewport_.update(found->band); // one column, as long as it was
    else if (const auto part = !breaksChanged && withinLine ? withinLine(*found) : std::nullopt)
        viewport_.update(*part);
    else
        viewport_.update(QRect(0, 0, found->band.right() + 1, viewport_.height()));
    if (breaksChanged)
        lines_.clear();
}

void ViewRepaint::selectionChanged(bool hasSelection, bool composing, const QRectF& caretCell)
{
    if (hasSelection || hadSelection_ || caretRect_.isNull() || composing) {
        viewport_.update();
    } else {
        viewport_.update(caretRect_);
        caret(caretCell);
    }
    hadSelection_ = hasSelection;
}

void ViewRepaint::caret(const QRectF& caretCell)
{
    if (caretCell.isEmpty())
        viewport_.update();
    else
        viewport_.update(caretCell.adjusted(-kCaretOutsideAcross, -kCaretOutsideAlong, kCaretOutsideAcross, kCaretOutsideAlong)
                             .toAlignedRect());
}

} // namespace pomira
