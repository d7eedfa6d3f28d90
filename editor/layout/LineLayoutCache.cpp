// Cutting long lines into pieces that keep the whole line's columns, laying them out on demand and forgetting what edits changed.
#include "editor/layout/LineLayoutCache.h"

#include "editor/layout/FontSet.h"
#include "platform/text/CodePage.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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

std::shared_ptr<LineLayout> LineLayoutCache::layoutPiece(const std::function<std::string(TextPos, TextPos)>& bytes,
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

void LineLayoutCache::setFonts(std::shared_ptr<FontSet> fonts)
{
    fonts_ = std::move(fonts);
    clear();
}

void LineLayoutCache::setColumnHeight(double height)
{
    options_.columnHeight = height;
    clear();
}

void LineLayoutCache::setPieceBytes(size_t bytes)
{
    pieceBytes_ = bytes;
    clear();
}

void LineLayoutCache::textChanged(const TextChange& change)
{
    if (lines_.empty())
        return;
    const TextPos at = change.position - document_.lineStart(change.firstLine);
    const TextPos removedEnd = at + change.removedLength;
    const TextPos delta = change.insertedLength - change.removedLength;
    // Pieces whose layout ends before the change stay; pieces after it (with wrapping on, those
    // that start a column) wait to be taken back by a new cut that meets one of them.
    const auto trim = [&](Entry& e, bool keepAfter) {
        size_t keep = 0;
        while (keep < e.pieces.size() && e.pieces[keep].reach <= at)
            ++keep;
        std::vector<Piece> stale;
        const auto sortOut = [&](Piece& p) {
            if (p.reach <= at) {
                stale.push_back(std::move(p));
            } else if (keepAfter && p.start >= removedEnd) {
                p.start += delta;
                p.end += delta;
                p.reach += delta;
                stale.push_back(std::move(p));
            }
        };
        for (size_t i = keep; i < e.pieces.size(); ++i)
            sortOut(e.pieces[i]);
        for (auto& p : e.stale)
            sortOut(p);
        e.pieces.resize(keep);
        std::sort(stale.begin(), stale.end(), [](const Piece& a, const Piece& b) { return a.start < b.start; });
        e.stale = std::move(stale);
        e.complete = false;
    };
    if (change.linesInserted == 0 && change.linesRemoved == 0) {
        const auto found = lines_.find(change.firstLine);
        if (found != lines_.end())
            trim(found->second, true);
        return;
    }
    // Lines move: short lines are laid out again when shown, long ones (which take long to lay
    // out up to the place shown) keep their pieces.
    std::unordered_map<TextPos, Entry> moved;
    for (auto& [line, e] : lines_) {
        if (line != change.firstLine && e.pieces.size() <= 1)
            continue;
        if (line < change.firstLine) {
            moved.emplace(line, std::move(e));
        } else if (line == change.firstLine) {
            trim(e, false);
            moved.emplace(line, std::move(e));
        } else if (line > change.firstLine + change.linesRemoved) {
            moved.emplace(line + change.linesInserted - change.linesRemoved, std::move(e));
        }
    }
    lines_ = std::move(moved);
}

LineLayoutCache::Entry& LineLayoutCache::entry(TextPos line)
{
    auto found = lines_.find(line);
    if (found == lines_.end()) {
        if (lines_.size() >= kMaxLines)
            clear();
        found = lines_.emplace(line, Entry{}).first;
    }
    if (found->second.pieces.empty())
        extend(line, found->second);
    return found->second;
}

std::shared_ptr<LineLayout> LineLayoutCache::layPiece(TextPos line, TextPos start, double along, TextPos* end,
                                                      TextPos* reach)
{
    if (laidOut_ >= kMaxLayouts) {
        // Long lines scrolled through: forget their layouts, keep their pieces.
        for (auto& [number, e] : lines_)
            for (auto& p : e.pieces)
                p.layout.reset();
        laidOut_ = 0;
    }
    ++laidOut_;
    const TextPos lineStart = document_.lineStart(line);
    const TextPos length = document_.lineEnd(line) - lineStart;
    LayoutOptions options = options_;
    options.startAlong = wraps() ? 0 : along;
    const auto read = [&](TextPos from, TextPos n) { return document_.text(lineStart + from, std::min(n, length - from)); };
    return layoutPiece(read, length, start, document_.codePage(), fonts_, options, pieceBytes_, shaper_, end, reach);
}

bool LineLayoutCache::extend(TextPos line, Entry& e)
{
    if (e.complete)
        return false;
    const TextPos length = document_.lineEnd(line) - document_.lineStart(line);
    const TextPos start = e.pieces.empty() ? 0 : e.pieces.back().end;
    if (!e.pieces.empty() && start >= length) {
        e.complete = true;
        e.stale.clear();
        return false;
    }
    Piece p{start, start, start, e.pieces.empty() ? 0 : e.pieces.back().along + e.pieces.back().length, 0, false, nullptr};
    p.layout = layPiece(line, start, p.along, &p.end, &p.reach);
    if (!wraps()) {
        p.length = p.layout->columnLength(0);
        if (p.layout->cellCount() > 0) {
            const std::string bytes = document_.text(document_.lineStart(line) + p.start, p.end - p.start);
            p.tabs = std::memchr(bytes.data(), '\t', bytes.size()) != nullptr;
        }
    }
    const TextPos end = p.end;
    e.pieces.push_back(std::move(p));
    if (end >= length) {
        e.complete = true;
        e.stale.clear();
        return true;
    }
    auto& stale = e.stale;
    const auto behind = std::find_if(stale.begin(), stale.end(), [&](const Piece& s) { return s.start >= end; });
    stale.erase(stale.begin(), behind);
    if (stale.empty() || stale.front().start != end)
        return true;
    // The new cut meets the pieces cut before the edit: the rest of the line is as it was, moved
    // down the column by what the edit changed (with wrapping off).
    const double shift = e.pieces.back().along + e.pieces.back().length - stale.front().along;
    const double tabStop = fonts_->pixelSize() * (options_.tabCells > 0 ? options_.tabCells : VerticalLayout::kTabCells);
    const double phase = std::fmod(std::abs(shift), tabStop);
    const bool tabsStay = phase < 1e-3 || tabStop - phase < 1e-3;
    size_t taken = 0;
    for (; taken < stale.size(); ++taken) {
        Piece& s = stale[taken];
        if (s.start != e.pieces.back().end || (s.tabs && !tabsStay))
            break;
        s.along += shift;
        e.pieces.push_back(std::move(s));
    }
    stale.erase(stale.begin(), stale.begin() + static_cast<std::ptrdiff_t>(taken));
    if (e.pieces.back().end >= length) {
        e.complete = true;
        stale.clear();
    }
    return true;
}

const LineLayoutCache::Piece& LineLayoutCache::piece(TextPos line, int piece)
{
    hasPiece(line, piece);
    const auto& pieces = entry(line).pieces;
    return pieces[static_cast<size_t>(std::clamp(piece, 0, static_cast<int>(pieces.size()) - 1))];
}

int LineLayoutCache::pieceCount(TextPos line)
{
    Entry& e = entry(line);
    while (extend(line, e)) {
    }
    return static_cast<int>(e.pieces.size());
}

bool LineLayoutCache::hasPiece(TextPos line, int piece)
{
    Entry& e = entry(line);
    while (static_cast<int>(e.pieces.size()) <= piece && extend(line, e)) {
    }
    return piece >= 0 && piece < static_cast<int>(e.pieces.size());
}

TextPos LineLayoutCache::pieceStart(TextPos line, int p) { return piece(line, p).start; }

TextPos LineLayoutCache::pieceEnd(TextPos line, int p) { return piece(line, p).end; }

double LineLayoutCache::pieceAlong(TextPos line, int p) { return wraps() ? 0 : piece(line, p).along; }

int LineLayoutCache::pieceOf(TextPos line, TextPos offset)
{
    Entry& e = entry(line);
    while (e.pieces.back().end <= offset && extend(line, e)) {
    }
    const auto it = std::upper_bound(e.pieces.begin(), e.pieces.end(), offset,
                                     [](TextPos o, const Piece& p) { return o < p.start; });
    return std::max(0, static_cast<int>(it - e.pieces.begin()) - 1);
}

std::string LineLayoutCache::pieceText(TextPos line, int p)
{
    const Piece& at = piece(line, p);
    return document_.text(document_.lineStart(line) + at.start, at.end - at.start);
}

std::shared_ptr<LineLayout> LineLayoutCache::layout(TextPos line, int p)
{
    hasPiece(line, p);
    auto& pieces = entry(line).pieces;
    Piece& at = pieces[static_cast<size_t>(std::clamp(p, 0, static_cast<int>(pieces.size()) - 1))];
    if (!at.layout) {
        TextPos end = 0, reach = 0;
        auto laidOut = layPiece(line, at.start, at.along, &end, &reach);
        // layPiece may have forgotten every layout, but never moves the pieces.
        entry(line).pieces[static_cast<size_t>(&at - pieces.data())].layout = laidOut;
        return laidOut;
    }
    return at.layout;
}

std::shared_ptr<LineLayout> LineLayoutCache::layoutWithInsert(TextPos line, int p, TextPos offset,
                                                               std::string_view insert)
{
    std::string bytes = pieceText(line, p);
    bytes.insert(static_cast<size_t>(std::clamp<TextPos>(offset, 0, static_cast<TextPos>(bytes.size()))), insert);
    LayoutOptions options = options_;
    options.startAlong = pieceAlong(line, p);
    return VerticalLayout::layout(bytes, document_.codePage(), fonts_, options, shaper_);
}

bool LineLayoutCache::next(ColumnRef& ref)
{
    if (wraps()) {
        if (ref.column + 1 < layout(ref.line, ref.piece)->columnCount()) {
            ++ref.column;
            return true;
        }
        if (hasPiece(ref.line, ref.piece + 1)) {
            ++ref.piece;
            ref.column = 0;
            return true;
        }
    }
    if (ref.line + 1 < lineCount()) {
        ref = {ref.line + 1, 0, 0};
        return true;
    }
    return false;
}

bool LineLayoutCache::previous(ColumnRef& ref)
{
    if (wraps()) {
        if (ref.column > 0) {
            --ref.column;
            return true;
        }
        if (ref.piece > 0) {
            --ref.piece;
            ref.column = layout(ref.line, ref.piece)->columnCount() - 1;
            return true;
        }
    }
    if (ref.line > 0) {
        ref = last(ref.line - 1);
        return true;
    }
    return false;
}

ColumnRef LineLayoutCache::last(TextPos line)
{
    if (!wraps())
        return {line, 0, 0};
    const int piece = pieceCount(line) - 1;
    return {line, piece, layout(line, piece)->columnCount() - 1};
}

ColumnRef LineLayoutCache::columnOf(TextPos pos, Affinity affinity)
{
    const TextPos line = document_.lineOfPosition(pos);
    const TextPos offset = std::min(pos, document_.lineEnd(line)) - document_.lineStart(line);
    int piece = pieceOf(line, offset);
    if (!wraps())
        return {line, piece, 0};
    if (affinity == Affinity::Upstream && piece > 0 && pieceStart(line, piece) == offset) {
        --piece;
        return {line, piece, layout(line, piece)->columnCount() - 1};
    }
    const uint32_t inPiece = static_cast<uint32_t>(offset - pieceStart(line, piece));
    return {line, piece, layout(line, piece)->columnOf(inPiece, affinity)};
}

ColumnRef LineLayoutCache::segmentAt(const ColumnRef& column, double along, double* base)
{
    if (wraps()) {
        *base = 0;
        return column;
    }
    Entry& e = entry(column.line);
    while (e.pieces.back().along + e.pieces.back().length <= along && extend(column.line, e)) {
    }
    const auto it = std::upper_bound(e.pieces.begin(), e.pieces.end(), along,
                                     [](double a, const Piece& p) { return a < p.along; });
    const int piece = std::max(0, static_cast<int>(it - e.pieces.begin()) - 1);
    *base = e.pieces[static_cast<size_t>(piece)].along;
    return {column.line, piece, 0};
}

} // namespace pomira
