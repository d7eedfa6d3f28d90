// The view's column geometry: margins, slots, cell rectangles and hit tests over the layout cache.
#include "editor/view/ColumnGeometry.h"

#include "editor/layout/FontSet.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace pomira {

// Maps between text positions and viewport pixels for columns that run from right to left.
// Everything is measured from two pieces of shared state, top and alongOffset: slots are counted
// by walking the cache from top, and distances down a column are shifted by alongOffset. Hit tests
// go from point to slot to column to position, and cellRect goes the other way. After an edit,
// keepTopInText has to run before the rest, because the walks start from top and need it to exist.
double ColumnGeometry::emSize() const { return cache_.fonts()->pixelSize(); }
double ColumnGeometry::columnPitch() const { return VerticalLayout::columnPitch(emSize()); }
double ColumnGeometry::topMargin() const { return std::round(emSize() / 2); }
double ColumnGeometry::rightMargin() const { return std::round(emSize() / 2); }

double ColumnGeometry::wrapHeight() const
{
    // One em below the last cell stays free for hanging 、。
    return std::max(emSize(), viewport_.height() - topMargin() - emSize());
}

// Never below 1, so that paging and scrollToShow have a slot to aim at even in a viewport with no
// width. With width 800, margin 10 and pitch 30, 790 / 30 gives 26.
int ColumnGeometry::fullColumns() const
{
    return std::max(1, static_cast<int>((viewport_.width() - rightMargin()) / columnPitch()));
}

// With width 800, margin 10 and pitch 30, slot 0 is centred at 775 and slot 1 at 745.
double ColumnGeometry::columnCentre(int slot) const
{
    return viewport_.width() - rightMargin() - columnPitch() / 2 - slot * columnPitch();
}

int ColumnGeometry::slotAt(double x) const
{
    const double fromRight = viewport_.width() - rightMargin() - x;
    // Clamped at 0, so a point in the right margin counts as the first slot.
    return std::max(0, static_cast<int>(std::floor(fromRight / columnPitch())));
}

int ColumnGeometry::slotOf(const ColumnRef& column) const
{
    const ColumnRef ref = cache_.head(column);
    if (ref < top)
        return -1;
    ColumnRef at = top;
    // The two extra slots leave room for a column that is partly cut off at the left edge; the
    // limit also keeps the walk short when the column is far away.
    const int limit = fullColumns() + 2;
    for (int slot = 0; slot <= limit; ++slot) {
        if (at.line == ref.line && at.piece == ref.piece) {
            // Once the walk reaches the right piece, the rest is arithmetic: at slot 0 with column
            // 2 of the piece, column 5 stands in slot 3.
            const int s = slot + ref.column - at.column;
            return s <= limit ? s : -1;
        }
        if (!cache_.next(at))
            return -1;
    }
    return -1;
}

// On false, the caller's column is left as it was.
bool ColumnGeometry::columnAtSlot(int slot, ColumnRef* column) const
{
    ColumnRef at = top;
    for (int i = 0; i < slot; ++i)
        if (!cache_.next(at))
            return false;
    *column = at;
    return true;
}

ColumnGeometry::Place ColumnGeometry::placeOf(TextPos pos, Affinity affinity) const
{
    Place place;
    place.column = cache_.columnOf(pos, affinity);
    const auto layout = cache_.layout(place.column.line, place.column.piece);
    const TextPos base = cache_.position(place.column, 0);
    // A layout measures from the start of its own piece, so the distance of the piece down the
    // view column is added.
    place.along = cache_.pieceAlong(place.column.line, place.column.piece)
                + layout->alongOf(static_cast<uint32_t>(std::max<TextPos>(0, pos - base)), place.column.column);
    return place;
}

QRectF ColumnGeometry::cellRect(TextPos pos, Affinity affinity) const
{
    const Place place = placeOf(pos, affinity);
    const int slot = slotOf(place.column);
    if (slot < 0)
        return {};
    const auto layout = cache_.layout(place.column.line, place.column.piece);
    const uint32_t offset = static_cast<uint32_t>(pos - cache_.position(place.column, 0));
    const int cell = layout->cellAt(offset);
    // At the end of a line, or on the Upstream side of a wrap, no cell starts at this offset in
    // this column; the rectangle is then one em long.
    const bool inColumn = cell < layout->cellCount() && layout->cellColumn(cell) == place.column.column
                       && layout->cellStart(cell) == offset;
    const double em = emSize();
    const double length = inColumn ? layout->cellAdvance(cell) : em;
    // At least one pixel long, so that a cell without advance still gives a rectangle that can be
    // seen.
    return QRectF(columnCentre(slot) - em / 2, topMargin() - alongOffset + place.along, em, std::max(1.0, length));
}

ColumnGeometry::Hit ColumnGeometry::hitInColumn(const ColumnRef& column, double along) const
{
    double base = 0;
    const ColumnRef ref = cache_.segmentAt(column, along, &base);
    const auto layout = cache_.layout(ref.line, ref.piece);
    bool atEnd = false;
    const uint32_t offset = layout->hitTest(ref.column, along - base, &atEnd);
    // At a wrap, one position is both the end of a column and the start of the next. Upstream
    // keeps the caret in the column that was hit; at the line's end there is no such choice.
    const bool upstream = atEnd && !cache_.endsLine(ref, *layout) && cache_.wraps();
    return {cache_.position(ref, offset), upstream ? Affinity::Upstream : Affinity::Downstream};
}

