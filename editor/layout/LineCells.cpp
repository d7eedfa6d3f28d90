// Grapheme cells, strict Japanese break opportunities and the kinsoku, hanging and joining flags of each cell.
#include "editor/layout/LineCells.h"

#include "editor/layout/Shaper.h"
#include "editor/layout/VerticalLayout.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace pomira {

namespace {

bool wide(char32_t c)
{
    const int w = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
    return w == U_EA_WIDE || w == U_EA_FULLWIDTH;
}

bool hangs(char32_t c)
{
    return c == U'、' || c == U'。' || c == U'，' || c == U'．' || c == 0xFF61 || c == 0xFF64;
}

// `lineBreak` is the character's Line_Break property.
bool noStart(char32_t c, int lineBreak)
{
    switch (lineBreak) {
    case U_LB_CLOSE_PUNCTUATION:
    case U_LB_CLOSE_PARENTHESIS:
    case U_LB_CONDITIONAL_JAPANESE_STARTER:
    case U_LB_NONSTARTER:
    case U_LB_EXCLAMATION:
        return true;
    default:
        return hangs(c);
    }
}

bool joinsItself(char32_t c) { return c == 0x2014 || c == 0x2015 || c == 0x2026 || c == 0x2025; }

} // namespace

void LineCells::find(LayoutWork& w, std::string_view bytes, Shaper& shaper)
{
    findClusters(w, shaper);
    findBreaks(w, shaper);
    w.modes.assign(static_cast<size_t>(w.count), CellMode::Rotated);
    w.faces.assign(static_cast<size_t>(w.count), 0);
    w.lineBreaks.resize(static_cast<size_t>(w.count));
    for (int c = 0; c < w.count; ++c) {
        flagCell(w, c);
        if (w.head(c) == U'\t') {
            w.cluster(c).flags |= kTab;
            w.modes[static_cast<size_t>(c)] = CellMode::Tab;
        } else {
            findMark(w, c, bytes);
        }
    }
}

// Cells: grapheme clusters, and the cell of each UTF-16 unit.
void LineCells::findClusters(LayoutWork& w, Shaper& shaper)
{
    auto& starts = w.starts;
    starts.reserve(static_cast<size_t>(w.n) + 1);
    UBreakIterator* characters = shaper.characterBreaks();
    UErrorCode error = U_ZERO_ERROR;
    if (characters && w.n > 0) {
        ubrk_setText(characters, w.units, w.n, &error);
        for (int b = ubrk_first(characters); b != UBRK_DONE && b < w.n; b = ubrk_next(characters))
            starts.push_back(b);
    } else {
        for (int i = 0; i < w.n; ++i)
            if (!(i > 0 && U16_IS_TRAIL(w.units[i])))
                starts.push_back(i);
    }
    w.count = static_cast<int>(starts.size());
    starts.push_back(w.n);
    w.unitCell.assign(static_cast<size_t>(w.n) + 1, w.count);
    for (int c = 0; c < w.count; ++c)
        for (int u = w.start(c); u < w.start(c + 1); ++u)
            w.unitCell[static_cast<size_t>(u)] = c;

    w.clusters.resize(static_cast<size_t>(w.count) + 1);
    for (int c = 0; c <= w.count; ++c)
        w.cluster(c) = {w.offsets[static_cast<size_t>(w.start(c))], 0, 0, 0, 0};
    w.heads.resize(static_cast<size_t>(w.count));
    for (int c = 0; c < w.count; ++c) {
        UChar32 cp = 0;
        int at = w.start(c);
        U16_NEXT(w.units, at, w.n, cp);
        w.heads[static_cast<size_t>(c)] = static_cast<char32_t>(cp);
    }
}

// Break opportunities: line-break opportunities with the strict Japanese rules.
void LineCells::findBreaks(LayoutWork& w, Shaper& shaper)
{
    UBreakIterator* lineBreaks = shaper.lineBreaks();
    if (!lineBreaks || w.n <= 0)
        return;
    UErrorCode error = U_ZERO_ERROR;
    ubrk_setText(lineBreaks, w.units, w.n, &error);
    for (int b = ubrk_next(lineBreaks); b != UBRK_DONE && b < w.n; b = ubrk_next(lineBreaks)) {
        const int c = w.unitCell[static_cast<size_t>(b)];
        if (c < w.count && w.start(c) == b)
            w.cluster(c).flags |= kBreakBefore;
    }
}

// The kinsoku, hanging, spacing and joining flags from the cell's first character.
void LineCells::flagCell(LayoutWork& w, int c)
{
    const char32_t ch = w.head(c);
    auto& flags = w.cluster(c).flags;
    // Only a lone 、。 or space may stand past the bottom: one that carries marks (a space with
    // emoji modifiers, say) can be as long as any other cell.
    const bool alone = w.lone(c);
    if (hangs(ch) && alone)
        flags |= kHang;
    const int lineBreak = u_getIntPropertyValue(static_cast<UChar32>(ch), UCHAR_LINE_BREAK);
    w.lineBreaks[static_cast<size_t>(c)] = static_cast<uint8_t>(lineBreak);
    if (noStart(ch, lineBreak))
        flags |= kNoStart;
    if (lineBreak == U_LB_OPEN_PUNCTUATION)
        flags |= kNoEnd;
    if (ch == U' ' && alone)
        flags |= kSpace;
    if (wide(ch))
        flags |= kWide;
    if (joinsItself(ch) && c > 0 && ch == w.head(c - 1))
        flags |= kJoinPrev;
}

// Control characters and invalid bytes stand for themselves as a framed label.
void LineCells::findMark(LayoutWork& w, int c, std::string_view bytes)
{
    const char32_t ch = w.head(c);
    if (ch >= 0x20 && ch != 0x7F && ch != 0xFFFD)
        return;
    const uint32_t b0 = w.cluster(c).byteStart;
    const uint32_t b1 = w.cluster(c + 1).byteStart;
    const QString label = VerticalLayout::markLabel(ch, bytes.substr(b0, b1 - b0));
    if (label.isEmpty())
        return;
    w.modes[static_cast<size_t>(c)] = CellMode::Mark;
    w.marks.push_back({c, label});
    w.cluster(c).advance = static_cast<float>(w.em * (0.25 + 0.4 * label.size()));
}

} // namespace pomira
