// Cutting a long line into pieces that keep the whole line's columns, and the places a piece may start from without what stands before it.
#include "editor/layout/PieceCutter.h"

#include "editor/layout/FontSet.h"
#include "platform/text/CodePage.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>

namespace pomira {

namespace {

// The end of the whole characters of `text` within its first `limit` bytes (at least one character).
size_t charsEnd(std::string_view text, const CodePage& codePage, size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    if (!codePage.isCp932()) {
        size_t end = limit;
        while (end > 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        return end;
    }
    size_t at = 0;
    while (true) {
        const size_t next = at + static_cast<size_t>(codePage.charLength(text.data() + at, text.size() - at));
        if (next > limit)
            return at > 0 ? at : next;
        at = next;
    }
}

// Upright characters and spaces are shaped on their own: a piece may end beside them without
// cutting a word that is shaped as one.
bool standsAlone(UChar32 c)
{
    const int vo = u_getIntPropertyValue(c, UCHAR_VERTICAL_ORIENTATION);
    return vo == U_VO_UPRIGHT || vo == U_VO_TRANSFORMED_UPRIGHT || u_isUWhiteSpace(c);
}

// Letters, ideographs and kana, and (before a column) closing marks: the line-break rules
// decide a break after them from them and the next character alone.
bool plainBreak(UChar32 c, bool before)
{
    switch (u_getIntPropertyValue(c, UCHAR_LINE_BREAK)) {
    case U_LB_IDEOGRAPHIC:
    case U_LB_ALPHABETIC:
    case U_LB_CONDITIONAL_JAPANESE_STARTER:
    case U_LB_H2:
    case U_LB_H3:
        return true;
    case U_LB_NONSTARTER:
    case U_LB_CLOSE_PUNCTUATION:
    case U_LB_CLOSE_PARENTHESIS:
        return before;
    default:
        return false;
    }
}

// One try at a piece: the window's bytes, laid out as if the line ended there.
struct Window {
    std::string text;
    const CodePage& codePage;
    const std::shared_ptr<FontSet>& fonts;
    const LayoutOptions& options;
    Shaper& shaper;
    std::shared_ptr<LineLayout> layout;
    std::vector<uint32_t> offsets; // of the UTF-16 units in the text
    QString unicode;

    Window(std::string bytes, const CodePage& cp, const std::shared_ptr<FontSet>& f, const LayoutOptions& o, Shaper& s)
        : text(std::move(bytes)), codePage(cp), fonts(f), options(o), shaper(s),
          layout(VerticalLayout::layout(text, codePage, fonts, options, shaper)),
          unicode(codePage.toUnicode(text, &offsets))
    {
    }

    // The characters on either side of the start of `cell`.
    bool around(int cell, UChar32* before, UChar32* after) const
    {
        const auto* units = reinterpret_cast<const UChar*>(unicode.utf16());
        const auto count = static_cast<int>(unicode.size());
        const auto u = static_cast<int>(std::lower_bound(offsets.begin(), offsets.end(), layout->cellStart(cell))
                                        - offsets.begin());
        if (u <= 0 || u >= count)
            return false;
        int i = u;
        U16_PREV(units, 0, i, *before);
        i = u;
        U16_NEXT(units, i, count, *after);
        return true;
    }

    // Whether the layout comes out the same from cell `cell` on (with wrapping, a column's first)
    // when the text is laid out from there on its own: cells, glyphs, break opportunities and
    // columns. Shaping looks at a few characters before a run, and the line-break rules can look
    // far back (marks and control characters join what stands before them).
    bool restAlike(int cell) const
    {
        const uint32_t base = layout->cellStart(cell);
        const bool wrap = options.columnHeight > 0;
        LayoutOptions rest = options;
        if (!wrap)
            rest.startAlong += layout->cellAlong(cell);
        const auto alone = VerticalLayout::layout(std::string_view(text).substr(base), codePage, fonts, rest, shaper);
        if (alone->cellCount() != layout->cellCount() - cell)
            return false;
        if (wrap) {
            const int from = layout->cellColumn(cell);
            if (alone->columnCount() != layout->columnCount() - from)
                return false;
            for (int k = from; k < layout->columnCount(); ++k) {
                const int j = k - from;
                if (base + alone->columnStart(j) != layout->columnStart(k)
                    || base + alone->columnEnd(j) != layout->columnEnd(k)
                    || std::abs(alone->columnLength(j) - layout->columnLength(k)) > 0.01)
                    return false;
            }
        }
        return VerticalLayout::sameCells(*layout, cell, *alone, 0, alone->cellCount());
    }
};

// With wrapping: the column whose start ends the piece; 0 when the window has to grow.
int wrappedCut(const Window& window, bool lastTry)
{
    const LineLayout& layout = *window.layout;
    // The last column is cut short by the window, and the one before it may have been broken by
    // what the window left out: the piece ends at the start of a column before those, where the
    // line-break rules look no further back than the character before (not after spaces,
    // combining marks, quotes, numbers...).
    for (int k = layout.columnCount() - 2; k > 0; --k) {
        UChar32 before = 0, after = 0;
        if (window.around(layout.cellAt(layout.columnStart(k)), &before, &after) && plainBreak(before, true)
            && plainBreak(after, false))
            return k;
    }
    // Without such a start the window has grown as far as it may: the latest of the last few
    // column starts from which the rest of the window comes out the same on its own as after the
    // text before it (both end where the window cuts it short). A window that holds only a few
    // columns (a cluster of hundreds of marks or a run of cells without advance makes a column far
    // longer than the window), or none such start, grows on.
    if (!lastTry || layout.columnCount() < 8)
        return 0;
    const int last = layout.columnCount() - 2;
    for (int j = last; j >= std::max(1, last - 3); --j)
        if (window.restAlike(layout.cellAt(layout.columnStart(j))))
            return j;
    return 0;
}

// Without wrapping: the cell that starts the next piece; 0 when the window has to grow.
int unwrappedCut(const Window& window, bool lastTry)
{
    const int cells = window.layout->cellCount();
    // Some cells before the window's end, where neither side is shaped with the other and the
    // rest of the window shows the same on its own (a few tries: each lays it out).
    const auto separates = [&](int cell) {
        UChar32 before = 0, after = 0;
        return window.around(cell, &before, &after) && (standsAlone(before) || standsAlone(after));
    };
    int tries = 0;
    for (int cut = cells - 8; cut > 0 && tries < 4; --cut) {
        if (!separates(cut))
            continue;
        if (window.restAlike(cut))
            return cut;
        ++tries;
    }
    // A word as long as the largest window (or longer) is cut inside, where the rest shapes the
    // same on its own. Without such a place among the last cells (a run of marks that each give
    // up half a cell to the one before, 「「「...) the window grows on.
    if (lastTry)
        for (int c = cells - 8; c > std::max(0, cells - 16); --c)
            if (window.restAlike(c))
                return c;
    return 0;
}

} // namespace

std::shared_ptr<LineLayout> PieceCutter::layoutPiece(const std::function<std::string(TextPos, TextPos)>& bytes,
                                                         TextPos lineLength, TextPos start, const CodePage& codePage,
                                                         const std::shared_ptr<FontSet>& fonts,
                                                         const LayoutOptions& options, size_t pieceBytes,
                                                         Shaper& shaper, TextPos* end, TextPos* reach)
{
    const bool wrap = options.columnHeight > 0;
    for (auto size = static_cast<TextPos>(std::max<size_t>(pieceBytes, 16));; size *= 2) {
        if (lineLength - start <= size) {
            *end = lineLength;
            *reach = lineLength + 1; // text added at the end continues the last column
            return VerticalLayout::layout(bytes(start, lineLength - start), codePage, fonts, options, shaper);
        }
        std::string text = bytes(start, size + 4);
        text.resize(charsEnd(text, codePage, static_cast<size_t>(size)));
        const Window window(std::move(text), codePage, fonts, options, shaper);
        LineLayout& layout = *window.layout;
        const bool lastTry = size >= 8 * static_cast<TextPos>(pieceBytes);
        if (wrap && layout.columnCount() >= 3) {
            if (const int k = wrappedCut(window, lastTry); k > 0) {
                const uint32_t at = layout.columnStart(k);
                layout.keepCells(layout.cellAt(at));
                *end = start + at;
                *reach = start + static_cast<TextPos>(window.text.size());
                return window.layout;
            }
        } else if (!wrap && layout.cellCount() >= 32) {
            if (const int cut = unwrappedCut(window, lastTry); cut > 0) {
                *end = start + layout.cellStart(cut);
                *reach = start + layout.cellStart(std::min(cut + 8, layout.cellCount()));
                layout.keepCells(cut);
                return window.layout;
            }
        }
    }
}

size_t PieceCutter::freeStart(std::string_view text, const CodePage& codePage, bool wrap)
{
    std::vector<uint32_t> offsets;
    const QString unicode = codePage.toUnicode(text, &offsets);
    const auto* units = reinterpret_cast<const UChar*>(unicode.utf16());
    const auto count = static_cast<int>(unicode.size());
    // From the end back: the latest place where neither side depends on the other (as a cut
    // needs), else the latest character start.
    int fallback = -1;
    for (int u = count - 1; u > 0; --u) {
        if (U16_IS_TRAIL(units[u]))
            continue;
        int i = u;
        UChar32 before = 0, after = 0;
        U16_PREV(units, 0, i, before);
        i = u;
        U16_NEXT(units, i, count, after);
        if (u_hasBinaryProperty(after, UCHAR_GRAPHEME_EXTEND) || after == 0x200D || before == 0x200D || before == '\r')
            continue;
        if (fallback < 0)
            fallback = u;
        const bool free = wrap ? plainBreak(before, true) && plainBreak(after, false) : standsAlone(before) || standsAlone(after);
        if (free)
            return offsets[static_cast<size_t>(u)];
    }
    return fallback > 0 ? offsets[static_cast<size_t>(fallback)] : 0;
}

} // namespace pomira
