// Where the caret goes by character and by word in the document as the layout cache cuts it.
#pragma once

#include "editor/text/TextDocument.h"
#include "editor/text/WordBreaks.h"

#include <utility>

namespace pomira {

class LineLayoutCache;

enum class Direction { Backward, Forward };

class CaretMotion {
public:
    CaretMotion(const TextDocument& document, LineLayoutCache& cache) : document_(document), cache_(cache) {}

    // The next or previous grapheme cluster boundary; a line break counts as one character.
    TextPos nextCluster(TextPos pos) const;
    TextPos previousCluster(TextPos pos) const;
    // The next or previous word start within the line (past white space); at the line's end or
    // start, the neighbouring character boundary instead.
    TextPos wordBoundary(TextPos pos, Direction direction) const;
    // The word under `pos`, for a double-click: [first, second), or {pos, pos} when there is none.
    std::pair<TextPos, TextPos> wordAt(TextPos pos) const;

private:
    const TextDocument& document_;
    LineLayoutCache& cache_;
    mutable WordBreaks words_;
};

} // namespace pomira
