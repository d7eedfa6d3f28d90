// Laid-out lines of the document, kept per line and piece until an edit touches them.
#pragma once

#include "editor/layout/LineLayout.h"
#include "editor/layout/Shaper.h"
#include "editor/layout/VerticalLayout.h"
#include "editor/text/TextDocument.h"

#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pomira {

class CodePage;
class FontSet;

// One column of the view: a column of a piece of a line. With wrapping off a line is one column
// whose pieces follow each other down it; the view then names it by its first piece.
struct ColumnRef {
    TextPos line = 0;
    int piece = 0;
    int column = 0;
    auto operator<=>(const ColumnRef&) const = default;
};

// Long lines are laid out in pieces of about pieceBytes() bytes, cut so that a line shows exactly
// the columns it would have laid out whole: with wrapping on a piece ends at the start of a column
// of the whole line's layout, and the next piece starts that column; with wrapping off the pieces
// are parts of the one column, each going on where the one before it ended. Pieces are cut from
// the start of a line on as far as they are asked for.
class LineLayoutCache {
public:
    explicit LineLayoutCache(const TextDocument& document) : document_(document) {}

    void setFonts(std::shared_ptr<FontSet> fonts);
    const std::shared_ptr<FontSet>& fonts() const { return fonts_; }
    // 0: no wrapping.
    void setColumnHeight(double height);
    double columnHeight() const { return options_.columnHeight; }
    bool wraps() const { return options_.columnHeight > 0; }
    // The bytes a piece holds about (tests use small pieces).
    void setPieceBytes(size_t bytes);
    size_t pieceBytes() const { return pieceBytes_; }
    void clear()
    {
        lines_.clear();
        laidOut_ = 0;
    }
    bool empty() const { return lines_.empty(); }
    // Drops what the change touched; nothing to do when nothing is cached.
    void textChanged(const TextChange& change);

    TextPos lineCount() const { return document_.lineCount(); }
    // All pieces of the line: lays the whole line out.
    int pieceCount(TextPos line);
    // Whether the line has a piece `piece` (lays out the pieces up to it).
    bool hasPiece(TextPos line, int piece);
    bool lastPiece(TextPos line, int piece) { return !hasPiece(line, piece + 1); }
    // Whether `column` is the last column of its line, the one its line break follows;
    // `layout` is the layout of its piece.
    bool endsLine(const ColumnRef& column, const LineLayout& layout)
    {
        return column.column + 1 == layout.columnCount() && lastPiece(column.line, column.piece);
    }
    // Byte offsets from the line's start.
    TextPos pieceStart(TextPos line, int piece);
    TextPos pieceEnd(TextPos line, int piece);
    // With wrapping off: how far down the line's column the piece starts.
    double pieceAlong(TextPos line, int piece);
    int pieceOf(TextPos line, TextPos offset);
    std::shared_ptr<LineLayout> layout(TextPos line, int piece);
    // The piece laid out with `insert` placed at `offset` of the piece (input method text).
    std::shared_ptr<LineLayout> layoutWithInsert(TextPos line, int piece, TextPos offset, std::string_view insert);
    // The bytes of a piece.
    std::string pieceText(TextPos line, int piece);

    // Steps to the next (later, to the left) and previous column; false at either end.
    bool next(ColumnRef& ref);
    bool previous(ColumnRef& ref);
    ColumnRef last(TextPos line);
    // The column that shows the document position (with wrapping off: the piece that holds it);
    // Upstream picks the end of a column at a wrap.
    ColumnRef columnOf(TextPos pos, Affinity affinity);
    // The view's name for the column of `ref`: itself with wrapping on, the line's first piece off.
    ColumnRef head(const ColumnRef& ref) const { return wraps() ? ref : ColumnRef{ref.line, 0, 0}; }
    // The piece of the view column `column` that shows `along`, and how far down it starts.
    ColumnRef segmentAt(const ColumnRef& column, double along, double* base);
    // The document position of a boundary inside the column's piece.
    TextPos position(const ColumnRef& ref, uint32_t offset) { return document_.lineStart(ref.line) + pieceStart(ref.line, ref.piece) + offset; }

    // One piece of a line of `lineLength` bytes (read through `bytes`), starting at `start`: a column
    // start of the whole line's layout, or with wrapping off where the piece before it ended,
    // `options.startAlong` down the column. `*end` is where the next piece starts, `*reach` the end
    // of the bytes the piece's layout depends on.
    static std::shared_ptr<LineLayout> layoutPiece(const std::function<std::string(TextPos, TextPos)>& bytes,
                                                   TextPos lineLength, TextPos start, const CodePage& codePage,
                                                   const std::shared_ptr<FontSet>& fonts, const LayoutOptions& options,
                                                   size_t pieceBytes, Shaper& shaper, TextPos* end, TextPos* reach);

    // Lines and laid-out pieces kept before the cache starts over.
    static constexpr size_t kMaxLines = 4096;
    static constexpr size_t kMaxLayouts = 1024;

private:
    struct Piece {
        TextPos start;
        TextPos end;
        TextPos reach;  // an edit before here changes the piece
        double along;   // wrapping off: where the piece starts down the column
        double length;  // wrapping off: how far down the column it reaches from there
        bool tabs;      // its cells depend on `along`
        std::shared_ptr<LineLayout> layout;
    };
    struct Entry {
        std::vector<Piece> pieces; // cut from the line's start on
        std::vector<Piece> stale;  // pieces after an edit, taken back when a new cut meets one
        bool complete = false;     // pieces reach the line's end
    };
    Entry& entry(TextPos line);
    // Cuts the next piece; false when the line is complete.
    bool extend(TextPos line, Entry& e);
    std::shared_ptr<LineLayout> layPiece(TextPos line, TextPos start, double along, TextPos* end, TextPos* reach);
    const Piece& piece(TextPos line, int piece);

    const TextDocument& document_;
    std::shared_ptr<FontSet> fonts_;
    Shaper shaper_;
    LayoutOptions options_;
    size_t pieceBytes_ = VerticalLayout::kPieceBytes;
    std::unordered_map<TextPos, Entry> lines_;
    size_t laidOut_ = 0;
};

} // namespace pomira
