// Lays a line of document bytes out in vertical columns, phase after phase: cells, orientation, shaping, wrapping.
#pragma once

#include "editor/layout/LineLayout.h"

#include <QString>

#include <memory>
#include <string_view>

namespace pomira {

class CodePage;
class FontSet;
class Shaper;

// How to use it, on screen and on printer pages alike:
//
//   auto fonts = std::make_shared<FontSet>(editorFont, FontSet::pixelSizeFor(editorFont, dpi));
//   Shaper shaper;                                // one per owner (or thread), kept from call to call
//   LayoutOptions options;
//   options.columnHeight = pageHeight;            // 0: no wrapping, one column per line
//   for (each line of the document) {
//       std::string_view bytes = ...;             // the line without its CR LF
//       auto layout = VerticalLayout::layout(bytes, codePage, fonts, options, shaper);
//       for (int k = 0; k < layout->columnCount(); ++k) {
//           // one column; columns stand right to left, VerticalLayout::columnPitch(em) apart
//           layout->paintColumn(painter, k, QPointF(centreX, top), colour);
//           centreX -= VerticalLayout::columnPitch(fonts->pixelSize());
//       }
//   }
//
// Long lines are laid out in pieces whose columns are those of the whole line:
// LineLayoutCache::layoutPiece cuts them.
//
// columnStart(k)/columnEnd(k) give the byte range of each column, columnLength(k) its length
// (hanging 、。 may reach a little below columnHeight). Every position is in device pixels of the
// painter's device, so pass the printer's resolution to pixelSizeFor when printing.
struct LayoutOptions {
    double columnHeight = 0; // device pixels; 0 or less: no wrapping
    int tabCells = 4;        // tab stops every this many em down the column
    // Where the bytes start down their column (a piece of a long line that continues the column
    // of the piece before it): tab stops count from the column's top. The layout's own positions
    // still start at 0.
    double startAlong = 0;
};

class VerticalLayout {
public:
    // Tab stops stand every 4 em (8 half-width cells) from the top of each column.
    static constexpr int kTabCells = 4;
    // Lines longer than about this many bytes are laid out in pieces (see LineLayoutCache).
    static constexpr size_t kPieceBytes = 4 * 1024;

    static std::shared_ptr<LineLayout> layout(std::string_view bytes, const CodePage& codePage,
                                              const std::shared_ptr<FontSet>& fonts, const LayoutOptions& options,
                                              Shaper& shaper);
    // The end of the piece of `line` that starts at `start` (a character start).
    static size_t pieceEnd(std::string_view line, const CodePage& codePage, size_t start);
    // Whether `count` cells of `a` from `aFrom` on and of `b` from `bFrom` on are laid out alike:
    // the same bytes, glyphs, places from the first cell's and line-break opportunities (but
    // before the first, which may depend on what stands before it).
    static bool sameCells(const LineLayout& a, int aFrom, const LineLayout& b, int bFrom, int count);
    // The distance between the centre lines of neighbouring columns.
    static double columnPitch(double em);
    // The label of the mark that stands for a control character ("NUL", "ESC", "DEL"...) or
    // an invalid byte (its value in hex); empty for characters that show as themselves.
    static QString markLabel(char32_t c, std::string_view bytes);
};

} // namespace pomira
