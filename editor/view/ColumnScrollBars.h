// The view's two scroll bars: across the columns (value 0 at the right, the text's start) and down them.
#pragma once

#include "editor/view/ColumnGeometry.h"
#include "editor/layout/ColumnIndex.h"

#include <algorithm>

class QScrollBar;

namespace pomira {

class ColumnScrollBars {
public:
    ColumnScrollBars(QScrollBar& across, QScrollBar& down, const ColumnGeometry& geometry, LineLayoutCache& cache,
                     ColumnIndex& columns)
        : across_(across), down_(down), geometry_(geometry), cache_(cache), columns_(columns)
    {
    }

    // Ranges, steps and values from the geometry; the column count is the index's estimate, and
    // with wrapping off the bar down the columns reaches the longest column seen, those in view
    // measured now.
    void update(bool wrap, int viewportHeight);
    // The bar down the columns alone (while the other one is being moved).
    void updateDown(bool wrap, int viewportHeight);
    // With wrapping off: a column is known to reach `along` (the caret's place and a margin).
    void extendDown(double along) { alongExtent_ = std::max(alongExtent_, along); }
    // A new text or layout: no column seen yet.
    void forgetExtent() { alongExtent_ = 0; }
    // True while update() sets the bars, so that their value signals are not taken as the user's.
    bool updating() const { return updating_; }
    // The column that value `value` of the bar across the columns stands for.
    ColumnRef columnAt(int value) const;
    // With wrapping off, the bar down the columns at its end: how far down the view goes for the
    // end of the longest line in view to show (a long one laid out near its end for it).
    double alongAtEnd(int viewportHeight);

private:
    void setAcross();
    void setDown(bool wrap, int viewportHeight);

    QScrollBar& across_;
    QScrollBar& down_;
    const ColumnGeometry& geometry_;
    LineLayoutCache& cache_;
    ColumnIndex& columns_;
    bool updating_ = false;
    double alongExtent_ = 0; // the longest column seen
};

} // namespace pomira
