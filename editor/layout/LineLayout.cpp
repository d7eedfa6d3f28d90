// Queries and painting of a laid-out line: cells to columns and back, glyph runs on any painter.
#include "editor/layout/LineLayout.h"

#include "editor/layout/FontSet.h"

#include <QGlyphRun>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pomira {

namespace {

// Whether the painter's device draws colour glyphs itself: the screen's engines do, PDF files and
// printers leave them blank.
bool drawsColourGlyphs(const QPainter& painter)
{
    // A painter without an engine counts as one that can't draw them, so its colour glyphs go
    // through a picture.
    const QPaintEngine* engine = painter.paintEngine();
    return engine && (engine->type() == QPaintEngine::Raster || engine->type() == QPaintEngine::OpenGL2);
}

// A run of colour glyphs drawn into a picture at the device's resolution, and the picture drawn.
void drawAsImage(QPainter& painter, const QGlyphRun& run)
{
    const QRectF box = run.boundingRect();
    if (box.isEmpty())
        return;
    const QTransform device = painter.deviceTransform();
    // The length that one unit along x has on the device. A turn doesn't change it: at scale 2
    // inside the 90 degree turn of a rotated run, m11 is 0 and m12 is 2, which still gives 2. The
    // floor of 1 keeps at least one pixel per unit.
    const double scale = std::max(1.0, std::hypot(device.m11(), device.m12()));
    // Rounded up, with two pixels to spare: a box 10.3 wide at scale 2 takes 21 + 2 = 23 pixels.
    QImage image(static_cast<int>(std::ceil(box.width() * scale)) + 2,
                 static_cast<int>(std::ceil(box.height() * scale)) + 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The block ends this painter before the image is drawn. Qt applies the later transform to
        // a point first, so the box's corner goes to the origin and is then scaled.
        QPainter picture(&image);
        picture.scale(scale, scale);
        picture.translate(-box.topLeft());
        picture.drawGlyphRun(QPointF(0, 0), run);
    }
    // The target is the picture's own size in units (23 / 2 = 11.5), not the box's, so the pixels
    // aren't stretched.
    painter.drawImage(QRectF(box.topLeft(), QSizeF(image.width() / scale, image.height() / scale)), image);
}

} // namespace

double LineLayout::longestColumn() const
{
    double longest = 0;
    for (const auto& c : columns_)
        longest = std::max(longest, c.length);
    return longest;
}

int LineLayout::cellAt(uint32_t offset) const
{
    // Finds the first cell that starts after the offset and steps back one. With starts 0, 3 and
    // the closing 6, offset 4 gives cell 1, and offset 6 or more gives 2, which is cellCount().
    const auto it = std::upper_bound(clusters_.begin(), clusters_.end(), offset,
                                     [](uint32_t o, const Cluster& c) { return o < c.byteStart; });
    const int i = static_cast<int>(it - clusters_.begin()) - 1;
    return std::clamp(i, 0, cellCount());
}

int LineLayout::cellColumn(int i) const
{
    // Same search over the first cells of the columns: with columns starting at cells 0 and 10,
    // cell 9 is in column 0 and cell 10 in column 1. cellCount() falls in the last column.
    const auto it = std::upper_bound(columns_.begin(), columns_.end(), i,
                                     [](int cell, const Column& c) { return cell < c.firstCluster; });
    const int k = static_cast<int>(it - columns_.begin()) - 1;
    return std::clamp(k, 0, columnCount() - 1);
}

int LineLayout::columnOf(uint32_t offset, Affinity affinity) const
{
    const bool upstream = affinity == Affinity::Upstream;
    const int i = cellAt(offset);
    int k = cellColumn(i);
    // Only an offset exactly at the first cell of a column is a wrap point; one inside that cell's
    // bytes stays in column k, whatever the affinity.
    if (upstream && k > 0 && columns_[static_cast<size_t>(k)].firstCluster == i
        && clusters_[static_cast<size_t>(i)].byteStart == offset)
        --k;
    return k;
}

double LineLayout::alongOf(uint32_t offset, int k) const
{
    const Column& col = columns_[static_cast<size_t>(k)];
    const int i = cellAt(offset);
    if (i < col.firstCluster)
        return 0;
    // The cell at endCluster belongs to the next column and its `along` counts from that column's
    // top, so the end of this one is answered with the column's length.
    if (i >= col.endCluster)
        return col.length;
    return clusters_[static_cast<size_t>(i)].along;
}

uint32_t LineLayout::hitTest(int k, double along, bool* atEnd) const
{
    const Column& col = columns_[static_cast<size_t>(k)];
    for (int i = col.firstCluster; i < col.endCluster; ++i) {
        const Cluster& c = clusters_[static_cast<size_t>(i)];
        // The middle of a cell divides its two boundaries: with cells of 16 at 0 and 16, 7 gives
        // the start of the first, 8 the start of the second and 24 the column's end.
        if (along < c.along + c.advance / 2) {
            if (atEnd)
                *atEnd = false;
            return c.byteStart;
        }
    }
    // The end of a column and the start of the next are the same byte offset; only *atEnd tells
    // the caller which of them was hit.
    if (atEnd)
        *atEnd = true;
    return clusters_[static_cast<size_t>(col.endCluster)].byteStart;
}