ColumnGeometry::Hit ColumnGeometry::hitPosition(QPointF point) const
{
    ColumnRef ref;
    if (!columnAtSlot(slotAt(point.x()), &ref))
        return {document_.length(), Affinity::Downstream};
    return hitInColumn(ref, point.y() - topMargin() + alongOffset);
}

std::pair<ColumnGeometry::Hit, ColumnGeometry::Hit> ColumnGeometry::columnEdges(TextPos pos, Affinity affinity) const
{
    const ColumnRef column = placeOf(pos, affinity).column;
    const auto layout = cache_.layout(column.line, column.piece);
    const Hit start{cache_.position(column, layout->columnStart(column.column)), Affinity::Downstream};
    const Hit end{cache_.position(column, layout->columnEnd(column.column)),
                  cache_.endsLine(column, *layout) ? Affinity::Downstream : Affinity::Upstream};
    return {start, end};
}

TextPos ColumnGeometry::cellUnder(QPointF point) const
{
    ColumnRef ref;
    if (!columnAtSlot(slotAt(point.x()), &ref))
        return document_.length();
    double base = 0;
    const double along = point.y() - topMargin() + alongOffset;
    ref = cache_.segmentAt(ref, along, &base);
    const auto layout = cache_.layout(ref.line, ref.piece);
    // Unlike hitPosition, this takes the start of the cell even when the point is nearer to its
    // end.
    return cache_.position(ref, layout->cellStartAt(ref.column, along - base));
}

// The order matters: the line is put right first, then the piece, then the column, since each
// lookup needs the part before it to exist.
void ColumnGeometry::keepTopInText()
{
    if (top.line >= document_.lineCount())
        top = {document_.lineCount() - 1, 0, 0};
    if (!cache_.hasPiece(top.line, top.piece))
        top = cache_.last(top.line);
    const int columns = cache_.layout(top.line, top.piece)->columnCount();
    if (top.column >= columns)
        top.column = columns - 1;
}

bool ColumnGeometry::scrollToShow(const Place& place, bool wrap)
{
    const ColumnRef topBefore = top;
    const double alongBefore = alongOffset;
    const int full = fullColumns();
    const ColumnRef head = cache_.head(place.column);
    if (head < top) {
        // Slots at or past full are at best partly visible, so they count as out of view.
        top = head;
    } else if (const int slot = slotOf(place.column); slot < 0 || slot >= full) {
        // To the last whole slot.
        top = head;
        // With 10 whole slots, top goes back 9 columns from the head, which puts it in slot 9.
        // Near the start of the text it stops earlier.
        for (int i = 1; i < full; ++i)
            if (!cache_.previous(top))
                break;
    }
    if (!wrap) {
        const double em = emSize();
        const double available = viewport_.height() - topMargin() - em;
        if (place.along < alongOffset)
            alongOffset = std::max(0.0, place.along - kAlongMarginEms * em);
        else if (place.along + em > alongOffset + available)
            // A viewport too short for the cell and its margin (one not laid out yet, at start-up)
            // keeps the cell's start in view rather than its end.
            alongOffset = std::max(0.0, std::min(place.along, place.along + (1 + kAlongMarginEms) * em - available));
    }
    return top != topBefore || alongOffset != alongBefore;
}

double ColumnGeometry::alongExtentInView() const
{
    // Each line in view is one column: its length, estimated past the pieces cut of a long one.
    double extent = 0;
    ColumnRef column = top;
    // The sum is the right edge of the slot, so a column partly cut off at the left still counts.
    for (int slot = 0; columnCentre(slot) + columnPitch() / 2 >= 0; ++slot) {
        extent = std::max(extent, cache_.alongExtent(column.line) + emSize());
        if (!cache_.next(column))
            break;
    }
    return extent;
}

std::optional<QRect> ColumnGeometry::editedColumns(const TextChange& change, const QRect& band, int columnsShown) const
{
    const TextPos line = change.firstLine;
    if (cache_.hasPiece(line, 1))
        return std::nullopt;
    const auto layout = cache_.layout(line, 0);
    // A different number of columns would shift the lines after this one, so a part of the band
    // would not be enough.
    if (layout->columnCount() != columnsShown)
        return std::nullopt;
    const int edited = layout->columnOf(static_cast<uint32_t>(change.position - document_.lineStart(line)));
    // For an edit in the line's first column there is none before it, and the part begins at that
    // column itself.
    const int slot = slotOf({line, 0, std::max(0, edited - 1)});
    if (slot < 0)
        return std::nullopt;
    const int right = static_cast<int>(std::ceil(columnCentre(slot) + columnPitch() / 2));
    // Later columns stand further left, so the part runs from the band's left edge to the right
    // edge of the starting column. QRect takes its corner points as inclusive, hence the - 1.
    return QRect(QPoint(band.left(), 0), QPoint(std::min(right, band.right()), viewport_.height() - 1));
}

} // namespace pomira
