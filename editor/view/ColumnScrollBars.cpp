// Scroll bar ranges and values from the column index's estimates, and the column a bar value names.
#include "editor/view/ColumnScrollBars.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace pomira {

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
    const auto hmax = static_cast<int>(std::clamp<std::int64_t>(total - full, 0, 0x7FFFFFFF));
    h->setRange(0, hmax);
    h->setPageStep(full);
    h->setSingleStep(1);
    const std::int64_t estimatePerPiece = columns_.estimate(static_cast<TextPos>(VerticalLayout::kPieceBytes));
    h->setValue(static_cast<int>(std::clamp<std::int64_t>(
        columns_.columnsBefore(top.line) + top.piece * estimatePerPiece + top.column, 0, hmax)));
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
    v->setRange(0, std::max(vmax, static_cast<int>(geometry_.alongOffset)));
    v->setPageStep(std::max(1, static_cast<int>(available)));
    v->setSingleStep(std::max(1, static_cast<int>(geometry_.emSize())));
    v->setValue(static_cast<int>(geometry_.alongOffset));
    v->setEnabled(v->maximum() > 0);
}

ColumnRef ColumnScrollBars::columnAt(int value) const
{
    std::int64_t before = 0;
    const TextPos line = columns_.lineAt(value, &before);
    ColumnRef column{line, 0, 0};
    for (std::int64_t i = before; i < value; ++i) {
        ColumnRef next = column;
        if (!cache_.next(next) || next.line != line)
            break;
        column = next;
    }
    return column;
}

} // namespace pomira
