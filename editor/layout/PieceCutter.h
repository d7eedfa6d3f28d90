// Where the pieces of a long line end, and where a piece may start that nothing before it has been laid out for.
#pragma once

#include "editor/layout/LineLayout.h"
#include "editor/layout/VerticalLayout.h"
#include "editor/text/TextDocument.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace pomira {

class CodePage;
class FontSet;
class Shaper;

class PieceCutter {
public:
    // One piece of a line of `lineLength` bytes (read through `bytes`), starting at `start`: a column
    // start of the whole line's layout, or with wrapping off where the piece before it ended,
    // `options.startAlong` down the column. `*end` is where the next piece starts, `*reach` the end
    // of the bytes the piece's layout depends on.
    static std::shared_ptr<LineLayout> layoutPiece(const std::function<std::string(TextPos, TextPos)>& bytes,
                                                   TextPos lineLength, TextPos start, const CodePage& codePage,
                                                   const std::shared_ptr<FontSet>& fonts, const LayoutOptions& options,
                                                   size_t pieceBytes, Shaper& shaper, TextPos* end, TextPos* reach);
    // The latest character start inside `text` (itself starting a character) from which the rest
    // lays out as it would after what stands before it, but for where its columns start: with
    // wrapping, a place where a column may start and the line-break rules look no further back
    // than the character before; without, one where neither side is shaped with the other. The
    // latest character start but the last when there is none such; 0 when there is none.
    static size_t freeStart(std::string_view text, const CodePage& codePage, bool wrap);
};

} // namespace pomira
