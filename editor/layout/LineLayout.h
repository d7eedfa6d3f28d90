// One laid-out line (or piece of a long line): its cells, glyphs and columns, hit-testing, painting.
#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class QPainter;

namespace pomira {

class FontSet;

// Which side of a wrap a boundary stands on: at the start of the next column (downstream) or at
// the end of the column before it (upstream). Elsewhere both are the same place.
enum class Affinity { Downstream, Upstream };

// Byte offsets are relative to the first byte given to the layout. "Along" is the distance
// down the column from its top, in device pixels.
class LineLayout {
public:
    int columnCount() const { return static_cast<int>(columns_.size()); }
    uint32_t byteLength() const { return clusters_.back().byteStart; }
    uint32_t columnStart(int k) const { return clusters_[static_cast<size_t>(columns_[static_cast<size_t>(k)].firstCluster)].byteStart; }
    uint32_t columnEnd(int k) const { return clusters_[static_cast<size_t>(columns_[static_cast<size_t>(k)].endCluster)].byteStart; }
    // The length down the column, including punctuation that hangs below the bottom.
    double columnLength(int k) const { return columns_[static_cast<size_t>(k)].length; }
    double longestColumn() const;
    double em() const { return em_; }

    // Cells: one per grapheme cluster (a tab is one cell as long as its stop needs).
    int cellCount() const { return static_cast<int>(clusters_.size()) - 1; }
    uint32_t cellStart(int i) const { return clusters_[static_cast<size_t>(i)].byteStart; }
    double cellAlong(int i) const { return clusters_[static_cast<size_t>(i)].along; }
    double cellAdvance(int i) const { return clusters_[static_cast<size_t>(i)].advance; }
    int cellColumn(int i) const;
    // The cell that starts at or holds `offset`; cellCount() at the end.
    int cellAt(uint32_t offset) const;

    // The column that shows the boundary `offset`. At a wrap point the boundary ends column k
    // and starts k + 1: Upstream picks the end of k.
    int columnOf(uint32_t offset, Affinity affinity = Affinity::Downstream) const;
    // The distance down column k of the boundary `offset` (which column k shows).
    double alongOf(uint32_t offset, int k) const;
    // The boundary nearest to `along` in column k; *atEnd tells it is the column's end.
    uint32_t hitTest(int k, double along, bool* atEnd = nullptr) const;
    // The start of the cell of column k that spans `along` (the column's end past its last cell).
    uint32_t cellStartAt(int k, double along) const;
    uint32_t nextBoundary(uint32_t offset) const;
    uint32_t prevBoundary(uint32_t offset) const;
    // Along column k, the span [from, to) covers (for selections and marks); empty when none.
    std::pair<double, double> span(int k, uint32_t from, uint32_t to) const;

    // Drops the cells from `cells` on, and the columns they start: the layout then ends there, as a
    // piece of a longer layout (its last column keeps the length of the cells left in it).
    void keepCells(int cells);

    // Paints column k with its centre line at topCentre.x() and its top at topCentre.y(),
    // with the font's underline (right of the cells) and strike-out.
    // Only the cells that reach into [alongFrom, alongTo) are drawn (a long column's visible part).
    void paintColumn(QPainter& painter, int k, QPointF topCentre, const QColor& colour, double alongFrom = -1e300,
                     double alongTo = 1e300) const;
    // A line right of the cells of [from, to) in column k (underlines, input method marks).
    void paintSideLine(QPainter& painter, int k, QPointF topCentre, uint32_t from, uint32_t to, double width,
                       const QColor& colour) const;

    // The laid-out data, as the phases of VerticalLayout fill it.
    enum GlyphMode : uint8_t { Upright, Rotated };
    struct Cluster {
        uint32_t byteStart;
        uint32_t firstGlyph;
        float along;
        float advance;
        uint8_t flags;
    };
    struct Glyph {
        uint32_t id;
        uint16_t face;
        uint8_t mode;
        float x; // upright: right of the centre line; rotated: down the column from the cell top
        float y; // upright: baseline below the cell top; rotated: baseline in the turned frame
    };
    struct Column {
        int firstCluster;
        int endCluster;
        double length;
    };
    struct Mark {
        int cell;
        QString label;
    };

private:
    friend class VerticalLayout;

    void paintGlyphs(QPainter& painter, int cellFrom, int cellTo, QPointF topCentre) const;
    void paintMarks(QPainter& painter, int cellFrom, int cellTo, QPointF topCentre, const QColor& colour) const;

    std::shared_ptr<FontSet> fonts_;
    double em_ = 16;
    std::vector<Cluster> clusters_; // plus one closing entry at the end of the bytes
    std::vector<Glyph> glyphs_;
    std::vector<Column> columns_;
    std::vector<Mark> marks_; // control characters and invalid bytes, by cell
};

} // namespace pomira
