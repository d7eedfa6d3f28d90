// Paints the view: the columns from the first shown leftwards, the selection, the input method's text and the caret.
#pragma once

#include "editor/view/ColumnGeometry.h"
#include "editor/layout/ColumnRenderer.h"
#include "editor/view/EditorInputMethod.h"

#include <QRect>

#include <vector>

class QPainter;

namespace pomira {

class ViewPainter {
public:
    // The band of viewport columns that one line was painted in.
    struct PaintedLine {
        TextPos line;
        QRect band;
        ColumnRef first;       // the line's first column in view
        int columns = 1;       // how many of its columns are in view
        bool complete = false; // its last column is in view too
    };
    // What the widget tells one paint.
    struct Frame {
        QRect exposed;  // what needs painting
        QRect viewport; // the whole viewport
        ColumnRenderer::Colours colours;
        QColor caret; // the caret bar's colour
        bool wrap = true;
        bool showCaret = false;
        Affinity caretAffinity = Affinity::Downstream;
    };
    // What a paint tells the widget back, so that later edits repaint only what they change.
    struct Painted {
        std::vector<PaintedLine>& lines; // every line in view, right to left
        QRect& caretRect;                // round the caret (the whole viewport while composing)
    };

    // The caret bar: as wide as the em, this thick, across the top of its cell.
    static constexpr double kCaretThickness = 2;

    ViewPainter(const TextDocument& document, LineLayoutCache& cache, const ColumnGeometry& geometry,
                const EditorInputMethod& inputMethod)
        : document_(document), cache_(cache), geometry_(geometry), inputMethod_(inputMethod)
    {
    }

    // Paints from geometry.top (a column that exists) as far left as the viewport reaches.
    void paint(QPainter& painter, const Frame& frame, const Painted& out) const;

private:
    struct Pass;

    // Slot `slot` showing view column `column`.
    void paintSlot(Pass& pass, int slot, const ColumnRef& column) const;
    // With wrapping off: the pieces of the line's column that the exposed area reaches.
    void paintUnwrapped(Pass& pass, double centre, const ColumnRef& column) const;
    // One piece's part `segment` of a column, `segmentTop` down the viewport.
    void paintSegment(Pass& pass, double centre, const ColumnRef& segment, const LineLayout& layout, double segmentTop,
                      bool inPreedit) const;
    // Steps `column` to the next view column; false after the last.
    bool nextColumn(const Pass& pass, ColumnRef& column) const;
    void paintCaret(QPainter& painter, const Pass& pass) const;
    // Round the caret bar: what a caret move repaints.
    QRect caretArea(const Pass& pass) const;

    const TextDocument& document_;
    LineLayoutCache& cache_;
    const ColumnGeometry& geometry_;
    const EditorInputMethod& inputMethod_;
};

} // namespace pomira
