// Laid-out lines of the document, kept per line and piece until an edit touches them.
#pragma once

#include "editor/layout/LineLayout.h"
#include "editor/layout/LinePieces.h"
#include "editor/layout/PieceCutter.h"
#include "editor/layout/Shaper.h"
#include "editor/layout/VerticalLayout.h"
#include "editor/text/TextDocument.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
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
//
// A place asked for far past the pieces cut so far gets pieces of its own, an island: cut from a
// nearby place where a column may start (without wrapping, at a distance down the column estimated
// from the pieces before), so that its columns are the text laid out rightly but for where the
// columns start (and how far down the column they stand). Island pieces are numbered from
// kIslandPieces on. refine() cuts the pieces from the line's start on towards the island while
// the view is idle; where they meet, the island's pieces are taken in as they are when a column of
// the whole line starts where one of them does, else replaced by the whole line's, and the column
// tracked by track() (the view's first) moves to the one that now shows its first character.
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
    TextPos lineLength(TextPos line) const { return document_.lineEnd(line) - document_.lineStart(line); }
    // All pieces of the line: lays the whole line out (and with it any island).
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
    TextPos pieceStart(TextPos line, int p) { return piece(line, p).start; }
    TextPos pieceEnd(TextPos line, int p) { return piece(line, p).end; }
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
                                                   size_t pieceBytes, Shaper& shaper, TextPos* end, TextPos* reach)
    {
        return PieceCutter::layoutPiece(bytes, lineLength, start, codePage, fonts, options, pieceBytes, shaper, end, reach);
    }

    // The view's first column (and with wrapping off how far it is scrolled down): kept showing
    // the same text when island pieces are renumbered or replaced. Null: none.
    void track(ColumnRef* column, double* along)
    {
        tracked_ = column;
        trackedAlong_ = along;
    }
    // True once after refine() moved the tracked column or changed pieces that may be in view.
    bool takeMoved() { return std::exchange(moved_, false); }
    // Whether some line has an island (refine() has work).
    bool hasIslands() const;
    // Cuts pieces from line starts towards islands for up to `milliseconds` (and at most `pieces`
    // pieces); false when no island is left.
    bool refine(int milliseconds, int pieces = std::numeric_limits<int>::max());
    // Whether the piece is cut from the line's start on (its columns' numbers are known).
    bool exact(TextPos, int piece) const { return piece < kIslandPieces; }
    // How many pieces of the line are cut from its start on so far (none when it is not cached).
    int exactPieces(TextPos line) const
    {
        const auto found = lines_.find(line);
        return found == lines_.end() ? 0 : static_cast<int>(found->second.pieces.size());
    }
    // The columns of the line before `column`, estimated in an island, where the line would have
    // about `lineColumns` (wrapping on).
    std::int64_t columnsBefore(const ColumnRef& column, std::int64_t lineColumns);
    // The column numbered `number` in its line, estimated past the pieces cut from its start.
    ColumnRef columnNumbered(TextPos line, std::int64_t number, std::int64_t lineColumns);
    // With wrapping off: how far down the line's column its end stands, estimated past the pieces cut.
    double alongExtent(TextPos line);

    // Lines and laid-out pieces kept before the cache starts over.
    static constexpr size_t kMaxLines = 4096;
    static constexpr size_t kMaxLayouts = 1024;
    // Island pieces are numbered from here on.
    static constexpr int kIslandPieces = LinePieces::kIslandPieces;
    // A place this many pieces past those cut gets an island; nearer ones are cut up to.
    static constexpr int kNearPieces = 16;

private:
    using Piece = LinePiece;
    using Entry = LinePieces;
    Entry& entry(TextPos line);
    // Cuts the next piece; false when the line is complete. `keep`: the piece keeps its layout.
    bool extend(TextPos line, Entry& e, bool keep = true);
    // Cuts the island's next piece; false when it reaches the line's end.
    bool extendIsland(TextPos line, Entry& e);
    // After the pieces from the start grew: takes in, or replaces, the island pieces they reach.
    void meetIsland(TextPos line, Entry& e);
    // Where a column may start at `target` or up to a piece before it, not before `chainEnd`.
    TextPos columnStartBefore(TextPos lineStart, TextPos chainEnd, TextPos target) const;
    // A new island whose pieces reach `offset` from a start before it.
    void makeIsland(TextPos line, Entry& e, TextPos offset);
    // The island grown back to hold `offset` (or replaced when that is far).
    void growIslandBack(TextPos line, Entry& e, TextPos offset);
    // Moves the island's pieces from `from` on `shift` down the column.
    void shiftIsland(TextPos line, Entry& e, size_t from, double shift);
    // The piece that holds `offset`, cut as near as it takes (or an island).
    int locate(TextPos line, Entry& e, TextPos offset);
    // With wrapping off: the piece that shows `along`, cut as near as it takes (or an island).
    int locateAlong(TextPos line, Entry& e, double along);
    TextPos nearBytes() const { return static_cast<TextPos>(kNearPieces * pieceBytes_); }
    double tabStop() const;
    // One more layout kept; past kMaxLayouts every piece's is forgotten (never the pieces).
    void countLayout();
    std::shared_ptr<LineLayout> layPiece(TextPos line, TextPos start, double along, TextPos* end, TextPos* reach);
    // A new piece from `start` (`along` down the column) laid out.
    Piece cut(TextPos line, TextPos start, double along);
    const Piece& piece(TextPos line, int piece);

    const TextDocument& document_;
    std::shared_ptr<FontSet> fonts_;
    Shaper shaper_;
    LayoutOptions options_;
    size_t pieceBytes_ = VerticalLayout::kPieceBytes;
    std::unordered_map<TextPos, Entry> lines_;
    size_t laidOut_ = 0;
    ColumnRef* tracked_ = nullptr;
    double* trackedAlong_ = nullptr;
    bool moved_ = false;
};

} // namespace pomira
