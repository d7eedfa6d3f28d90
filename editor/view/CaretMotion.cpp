// Caret motion by grapheme cluster (from the layout's cells) and by word (from WordBreaks), one piece of a line at a time.
#include "editor/view/CaretMotion.h"

#include "editor/layout/LineLayoutCache.h"
#include "platform/text/CodePage.h"

#include <algorithm>
#include <vector>

namespace pomira {

// Moves a byte position through the document by cluster or word. Each method turns the position
// into a line, a piece of that line and an offset in the piece, asks the piece's layout or the
// word iterator, and adds the line and piece starts back on. Word motion falls back on the cluster
// methods at a line's edge and when the text cannot be set.
TextPos CaretMotion::nextCluster(TextPos pos) const
{
    const TextPos line = document_.lineOfPosition(pos);
    const TextPos end = document_.lineEnd(line);
    // From the end of a line, or from inside its break, the whole break is crossed in one step.
    if (pos >= end)
        return line + 1 < document_.lineCount() ? document_.lineStart(line + 1) : document_.length();
    const TextPos offset = pos - document_.lineStart(line);
    const int piece = cache_.pieceOf(line, offset);
    const TextPos start = cache_.pieceStart(line, piece);
    const auto layout = cache_.layout(line, piece);
    return document_.lineStart(line) + start + layout->nextBoundary(static_cast<uint32_t>(offset - start));
}

TextPos CaretMotion::previousCluster(TextPos pos) const
{
    const TextPos line = document_.lineOfPosition(pos);
    const TextPos lineStart = document_.lineStart(line);
    if (pos <= lineStart)
        return line > 0 ? document_.lineEnd(line - 1) : 0;
    const TextPos offset = std::min(pos, document_.lineEnd(line)) - lineStart;
    // The piece is chosen by the byte before the caret: at the seam of two pieces, the cluster to
    // step over belongs to the earlier one.
    const int piece = cache_.pieceOf(line, offset - 1);
    const TextPos start = cache_.pieceStart(line, piece);
    const auto layout = cache_.layout(line, piece);
    return lineStart + start + layout->prevBoundary(static_cast<uint32_t>(offset - start));
}

std::pair<TextPos, TextPos> CaretMotion::wordAt(TextPos pos) const
{
    const TextPos line = document_.lineOfPosition(pos);
    const TextPos lineStart = document_.lineStart(line);
    const TextPos offset = std::min(pos, document_.lineEnd(line)) - lineStart;
    const int piece = cache_.pieceOf(line, offset);
    const TextPos base = lineStart + cache_.pieceStart(line, piece);
    std::vector<uint32_t> offsets;
    // The iterator keeps a pointer to this local string, so it may be queried only until the
    // return; every use of words_ has to set its text anew.
    const QString text = document_.codePage().toUnicode(cache_.pieceText(line, piece), &offsets);
    // An empty text must leave here, since the word lookup clamps its unit to size - 1, which
    // would be -1.
    if (text.isEmpty() || !words_.setText(text))
        return {pos, pos};
    const auto [start, end] = words_.wordAt(WordBreaks::unitOf(offsets, static_cast<uint32_t>(pos - base)));
    // The word may end where the text does, so offsets needs an entry for the end too, not just
    // one for each unit.
    return {base + offsets[static_cast<size_t>(start)], base + offsets[static_cast<size_t>(end)]};
}

TextPos CaretMotion::wordBoundary(TextPos pos, Direction direction) const
{
    const bool forward = direction == Direction::Forward;
    const TextPos line = document_.lineOfPosition(pos);
    const TextPos lineStart = document_.lineStart(line);
    const TextPos lineEnd = document_.lineEnd(line);
    if (forward && pos >= lineEnd)
        return nextCluster(pos);
    if (!forward && pos <= lineStart)
        return previousCluster(pos);
    const TextPos offset = pos - lineStart;
    // Going back, the byte before the caret picks the piece, as in previousCluster. Only this
    // piece's text is searched, so the caret stops at the piece's edge at the latest.
    const int piece = cache_.pieceOf(line, forward ? offset : offset - 1);
    const TextPos base = lineStart + cache_.pieceStart(line, piece);
    std::vector<uint32_t> offsets;
    const QString text = document_.codePage().toUnicode(cache_.pieceText(line, piece), &offsets);
    if (!words_.setText(text))
        return forward ? nextCluster(pos) : previousCluster(pos);
    const int u = WordBreaks::unitOf(offsets, static_cast<uint32_t>(pos - base));
    const int b = forward ? words_.nextWordStart(u) : words_.previousWordStart(u);
    return base + offsets[static_cast<size_t>(b)];
}

} // namespace pomira
