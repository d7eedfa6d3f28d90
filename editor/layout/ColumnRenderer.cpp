// Column painting: the selection's box, the text in both colours clipped to it, and the input method's side lines.
#include "editor/layout/ColumnRenderer.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace pomira {

// Turns stored colours into ones Qt can paint with and draws a column in layers: the selection's
// box, the text, then the text again in the selected colour inside the box. selectionSpan()
// supplies the distances that paintColumn() takes as `selected`, measured down the column from its
// top. Glyphs and side lines are drawn by LineLayout, through the painter given to the
// constructor.
QColor ColumnRenderer::colourOf(ColorRef colour, const QPalette* palette)
{
    const auto c = static_cast<std::uint32_t>(colour);
    if ((c & 0xFF000000u) == 0x80000000u) {
        if (!palette)
            return Qt::black;
        switch (c & 0xFFFFFFu) {
        case 5: return palette->color(QPalette::Base);
        case 13: return palette->color(QPalette::Highlight);
        case 14: return palette->color(QPalette::HighlightedText);
        case 15: return palette->color(QPalette::Button);
        case 18: return palette->color(QPalette::ButtonText);
        default: return palette->color(QPalette::Text);
        }
    }
    // Red is in the lowest byte: 0x0000FF is pure red.
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

namespace {

// Relative luminance as the contrast ratio counts it.
double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

// Runs from 1 for equal luminance to 1.05 / 0.05 = 21 for black on white, in either order of
// arguments.
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

QColor ColumnRenderer::contrasting(const QColor& wanted, const QColor& background)
{
    if (contrast(wanted, background) >= 3)
        return wanted;
    // The two ratios multiply to 21, so the larger is at least about 4.5 and the replacement
    // passes the limit of 3.
    return contrast(Qt::black, background) >= contrast(Qt::white, background) ? QColor(Qt::black) : QColor(Qt::white);
}

std::pair<double, double> ColumnRenderer::selectionSpan(const LineLayout& layout, int k, uint32_t from, uint32_t to,
                                                        bool lineBreakSelected)
{
    auto [a0, a1] = layout.span(k, from, to);
    if (lineBreakSelected) {
        // With no text selected in this column the half cell starts at its end, so an empty line
        // with em 20 shows a box from 0 to 10.
        if (a1 <= a0)
            a0 = a1 = layout.columnLength(k);
        a1 += layout.em() / 2;
    }
    return {a0, a1};
}

void ColumnRenderer::paintColumn(const LineLayout& layout, int k, QPointF topCentre, std::pair<double, double> selected,
                                 double shownFrom, double shownTo)
{
    const double em = layout.em();
    const auto [a0, a1] = selected;
    const QRectF selection = a1 > a0 ? QRectF(topCentre.x() - em / 2 - 1, topCentre.y() + a0, em + 2, a1 - a0) : QRectF();
    if (!selection.isEmpty())
        painter_.fillRect(selection, colours_.highlight);
    layout.paintColumn(painter_, k, topCentre, colours_.text, shownFrom, shownTo);
    // Clipping splits a glyph that straddles the selection's edge between both colours; restore()
    // then gives the painter back its earlier clip.
    if (!selection.isEmpty()) {
        painter_.save();
        painter_.setClipRect(selection);
        layout.paintColumn(painter_, k, topCentre, colours_.highlightedText, shownFrom, shownTo);
        painter_.restore();
    }
}

void ColumnRenderer::paintPreeditMarks(const LineLayout& layout, int k, QPointF topCentre, uint32_t at, uint32_t length,
                                       const std::vector<std::pair<uint32_t, uint32_t>>& highlighted)
{
    const double thin = std::max(1.0, layout.em() / 16);
    layout.paintSideLine(painter_, k, topCentre, at, at + length, thin, colours_.text);
    for (const auto& [from, to] : highlighted)
        layout.paintSideLine(painter_, k, topCentre, at + from, at + to, thin * 2.5, colours_.text);
}

} // namespace pomira
