// Paints laid-out columns (text, selection, input method marks) for the screen and for printed pages alike.
#pragma once

#include "editor/layout/EditorFont.h"
#include "editor/layout/LineLayout.h"

#include <QColor>
#include <QPointF>

#include <cstdint>
#include <utility>
#include <vector>

class QPainter;
class QPalette;

namespace pomira {

class ColumnRenderer {
public:
    struct Colours {
        QColor text;
        QColor highlight;       // the selection's background
        QColor highlightedText; // selected text
    };

    // The colour of a stored font colour: an RGB value as it is; a system colour (top byte
    // 0x80) as the palette's role for it, or black on paper (no palette).
    static QColor colourOf(ColorRef colour, const QPalette* palette);
    // `wanted` when it stands out against `background` (a contrast ratio of 3 or more), otherwise
    // black or white, whichever stands out more.
    static QColor contrasting(const QColor& wanted, const QColor& background);
    // The distances down column k that the selection [from, to) covers (offsets in the layout);
    // a selected line break adds half a cell after the column's last cell.
    static std::pair<double, double> selectionSpan(const LineLayout& layout, int k, uint32_t from, uint32_t to,
                                                   bool lineBreakSelected);

    ColumnRenderer(QPainter& painter, const Colours& colours) : painter_(painter), colours_(colours) {}

    // Column k with its centre line at topCentre.x() and its top at topCentre.y(), the span
    // `selected` (distances down it) highlighted; only cells that reach into [shownFrom, shownTo).
    void paintColumn(const LineLayout& layout, int k, QPointF topCentre, std::pair<double, double> selected = {0, 0},
                     double shownFrom = -1e300, double shownTo = 1e300);
    // The input method's marks beside the preedit [at, at + length) in column k: a thin line
    // beside all of it and a thick one beside each highlighted part (offsets from `at`).
    void paintPreeditMarks(const LineLayout& layout, int k, QPointF topCentre, uint32_t at, uint32_t length,
                           const std::vector<std::pair<uint32_t, uint32_t>>& highlighted);

private:
    QPainter& painter_;
    Colours colours_;
};

} // namespace pomira
