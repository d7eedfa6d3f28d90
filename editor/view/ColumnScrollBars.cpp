// Scroll bar ranges and values from the column index's estimates, and the column a bar value names.
#include "editor/view/ColumnScrollBars.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace pomira {

// Keeps two scroll bars in step with the geometry and turns a bar value back into a column. The
// across bar counts columns over the whole text, partly by estimate; the down bar counts pixels
// down a column. Setting a bar can emit its signals, so updating_ is raised around the changes to
// tell them from the user's scrolling.
void ColumnScrollBars::update(bool wrap, int viewportHeight)
{
    updating_ = true;
    setAcross();
    setDown(wrap, viewportHeight);
    updating_ = false;
}

void ColumnScrollBars::updateDown(bool wrap, int viewportHeight)
{
    updating_ = true;
    setDown(wrap, viewportHeight);
    updating_ = false;
}

void ColumnScrollBars::setAcross()
{
    const ColumnRef& top = geometry_.top;
    const std::int64_t total = columns_.total();
    const int full = geometry_.fullColumns();
    QScrollBar* h = &across_;
    // With 100 columns and 10 whole slots the maximum is 90, where the last ten are in view. The
    // clamp keeps a huge total within int.
    const auto hmax = static_cast<int>(std::clamp<std::int64_t>(total - full, 0, 0x7FFFFFFF));
    h->setRange(0, hmax);
    h->setPageStep(full);
    h->setSingleStep(1);
    // Without wrapping a line is a single column, so there is nothing to add within it.
    const std::int64_t inLine = cache_.wraps() ? cache_.columnsBefore(top, columns_.estimate(cache_.lineLength(top.line))) : 0;
    h->setValue(static_cast<int>(std::clamp<std::int64_t>(columns_.columnsBefore(top.line) + inLine, 0, hmax)));
    h->setEnabled(hmax > 0);
}

void ColumnScrollBars::setDown(bool wrap, int viewportHeight)
{
    if (!wrap)
        extendDown(geometry_.alongExtentInView());
    QScrollBar* v = &down_;
    const double available = viewportHeight - geometry_.topMargin() - geometry_.emSize();
    const double extent = wrap ? 0 : alongExtent_;
    const auto vmax = static_cast<int>(std::ceil(std::max(0.0, extent - available)));
    // The range comes before the value, because Qt clamps a value to the range. It reaches at
    // least to the present offset: with vmax 300 and offset 420 it ends at 420, and the bar does
    // not contradict the view.
    v->setRange(0, std::max(vmax, static_cast<int>(geometry_.alongOffset)));
    v->setPageStep(std::max(1, static_cast<int>(available)));
    v->setSingleStep(std::max(1, static_cast<int>(geometry_.emSize())));
    v->setValue(static_cast<int>(geometry_.alongOffset));
    v->setEnabled(v->maximum() > 0);
}

double ColumnScrollBars::alongAtEnd(int viewportHeight)
{
    double end = 0;
    ColumnRef column = geometry_.top;
    for (int slot = 0; geometry_.columnCentre(slot) + geometry_.columnPitch() / 2 >= 0; ++slot) {
        double base = 0;
        // The segment itself is not used. The extent is an estimate past the pieces cut, so it is
        // read again once the cache has looked that far down.
        cache_.segmentAt(column, cache_.alongExtent(column.line), &base);
        end = std::max(end, cache_.alongExtent(column.line));
        if (!cache_.next(column))
            break;
    }
    extendDown(end + geometry_.emSize());
    // With end 1000, em 20, top margin 10 and height 600, this is 1020 - 570 = 450.
    return std::max(0.0, end + geometry_.emSize() - (viewportHeight - geometry_.topMargin() - geometry_.emSize()));
}

ColumnRef ColumnScrollBars::columnAt(int value) const
{
    // At the bar's end: the text's last page, however far the estimate of the columns is off.
    if (cache_.wraps() && value > 0 && value >= across_.maximum()) {
        // Going back one less than a page from the last column puts that column in the last whole
        // slot.
        ColumnRef column = cache_.last(cache_.lineCount() - 1);
        for (int i = 1; i < geometry_.fullColumns(); ++i)
            if (!cache_.previous(column))
                break;
        return column;
    }
    std::int64_t before = 0;
    const TextPos line = columns_.lineAt(value, &before);
    if (!cache_.wraps())
        return {line, 0, 0};
    // The same line estimate as in setAcross, so values convert alike both ways: value 57 with 50
    // columns before the line asks for its column 7.
    return cache_.columnNumbered(line, value - before, columns_.estimate(cache_.lineLength(line)));
}

} // namespace pomira