uint32_t LineLayout::cellStartAt(int k, double along) const
{
    // Unlike hitTest(), the whole advance counts, so a place in the lower half of a cell still
    // gives that cell's start.
    const Column& col = columns_[static_cast<size_t>(k)];
    for (int i = col.firstCluster; i < col.endCluster; ++i) {
        const Cluster& c = clusters_[static_cast<size_t>(i)];
        if (along < c.along + c.advance)
            return c.byteStart;
    }
    return clusters_[static_cast<size_t>(col.endCluster)].byteStart;
}

uint32_t LineLayout::nextBoundary(uint32_t offset) const
{
    // From inside a cell this goes to the start of the next one; at the end it stays at the end.
    const int i = cellAt(offset);
    return i >= cellCount() ? byteLength() : clusters_[static_cast<size_t>(i) + 1].byteStart;
}

uint32_t LineLayout::prevBoundary(uint32_t offset) const
{
    int i = cellAt(offset);
    // From inside a cell the boundary before is that cell's own start; only from a start does it
    // step to the cell before, and at cell 0 it stays.
    if (i > 0 && clusters_[static_cast<size_t>(i)].byteStart == offset)
        --i;
    return clusters_[static_cast<size_t>(i)].byteStart;
}

void LineLayout::keepCells(int cells)
{
    if (cells >= cellCount() || cells < 0)
        return;
    // A column that would start at the first dropped cell goes too. The first column stays even
    // when no cells are left, so that there is a column to query.
    while (columns_.size() > 1 && columns_.back().firstCluster >= cells)
        columns_.pop_back();
    Column& last = columns_.back();
    if (last.endCluster > cells) {
        last.endCluster = cells;
        // Summed again rather than read from the cell's float position: a piece that follows
        // starts exactly there, and tab stops after it must fall where the whole line has them.
        last.length = 0;
        for (int i = last.firstCluster; i < cells; ++i)
            last.length += clusters_[static_cast<size_t>(i)].advance;
    }
    // The first dropped cell stays as the closing entry: its byteStart is the new byteLength(),
    // and its firstGlyph tells where the glyphs are cut off.
    clusters_.resize(static_cast<size_t>(cells) + 1);
    Cluster& end = clusters_.back();
    end.along = static_cast<float>(last.length);
    end.advance = 0;
    end.flags = 0;
    glyphs_.resize(end.firstGlyph);
    while (!marks_.empty() && marks_.back().cell >= cells)
        marks_.pop_back();
}

std::pair<double, double> LineLayout::span(int k, uint32_t from, uint32_t to) const
{
    const uint32_t start = columnStart(k);
    const uint32_t end = columnEnd(k);
    // Both ranges are half open, so touching at an end is no overlap. For a column of bytes 30 to
    // 60, the range 20 to 40 is measured from 30 to 40.
    if (to <= start || from >= end || from >= to)
        return {0, 0};
    return {alongOf(std::max(from, start), k), alongOf(std::min(to, end), k)};
}

void LineLayout::paintColumn(QPainter& painter, int k, QPointF topCentre, const QColor& colour, double alongFrom,
                             double alongTo) const
{
    const Column& col = columns_[static_cast<size_t>(k)];
    const auto cells = clusters_.begin();
    // Both searches rely on `along` growing down the column. The cells found at either edge may
    // reach only partly into the range.
    auto firstCell = std::partition_point(cells + col.firstCluster, cells + col.endCluster,
                                          [&](const Cluster& c) { return c.along + c.advance < alongFrom; });
    // A glyph that stands for several cells is drawn with the first of them.
    while (firstCell > cells + col.firstCluster && firstCell < cells + col.endCluster
           && firstCell->firstGlyph == (firstCell + 1)->firstGlyph)
        --firstCell;
    const auto endCell = std::partition_point(firstCell, cells + col.endCluster,
                                              [&](const Cluster& c) { return c.along <= alongTo; });
    const int cellFrom = static_cast<int>(firstCell - cells);
    const int cellTo = static_cast<int>(endCell - cells);
    // The pen set here and the font set by paintMarks() must not stay with the caller's painter.
    painter.save();
    painter.setPen(colour);
    paintGlyphs(painter, cellFrom, cellTo, topCentre);
    paintMarks(painter, cellFrom, cellTo, topCentre, colour);
    painter.restore();

    const EditorFont& font = fonts_->font();
    const double thickness = std::max(1.0, em_ / 16);
    // The underline and strike-out run over the whole column, not just the range asked for. At an
    // em of 32 they are 2 thick, and never thinner than 1.
    if (font.underline)
        paintSideLine(painter, k, topCentre, columnStart(k), columnEnd(k), thickness, colour);
    if (font.strikeOut && col.length > 0)
        painter.fillRect(QRectF(topCentre.x() - thickness / 2, topCentre.y(), thickness, col.length), colour);
}

