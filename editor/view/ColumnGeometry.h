// Where the view's columns stand: slot ↔ column, position ↔ cell rectangle, and hit testing.
#pragma once

#include "editor/layout/LineLayoutCache.h"

#include <QPointF>
#include <QRect>
#include <QRectF>

#include <optional>
#include <utility>

class QWidget;

namespace pomira {

// The columns of the view from `top` at the right edge leftwards, one slot each, scrolled
// `alongOffset` pixels down; sizes come from the viewport widget and the cache's fonts.
class ColumnGeometry {
public:
    // A place down a view column.
    struct Place {
        ColumnRef column;
        double along = 0;
    };
    // A boundary and the side of a wrap it stands on.
    struct Hit {
        TextPos pos = 0;
        Affinity affinity = Affinity::Downstream;
    };

    ColumnGeometry(const TextDocument& document, LineLayoutCache& cache, const QWidget& viewport)
        : document_(document), cache_(cache), viewport_(viewport)
    {
    }

    // With wrapping off, scrolling down a column keeps this many ems of text beyond the cell shown.
    static constexpr double kAlongMarginEms = 2;

    ColumnRef top;          // the column at the right edge
    double alongOffset = 0; // pixels scrolled down the columns

    double emSize() const;
    double columnPitch() const;
    double topMargin() const;
    double rightMargin() const;
    // The column height that wrapping uses for the viewport's height.
    double wrapHeight() const;
    // The columns that fit the viewport whole (at least one).
    int fullColumns() const;
    // The x of the centre line of slot `slot` (0 at the right edge).
    double columnCentre(int slot) const;

    // The slot that shows `column`, or -1 when it is not in view.
    int slotOf(const ColumnRef& column) const;
    // The column in slot `slot`; false past the last column.
    bool columnAtSlot(int slot, ColumnRef* column) const;
    // The column and distance down it of the boundary `pos`.
    Place placeOf(TextPos pos, Affinity affinity) const;
    // The viewport rectangle of the cell at `pos` (a bar's width at the end of a line); empty
    // when it is not in view.
    QRectF cellRect(TextPos pos, Affinity affinity) const;
    // The boundary nearest to a viewport point; Upstream when it is the end of a wrapped column.
    Hit hitPosition(QPointF point) const;
    // The boundary nearest to `along` in view column `column`.
    Hit hitInColumn(const ColumnRef& column, double along) const;
    // The boundaries that start and end the piece's column that holds `pos`; the end stands
    // before a wrap (Upstream) unless the line ends there.
    std::pair<Hit, Hit> columnEdges(TextPos pos, Affinity affinity) const;
    // The start of the cell under a viewport point.
    TextPos cellUnder(QPointF point) const;
    // The part of `band`, where a short line (one piece) is shown whole in `columnsShown` columns,
    // that an edit inside it changed, when the line keeps its number of columns: from the column
    // before the edit's (the line-breaking rules may pull a character back into it) to the
    // line's last. None when the line changed its number of columns or is not shown so.
    std::optional<QRect> editedColumns(const TextChange& change, const QRect& band, int columnsShown) const;
    // After an edit of its line: `top` moved to a column that still exists.
    void keepTopInText();
    // Scrolls as little as it takes to show the cell at `place`: its column among the whole
    // columns in view and, with wrapping off, the cell down the column. True when it scrolled.
    bool scrollToShow(const Place& place, bool wrap);
    // With wrapping off: how far down the longest column in view reaches, an em to spare
    // (estimated in a long line past the pieces cut).
    double alongExtentInView() const;

private:
    // The slot under viewport x, or -1 right of the first.
    int slotAt(double x) const;

    const TextDocument& document_;
    LineLayoutCache& cache_;
    const QWidget& viewport_;
};

} // namespace pomira
