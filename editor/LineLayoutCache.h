// Laid-out lines of the document, kept per line and piece until an edit touches them.
#pragma once

#include "editor/LineLayout.h"
#include "editor/TextDocument.h"
#include "editor/VerticalLayout.h"

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pomira {

class FontSet;

// One column of the view: a column of a piece of a line.
struct ColumnRef {
    TextPos line = 0;
    int piece = 0;
    int column = 0;
    auto operator<=>(const ColumnRef&) const = default;
};

class LineLayoutCache {
public:
    explicit LineLayoutCache(const TextDocument& document) : document_(document) {}

    void setFonts(std::shared_ptr<FontSet> fonts);
    const std::shared_ptr<FontSet>& fonts() const { return fonts_; }
    // 0: no wrapping.
    void setColumnHeight(double height);
    double columnHeight() const { return options_.columnHeight; }
    void clear()
    {
        lines_.clear();
        laidOut_ = 0;
    }
    bool empty() const { return lines_.empty(); }
    // Drops what the change touched; nothing to do when nothing is cached.
    void textChanged(const TextChange& change);

    TextPos lineCount() const { return document_.lineCount(); }
    int pieceCount(TextPos line);
    // Byte offsets from the line's start.
    TextPos pieceStart(TextPos line, int piece);
    TextPos pieceEnd(TextPos line, int piece);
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
    // The column that shows the document position; `upstream` picks the end of a column at a wrap.
    ColumnRef columnOf(TextPos pos, bool upstream);
    // The document position of a boundary inside the column's piece.
    TextPos position(const ColumnRef& ref, uint32_t offset) { return document_.lineStart(ref.line) + pieceStart(ref.line, ref.piece) + offset; }

    // Lines and laid-out pieces kept before the cache starts over.
    static constexpr size_t kMaxLines = 4096;
    static constexpr size_t kMaxLayouts = 1024;

private:
    struct Piece {
        TextPos start;
        TextPos end;
        std::shared_ptr<LineLayout> layout;
    };
    struct Entry {
        std::vector<Piece> pieces;
        bool cut = false; // all pieces known
    };
    Entry& entry(TextPos line);
    void cut(TextPos line, Entry& e);

    const TextDocument& document_;
    std::shared_ptr<FontSet> fonts_;
    LayoutOptions options_;
    std::unordered_map<TextPos, Entry> lines_;
    size_t laidOut_ = 0;
};

} // namespace pomira