// The glyphs of cells [cellFrom, cellTo) in runs of one face and orientation.
void LineLayout::paintGlyphs(QPainter& painter, int cellFrom, int cellTo, QPointF topCentre) const
{
    const double cx = topCentre.x();
    const double top = topCentre.y();
    const double bold = std::max(0.5, em_ / 24);
    QList<quint32> ids;
    QList<QPointF> positions;
    int runFace = -1;
    int runMode = -1;
    const bool colourGlyphs = drawsColourGlyphs(painter);
    // Draws the glyphs collected so far, if any, and empties the lists. A glyph run has a single
    // raw font, so a change of face ends it, and a change of orientation needs another painter
    // transform.
    auto flush = [&] {
        if (ids.isEmpty())
            return;
        const FontSet::Face& face = fonts_->face(runFace);
        QGlyphRun run;
        run.setRawFont(face.raw);
        run.setGlyphIndexes(ids);
        run.setPositions(positions);
        const auto draw = [&](QPointF boldShift) {
            if (face.face->isColour() && !colourGlyphs) {
                drawAsImage(painter, run);
                return;
            }
            painter.drawGlyphRun(QPointF(0, 0), run);
            if (face.syntheticBold)
                painter.drawGlyphRun(boldShift, run);
        };
        // In the turned frame x runs down the column from its top and y runs to the left. A shift
        // of -bold in y therefore thickens the glyphs to the right, as the upright case does.
        if (runMode == Rotated) {
            painter.save();
            painter.translate(cx, top);
            painter.rotate(90);
            draw(QPointF(0, -bold));
            painter.restore();
        } else {
            draw(QPointF(bold, 0));
        }
        ids.clear();
        positions.clear();
    };
    int cell = cellFrom;
    const uint32_t g1 = clusters_[static_cast<size_t>(cellTo)].firstGlyph;
    for (uint32_t g = clusters_[static_cast<size_t>(cellFrom)].firstGlyph; g < g1; ++g) {
        // Steps past cells without glyphs of their own: with first glyphs 0, 2, 2, 3, glyph 2
        // belongs to the third cell.
        while (clusters_[static_cast<size_t>(cell) + 1].firstGlyph <= g)
            ++cell;
        const Glyph& glyph = glyphs_[g];
        if (glyph.face != runFace || glyph.mode != runMode) {
            flush();
            runFace = glyph.face;
            runMode = glyph.mode;
        }
        const double along = clusters_[static_cast<size_t>(cell)].along;
        ids.push_back(glyph.id);
        // Rotated positions are relative to the frame that the flush sets up; upright ones are
        // already in the painter's coordinates.
        if (glyph.mode == Rotated)
            positions.push_back(QPointF(along + glyph.x, glyph.y));
        else
            positions.push_back(QPointF(cx + glyph.x, top + along + glyph.y));
    }
    flush();
}

// The marks of cells [cellFrom, cellTo): each label turned like Latin text inside a thin frame.
void LineLayout::paintMarks(QPainter& painter, int cellFrom, int cellTo, QPointF topCentre, const QColor& colour) const
{
    // The marks are in cell order, so a search finds the first one in range.
    const auto first = std::lower_bound(marks_.begin(), marks_.end(), cellFrom,
                                        [](const Mark& m, int cell) { return m.cell < cell; });
    if (first == marks_.end() || first->cell >= cellTo)
        return;
    QFont font(fonts_->primary().face->family());
    font.setPixelSize(std::max(1, static_cast<int>(em_ * 0.55)));
    painter.setFont(font);
    for (auto m = first; m != marks_.end() && m->cell < cellTo; ++m) {
        const Cluster& c = clusters_[static_cast<size_t>(m->cell)];
        // After the turn x is the distance down, so the column's top is added to x and y is
        // centred on the centre line. At an em of 20 a cell 21 long gets a frame 19 long and 16
        // wide.
        const QRectF frame(topCentre.y() + c.along + em_ * 0.05, -em_ * 0.4, c.advance - em_ * 0.1, em_ * 0.8);
        painter.save();
        painter.translate(topCentre.x(), 0);
        painter.rotate(90);
        painter.setPen(QPen(colour, std::max(0.5, em_ / 20)));
        painter.drawRect(frame);
        painter.drawText(frame, Qt::AlignCenter, m->label);
        painter.restore();
    }
}

void LineLayout::paintSideLine(QPainter& painter, int k, QPointF topCentre, uint32_t from, uint32_t to,
                               double width, const QColor& colour) const
{
    const auto [a0, a1] = span(k, from, to);
    if (a1 <= a0)
        return;
    // Half an em is the edge of the cells, then comes a small gap: at an em of 24 the line starts
    // 12 + 2 = 14 right of the centre.
    const double x = topCentre.x() + em_ / 2 + std::max(1.0, em_ / 12);
    painter.fillRect(QRectF(x, topCentre.y() + a0, width, a1 - a0), colour);
}

} // namespace pomira
