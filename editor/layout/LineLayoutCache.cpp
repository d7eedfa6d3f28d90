// Long lines in pieces that keep the whole line's columns: cut on demand from the line's start, or as an island far from it refined towards it, and forgotten where edits changed them.
#include "editor/layout/LineLayoutCache.h"

#include "editor/layout/FontSet.h"
#include "platform/text/CodePage.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pomira {

namespace {

// A new island starts about this many pieces before the place asked for, so that the columns
// before it (a screen of them) are there too; an island grown back starts this many before its start.
constexpr int kLeadPieces = 4;
constexpr int kBackPieces = 2;

} // namespace

void LineLayoutCache::setFonts(std::shared_ptr<FontSet> fonts)
{
    // Pieces hold lengths, cuts and layouts made with the former fonts, so none of them can be
    // used with the new ones.
    fonts_ = std::move(fonts);
    clear();
}

void LineLayoutCache::setColumnHeight(double height)
{
    // The height decides where columns wrap, so the pieces have to be cut again.
    options_.columnHeight = height;
    clear();
}

void LineLayoutCache::setPieceBytes(size_t bytes)
{
    // Pieces cut to the former size would no longer meet the new cuts.
    pieceBytes_ = bytes;
    clear();
}

double LineLayoutCache::tabStop() const
{
    // A tab setting of zero or less means the default. This length is also the unit for moving
    // text with wrapping off: a piece moved by whole stops keeps the lengths of its tabs, so its
    // layout data stays valid.
    return fonts_->pixelSize() * (options_.tabCells > 0 ? options_.tabCells : VerticalLayout::kTabCells);
}

void LineLayoutCache::textChanged(const TextChange& change)
{
    if (lines_.empty())
        return;
    // Offsets are relative to the line, as in the pieces. `at` and `removedEnd` bound the text
    // taken out; `delta` moves what follows it: 5 bytes in and 2 out give 3.
    const TextPos at = change.position - document_.lineStart(change.firstLine);
    const TextPos removedEnd = at + change.removedLength;
    const TextPos delta = change.insertedLength - change.removedLength;
    const auto trim = [&](Entry& e, bool keepAfter) { e.trim(at, removedEnd, delta, keepAfter); };
    // Entries are keyed by line number and their offsets count from the line's start, so an edit
    // without line breaks touches just the one entry. What follows the edit is still on this line,
    // so it may be kept.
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
        if (line != change.firstLine && e.pieces.size() <= 1 && !e.islandOn)
            continue;
        if (line < change.firstLine) {
            moved.emplace(line, std::move(e));
        } else if (line == change.firstLine) {
            // With line breaks in the edit, the text after it may now be on another line or come
            // from one, so nothing after it is kept.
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
    // Hands out an entry that has at least one piece, even for a line without bytes, which is why
    // other methods may use pieces.back() unchecked. A line that isn't cached may clear the cache
    // first, so a reference to another line's entry must not be held across this call.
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

void LineLayoutCache::countLayout()
{
    // Runs before a layout is made, so that the new one isn't dropped with the rest. Any cut can
    // therefore leave other pieces without a layout; layout() makes it again. Callers that hold a
    // shared pointer keep theirs.
    if (laidOut_ >= kMaxLayouts) {
        // Long lines scrolled through: forget their layouts, keep their pieces.
        for (auto& [number, e] : lines_) {
            for (auto& p : e.pieces)
                p.layout.reset();
            for (auto& p : e.island)
                p.layout.reset();
        }
        laidOut_ = 0;
    }
    ++laidOut_;
}

std::shared_ptr<LineLayout> LineLayoutCache::layPiece(TextPos line, TextPos start, double along, TextPos* end,
                                                      TextPos* reach)
{
    countLayout();
    const TextPos lineStart = document_.lineStart(line);
    const TextPos length = lineLength(line);
    LayoutOptions options = options_;
    // The place down the column matters only without wrapping, where a tab's length depends on it.
    options.startAlong = wraps() ? 0 : along;
    // Reading stops at the line's end, however much is asked for, so the next line's bytes never
    // get into the piece.
    const auto read = [&](TextPos from, TextPos n) { return document_.text(lineStart + from, std::min(n, length - from)); };
    return layoutPiece(read, length, start, document_.codePage(), fonts_, options, pieceBytes_, shaper_, end, reach);
}

LineLayoutCache::Piece LineLayoutCache::cut(TextPos line, TextPos start, double along)
{
    // `end` and `reach` are filled in by layPiece(). columnsBefore stays 0 for the caller to set,
    // since only it knows the piece before.
    Piece p{start, start, start, along, 0, false, 0, 0, nullptr};
    p.layout = layPiece(line, start, along, &p.end, &p.reach);
    p.columns = p.layout->columnCount();
    // With wrapping on, `length` stays 0, and so `along` is 0 for each piece that follows; the
    // sums of the two below then come to 0 by themselves.
    if (!wraps()) {
        p.length = p.layout->columnLength(0);
        if (p.layout->cellCount() > 0) {
            const std::string bytes = document_.text(document_.lineStart(line) + p.start, p.end - p.start);
            p.tabs = std::memchr(bytes.data(), '\t', bytes.size()) != nullptr;
        }
    }
    return p;
}

bool LineLayoutCache::extend(TextPos line, Entry& e, bool keep)
{
    // Cuts the next piece of the chain, the pieces that run on from the line's start, and tells
    // whether it grew. With `keep` off only the measures of the new piece are kept, not its
    // layout.
    if (e.complete)
        return false;
    const TextPos length = lineLength(line);
    const TextPos start = e.pieces.empty() ? 0 : e.pieces.back().end;
    // The kept pieces may already reach the end, for example after an edit. The check for no
    // pieces lets an empty line still get its one.
    if (!e.pieces.empty() && start >= length) {
        e.complete = true;
        e.stale.clear();
        return false;
    }
    Piece p = cut(line, start, e.pieces.empty() ? 0 : e.pieces.back().along + e.pieces.back().length);
    if (!e.pieces.empty())
        p.columnsBefore = e.pieces.back().columnsBefore + e.pieces.back().columns;
    if (!keep) {
        // Takes back what countLayout() added for this piece, as its layout isn't held.
        p.layout.reset();
        --laidOut_;
    }
    const TextPos end = p.end;
    e.pieces.push_back(std::move(p));
    if (end >= length) {
        // Nothing can follow the last piece, so leftovers from before an edit go, and meetIsland()
        // ends an island that is still there.
        e.complete = true;
        e.stale.clear();
        meetIsland(line, e);
        return true;
    }
    auto& stale = e.stale;
    // Old pieces that start inside the new one can't follow it. Only one that starts exactly at
    // its end can.
    const auto behind = std::find_if(stale.begin(), stale.end(), [&](const Piece& s) { return s.start >= end; });
    stale.erase(stale.begin(), behind);
    if (!stale.empty() && stale.front().start == end) {
        // The new cut meets the pieces cut before the edit: the rest of the line is as it was,
        // moved down the column by what the edit changed (with wrapping off).
        const double shift = e.pieces.back().along + e.pieces.back().length - stale.front().along;
        // A shift by whole tab stops leaves tabs as long as they were. With stops of 64, a shift
        // of 128 keeps them and one of 20 doesn't; rounding can leave the remainder just under 64
        // as well as just over 0, so both ends are tested.
        const double phase = std::fmod(std::abs(shift), tabStop());
        const bool tabsStay = phase < 1e-3 || tabStop() - phase < 1e-3;
        size_t taken = 0;
        // Takes old pieces over as long as each starts where the last one ends. Column numbers are
        // counted anew, since the edit may have changed how many columns come before.
        for (; taken < stale.size(); ++taken) {
            Piece& s = stale[taken];
            if (s.start != e.pieces.back().end || (s.tabs && !tabsStay))
                break;
            s.along += shift;
            s.columnsBefore = e.pieces.back().columnsBefore + e.pieces.back().columns;
            e.pieces.push_back(std::move(s));
        }
        // A piece whose tabs the shift moves is cut again: it must not stay where the next edit
        // could join it to pieces cut before another.
        if (taken < stale.size() && stale[taken].start == e.pieces.back().end)
            ++taken;
        stale.erase(stale.begin(), stale.begin() + static_cast<std::ptrdiff_t>(taken));
        if (e.pieces.back().end >= length) {
            e.complete = true;
            stale.clear();
        }
    }
    // The chain may now have reached the island, or come close enough that the island's estimated
    // place no longer fits.
    meetIsland(line, e);
    return true;
}

bool LineLayoutCache::extendIsland(TextPos line, Entry& e)
{
    if (!e.islandOn || e.islandComplete)
        return false;
    const TextPos length = lineLength(line);
    const bool first = e.island.empty();
    // The first piece starts at the place set for the island, later ones where the last one ended.
    // Columns are counted from the island's own start, as the number before it isn't known yet.
    const TextPos start = first ? e.islandStart : e.island.back().end;
    if (start >= length) {
        e.islandComplete = true;
        return false;
    }
    Piece p = cut(line, start, first ? e.islandAlong : e.island.back().along + e.island.back().length);
    if (!first)
        p.columnsBefore = e.island.back().columnsBefore + e.island.back().columns;
    // Set from the piece before it is moved into the list.
    e.islandComplete = p.end >= length;
    e.island.push_back(std::move(p));
    return true;
}

void LineLayoutCache::shiftIsland(TextPos line, Entry& e, size_t from, double shift)
{
    if (from >= e.island.size() || shift == 0)
        return;
    // Without wrapping the view's distance down the columns goes with the island's text it shows.
    if (!wraps() && tracked_ != nullptr && tracked_->line == line && trackedAlong_ != nullptr
        && *trackedAlong_ >= e.island[from].along)
        *trackedAlong_ += shift;
    for (size_t i = from; i < e.island.size(); ++i)
        e.island[i].along += shift;
    // Read from the first piece, so it stays right when only later pieces were moved.
    e.islandAlong = e.island.front().along;
    moved_ = true;
}

void LineLayoutCache::meetIsland(TextPos line, Entry& e)
{
    if (!e.islandOn)
        return;
    // Called after the chain grows. While the chain ends short of the island, the island is at
    // most moved; once it gets there, island pieces it covers are dropped and those that start at
    // its end are taken in.
    const TextPos end = e.pieces.back().end;
    const double endAlong = e.pieces.back().along + e.pieces.back().length;
    if (end < e.islandStart) {
        // Without wrapping the island stays below the pieces from the start, its distance
        // down the column estimated again (in whole tab stops, so that its tabs stay).
        const double want = endAlong + (e.islandStart - end) * e.alongPerByte(fonts_->pixelSize());
        // Moves only if the island has less than half the estimated gap. With the chain's end at
        // 1000, an estimate of 600 and stops of 64, an island at 1400 stays, and one at 1200 moves
        // by 400 rounded up to 448.
        if (!wraps() && e.islandAlong < endAlong + (want - endAlong) / 2)
            shiftIsland(line, e, 0, std::ceil((want - e.islandAlong) / tabStop()) * tabStop());
        return;
    }
    moved_ = true;
    size_t dropped = 0;
    // These start in text the chain already has. If the next one starts exactly at the chain's
    // end, the two were cut alike from there on and can be joined.
    while (dropped < e.island.size() && e.island[dropped].start < end)
        ++dropped;
    const bool joins = dropped < e.island.size() && e.island[dropped].start == end;
    const double shift = joins ? endAlong - e.island[dropped].along : 0;
    const double phase = std::fmod(std::abs(shift), tabStop());
    const bool tabsStay = phase < 1e-3 || tabStop() - phase < 1e-3;
    size_t taken = 0;
    // Counts the pieces that stay valid under the shift, up to the first whose tabs would change
    // length.
    if (joins)
        while (dropped + taken < e.island.size() && !(e.island[dropped + taken].tabs && !tabsStay))
            ++taken;
    // The tracked column: in a piece taken in, renumbered; in one dropped, the column that shows
    // its first character from the start on (cut up to it below); after those, still an island's.
    TextPos pending = -1;
    if (tracked_ != nullptr && tracked_->line == line && tracked_->piece >= LinePieces::kIslandPieces) {
        const int index = tracked_->piece - e.islandFirst;
        if (index >= static_cast<int>(dropped) && index < static_cast<int>(dropped + taken)) {
            // Taken pieces go to the end of the chain: with 40 pieces there and 2 dropped, the
            // island's index 3 becomes piece 41.
            tracked_->piece = static_cast<int>(e.pieces.size()) + index - static_cast<int>(dropped);
        } else if (index < static_cast<int>(dropped)) {
            // The character has to be read while the dropped piece still exists. The reference
            // then rests on the chain's last piece, so that the extend() calls below, which come
            // back here, don't take it for an island's.
            const auto laidOut = layout(line, e.islandFirst + std::max(0, index));
            const Piece& p = e.island[static_cast<size_t>(std::max(0, index))];
            pending = wraps() && tracked_->column < laidOut->columnCount() ? p.start + laidOut->columnStart(tracked_->column)
                                                                           : p.start;
            *tracked_ = {line, static_cast<int>(e.pieces.size()) - 1, 0};
        }
    }
    if (joins) {
        // The rest goes first by the difference, then along with all by the shift. With a shift of
        // 100 and stops of 64, the taken pieces move 100 and the rest 28 + 100 = 128, two whole
        // stops.
        shiftIsland(line, e, dropped + taken, std::round(shift / tabStop()) * tabStop() - shift);
        shiftIsland(line, e, dropped, shift);
        for (size_t i = dropped; i < dropped + taken; ++i) {
            Piece& s = e.island[i];
            s.columnsBefore = e.pieces.back().columnsBefore + e.pieces.back().columns;
            e.pieces.push_back(std::move(s));
        }
        e.complete = e.pieces.back().end >= lineLength(line);
        // Pieces kept from before an edit that the island's now stand for.
        const TextPos reached = e.pieces.back().end;
        e.stale.erase(std::remove_if(e.stale.begin(), e.stale.end(), [&](const Piece& p) { return p.start <= reached; }),
                      e.stale.end());
        // From a piece whose tabs the shift would move on, the island stays (moved in whole tab
        // stops), for the next cut to replace.
        dropped += taken;
    }
    e.island.erase(e.island.begin(), e.island.begin() + static_cast<std::ptrdiff_t>(dropped));
    // A piece's number is islandFirst plus its index, so raising the first by the count dropped
    // leaves the numbers of the remaining pieces as they were.
    e.islandFirst += static_cast<int>(dropped);
    if (e.island.empty() || e.complete) {
        e.dropIsland();
    } else {
        e.renumberIsland();
        // Without wrapping the rest stays below the pieces from the start.
        const Piece& now = e.pieces.back();
        // Rounding can leave the rest too high: a shift of 70 with stops of 64 moves it only 64,
        // which is 6 short, so it goes down one more stop.
        if (!wraps() && e.islandAlong < now.along + now.length)
            shiftIsland(line, e, 0, std::ceil((now.along + now.length - e.islandAlong) / tabStop()) * tabStop());
    }
    if (pending >= 0) {
        // Cuts the chain on until it holds the remembered character, then points the tracked
        // column at the one that shows it.
        while (e.pieces.back().end <= pending && extend(line, e)) {
        }
        const int piece = LinePieces::byStart(e.pieces, pending);
        const auto laidOut = layout(line, piece);
        const auto offset = static_cast<uint32_t>(std::min(pending, e.pieces[static_cast<size_t>(piece)].end)
                                                  - e.pieces[static_cast<size_t>(piece)].start);
        *tracked_ = {line, piece, wraps() ? std::min(laidOut->cellColumn(laidOut->cellAt(offset)), laidOut->columnCount() - 1) : 0};
    }
}

TextPos LineLayoutCache::columnStartBefore(TextPos lineStart, TextPos chainEnd, TextPos target) const
{
    // Looks back over at most one piece's bytes, but not into the chain. The text handed on must
    // begin at a whole character, since the guess may fall inside a multibyte one.
    TextPos from = std::max(chainEnd, target - static_cast<TextPos>(pieceBytes_));
    while (from < target && !document_.isCharStart(lineStart + from))
        ++from;
    if (target <= from)
        return from;
    return from + static_cast<TextPos>(PieceCutter::freeStart(document_.text(lineStart + from, target - from),
                                                             document_.codePage(), wraps()));
}

void LineLayoutCache::makeIsland(TextPos line, Entry& e, TextPos offset)
{
    const bool tracking = tracked_ != nullptr && tracked_->line == line && tracked_->piece >= LinePieces::kIslandPieces;
    e.dropIsland();
    const Piece& last = e.pieces.back();
    const TextPos lineStart = document_.lineStart(line);
    // With pieces of 4096 bytes and offset 100000, the target is 100000 - 16384 = 83616, or the
    // chain's end if that is later. Nothing is cut here; extendIsland() does that from islandStart
    // on.
    const TextPos target = std::max(last.end, offset - kLeadPieces * static_cast<TextPos>(pieceBytes_));
    const TextPos start = columnStartBefore(lineStart, last.end, target);
    e.islandOn = true;
    e.islandStart = start;
    e.islandFirst = LinePieces::kIslandFirst;
    if (!wraps()) {
        const double endAlong = last.along + last.length;
        // The distance is an estimate from the bytes skipped, rounded up to whole tab stops below
        // the chain's end.
        e.islandAlong = endAlong + std::ceil((start - last.end) * e.alongPerByte(fonts_->pixelSize()) / tabStop()) * tabStop();
    }
    // The pieces the reference named are gone, so it goes to the first of the new island.
    if (tracking)
        *tracked_ = {line, LinePieces::kIslandFirst, 0};
    moved_ = true;
}

void LineLayoutCache::growIslandBack(TextPos line, Entry& e, TextPos offset)
{
    // Too far back, cutting all the text between would cost more than starting over near the place
    // asked for.
    if (e.islandStart - offset > 4 * nearBytes() || e.island.empty()) {
        makeIsland(line, e, offset);
        return;
    }
    const TextPos lineStart = document_.lineStart(line);
    const TextPos chainEnd = e.pieces.back().end;
    const TextPos target = std::max(chainEnd, offset - kBackPieces * static_cast<TextPos>(pieceBytes_));
    const TextPos start = columnStartBefore(lineStart, chainEnd, target);
    double along = 0;
    if (!wraps()) {
        const double endAlong = e.pieces.back().along + e.pieces.back().length;
        // Goes up from the island by the estimated length of the text between, in whole tab stops.
        // The next line keeps at least half the estimated gap to the chain, so that the new pieces
        // don't overlap it.
        along = e.islandAlong - std::ceil((e.islandStart - start) * e.alongPerByte(fonts_->pixelSize()) / tabStop()) * tabStop();
        along = std::max(along, endAlong + std::ceil((start - chainEnd) * e.alongPerByte(fonts_->pixelSize()) / 2 / tabStop()) * tabStop());
    }
    std::vector<Piece> front;
    // The last of these may run past islandStart, as a piece ends where its own cut falls.
    while (front.empty() || front.back().end < e.islandStart) {
        Piece p = cut(line, front.empty() ? start : front.back().end,
                      front.empty() ? along : front.back().along + front.back().length);
        front.push_back(std::move(p));
    }
    // Where the new pieces meet the island's first exactly, the island goes on after them (moved
    // down the column to follow them); else its pieces are cut again from the new ones on.
    const TextPos frontEnd = front.back().end;
    // Without wrapping the distances must be equal too; otherwise the old pieces would leave a gap
    // or overlap after the new ones.
    const bool joins = e.island.front().start == frontEnd
                    && (wraps() || e.island.front().along == front.back().along + front.back().length);
    const bool tracking = tracked_ != nullptr && tracked_->line == line && tracked_->piece >= e.islandFirst;
    TextPos trackedPos = -1;
    // When the pieces don't join, the old numbers will name other text, so the tracked column is
    // remembered by its character. When they do join, its number stays valid.
    if (tracking && !joins) {
        if (const Piece* p = e.find(tracked_->piece)) {
            const auto laidOut = layout(line, tracked_->piece);
            trackedPos = wraps() && tracked_->column < laidOut->columnCount() ? p->start + laidOut->columnStart(tracked_->column)
                                                                              : p->start;
        }
    }
    const auto added = static_cast<int>(front.size());
    if (!wraps() && !joins && trackedAlong_ != nullptr && tracked_ != nullptr && tracked_->line == line
        && *trackedAlong_ >= e.islandAlong) {
        // The view down the old island's text: moved by how far the new pieces put that text.
        const int at = LinePieces::byStart(front, e.islandStart);
        const Piece& p = front[static_cast<size_t>(at)];
        TextPos end = 0, reach = 0;
        // Cutting the later pieces may have dropped this layout through countLayout(), in which
        // case it is made again just for measuring.
        const auto laidOut = p.layout ? p.layout : layPiece(line, p.start, p.along, &end, &reach);
        const int cell = laidOut->cellAt(static_cast<uint32_t>(e.islandStart - p.start));
        const double newAlong = p.along + (cell < laidOut->cellCount() ? laidOut->cellAlong(cell) : laidOut->columnLength(0));
        *trackedAlong_ += newAlong - e.islandAlong;
    }
    // Old pieces go behind the new ones, and islandFirst falls by the number added: an old index 0
    // with 3 pieces in front becomes 3, and its number is unchanged.
    if (joins) {
        for (Piece& p : e.island)
            front.push_back(std::move(p));
        e.island = std::move(front);
        e.islandFirst -= added;
    } else {
        e.island = std::move(front);
        e.islandComplete = e.island.back().end >= lineLength(line);
        e.islandFirst -= added;
    }
    e.renumberIsland();
    moved_ = true;
    if (trackedPos >= 0) {
        // The new island may end before the remembered character; it is cut on until it holds it.
        while (e.island.back().end <= trackedPos && extendIsland(line, e)) {
        }
        const int index = LinePieces::byStart(e.island, trackedPos);
        const auto laidOut = layout(line, e.islandFirst + index);
        const Piece& p = e.island[static_cast<size_t>(index)];
        const int column = wraps() ? laidOut->cellColumn(laidOut->cellAt(static_cast<uint32_t>(trackedPos - p.start))) : 0;
        *tracked_ = {line, e.islandFirst + index, column};
    }
}

int LineLayoutCache::locate(TextPos line, Entry& e, TextPos offset)
{
    // Each round either answers or brings the chain or an island nearer to the offset. Text near
    // the chain's end extends the chain, text shortly before the island grows it back, and
    // anything else starts a new island, so a far place doesn't need all the text before it cut.
    while (true) {
        const TextPos chainEnd = e.pieces.back().end;
        if (offset < chainEnd || e.complete)
            return LinePieces::byStart(e.pieces, offset);
        if (e.islandOn && offset >= e.islandStart) {
            while ((e.island.empty() || e.island.back().end <= offset) && extendIsland(line, e)) {
            }
            if (!e.island.empty())
                return e.islandFirst + LinePieces::byStart(e.island, offset);
            // The island couldn't be cut from its start, so it is dropped and the choice made
            // afresh.
            e.dropIsland();
            continue;
        }
        if (offset - chainEnd <= nearBytes())
            extend(line, e);
        else if (e.islandOn && e.islandStart - offset <= 4 * nearBytes())
            growIslandBack(line, e, offset);
        else
            makeIsland(line, e, offset);
    }
}

int LineLayoutCache::locateAlong(TextPos line, Entry& e, double along)
{
    // The same search as locate(), by distance down the column. It is for lines without wrapping,
    // where pieces have distances of their own.
    while (true) {
        const Piece& last = e.pieces.back();
        const double endAlong = last.along + last.length;
        if (along < endAlong || e.complete)
            return LinePieces::byAlong(e.pieces, along);
        if (e.islandOn && along >= e.islandAlong) {
            while ((e.island.empty() || e.island.back().along + e.island.back().length <= along) && extendIsland(line, e)) {
            }
            if (!e.island.empty())
                return e.islandFirst + LinePieces::byAlong(e.island, along);
            e.dropIsland();
            continue;
        }
        const double perByte = e.alongPerByte(fonts_->pixelSize());
        const TextPos length = lineLength(line);
        // The distance past the chain becomes bytes by estimate: 1000 further at 8 per byte is 125
        // bytes on. The next round checks against real pieces.
        const auto offset = std::min(length, last.end + static_cast<TextPos>((along - endAlong) / perByte));
        if (offset - last.end <= nearBytes())
            extend(line, e);
        else if (e.islandOn && e.islandStart - offset <= 4 * nearBytes())
            growIslandBack(line, e, std::min(offset, e.islandStart - 1));
        else
            makeIsland(line, e, offset);
    }
}

const LineLayoutCache::Piece& LineLayoutCache::piece(TextPos line, int piece)
{
    // Cuts as far as the number needs before it is clamped. The reference points into a vector
    // that later cuts can reallocate, so copy what is needed before calling methods that cut.
    hasPiece(line, piece);
    Entry& e = entry(line);
    return *e.find(e.clamp(piece));
}

int LineLayoutCache::pieceCount(TextPos line)
{
    Entry& e = entry(line);
    // Cuts the whole line, which takes long for a long one; hasPiece() goes only as far as the
    // piece asked for.
    while (extend(line, e)) {
    }
    return static_cast<int>(e.pieces.size());
}

bool LineLayoutCache::hasPiece(TextPos line, int piece)
{
    Entry& e = entry(line);
    // Numbers below kIslandPieces belong to the chain, the others to the island. Either is cut on
    // until the number exists or the text ends; a number from before the island's first piece
    // gives false.
    if (piece < LinePieces::kIslandPieces) {
        while (static_cast<int>(e.pieces.size()) <= piece && extend(line, e)) {
        }
        return piece >= 0 && piece < static_cast<int>(e.pieces.size());
    }
    while (e.islandOn && piece - e.islandFirst >= static_cast<int>(e.island.size()) && extendIsland(line, e)) {
    }
    return e.find(piece) != nullptr;
}

bool LineLayoutCache::hasIslands() const
{
    return std::any_of(lines_.begin(), lines_.end(), [](const auto& line) { return line.second.islandOn; });
}

bool LineLayoutCache::refine(int milliseconds, int pieces)
{
    QElapsedTimer clock;
    clock.start();
    // Cleared here so that afterwards it tells whether this call moved or replaced anything.
    moved_ = false;
    for (auto& [line, e] : lines_) {
        // Time is looked at between pieces, so a single cut may run over it. The chain grows
        // without keeping layouts until it takes the island in; if it can't grow, the island has
        // no more use. True is returned while islands remain.
        while (e.islandOn && pieces > 0 && clock.elapsed() < milliseconds) {
            --pieces;
            if (!extend(line, e, false))
                e.dropIsland();
        }
        if (pieces <= 0 || clock.elapsed() >= milliseconds)
            break;
    }
    return hasIslands();
}

std::int64_t LineLayoutCache::columnsBefore(const ColumnRef& column, std::int64_t lineColumns)
{
    Entry& e = entry(column.line);
    hasPiece(column.line, column.piece);
    const int index = e.clamp(column.piece);
    const Piece& p = *e.find(index);
    if (index < LinePieces::kIslandPieces)
        return p.columnsBefore + column.column;
    const Piece& last = e.pieces.back();
    const TextPos length = std::max<TextPos>(1, lineLength(column.line));
    // An island's place is estimated from its share of the bytes: starting at 30000 of 60000 in a
    // line of 1000 columns, it begins at 500. It is kept past the chain's columns, whose numbers
    // are exact.
    const std::int64_t first = std::max<std::int64_t>(last.columnsBefore + last.columns + 1, lineColumns * e.islandStart / length);
    return first + p.columnsBefore + column.column;
}

ColumnRef LineLayoutCache::columnNumbered(TextPos line, std::int64_t number, std::int64_t lineColumns)
{
    Entry& e = entry(line);
    const TextPos length = lineLength(line);
    while (true) {
        const Piece& last = e.pieces.back();
        const std::int64_t chainColumns = last.columnsBefore + last.columns;
        // The inverse estimate: column 500 of 1000 in 60000 bytes is byte 30000. The product is
        // taken in floating point, so large lines don't overflow it.
        const TextPos at = lineColumns > 0 ? static_cast<TextPos>(static_cast<double>(length) * number / lineColumns) : length;
        // If the estimate falls inside the chain although the number is past it, the clamp below
        // gives the chain's last column.
        if (number < chainColumns || e.complete || at <= last.end) {
            const auto it = std::upper_bound(e.pieces.begin(), e.pieces.end(), number,
                                             [](std::int64_t n, const Piece& p) { return n < p.columnsBefore; });
            const int index = std::max(0, static_cast<int>(it - e.pieces.begin()) - 1);
            const Piece& p = e.pieces[static_cast<size_t>(index)];
            return {line, index, static_cast<int>(std::clamp<std::int64_t>(number - p.columnsBefore, 0, p.columns - 1))};
        }
        if (at - last.end <= nearBytes()) {
            extend(line, e);
            continue;
        }
        // locate() may add pieces to the chain, so `last` must not be used after it.
        const int index = locate(line, e, std::min(at, length));
        const auto layout = this->layout(line, index);
        const TextPos start = pieceStart(line, index);
        const uint32_t offset = static_cast<uint32_t>(std::min(at, length) - start);
        return {line, index, std::min(layout->cellColumn(layout->cellAt(offset)), layout->columnCount() - 1)};
    }
}

double LineLayoutCache::alongExtent(TextPos line)
{
    Entry& e = entry(line);
    const Piece& last = e.pieces.back();
    const double endAlong = last.along + last.length;
    if (e.complete)
        return endAlong;
    // The rest of the line is estimated from the bytes still to be cut. An island that reaches the
    // line's end gives its own end instead, and an unfinished one can only make the extent longer.
    const double perByte = e.alongPerByte(fonts_->pixelSize());
    const TextPos length = lineLength(line);
    double extent = endAlong + (length - last.end) * perByte;
    if (e.islandOn && !e.island.empty()) {
        const Piece& end = e.island.back();
        extent = e.islandComplete ? end.along + end.length
                                  : std::max(extent, end.along + end.length + (length - end.end) * perByte);
    }
    return extent;
}

double LineLayoutCache::pieceAlong(TextPos line, int p) { return wraps() ? 0 : piece(line, p).along; }

int LineLayoutCache::pieceOf(TextPos line, TextPos offset) { return locate(line, entry(line), offset); }

std::string LineLayoutCache::pieceText(TextPos line, int p)
{
    const Piece& at = piece(line, p);
    return document_.text(document_.lineStart(line) + at.start, at.end - at.start);
}

std::shared_ptr<LineLayout> LineLayoutCache::layout(TextPos line, int p)
{
    hasPiece(line, p);
    const int index = entry(line).clamp(p);
    Piece& at = *entry(line).find(index);
    if (!at.layout) {
        // Laid out again from the bytes its layout depends on, as it was cut (a new cut might end
        // elsewhere after an edit past those bytes).
        const TextPos start = at.start, end = at.end;
        // The line may have become shorter than the bytes the piece once depended on.
        const TextPos to = std::min(at.reach, lineLength(line));
        LayoutOptions options = options_;
        options.startAlong = wraps() ? 0 : at.along;
        countLayout();
        auto laidOut = VerticalLayout::layout(document_.text(document_.lineStart(line) + start, to - start),
                                              document_.codePage(), fonts_, options, shaper_);
        // Text past the end was needed for the same result as the first cut, but its cells belong
        // to the next piece.
        if (end < to)
            laidOut->keepCells(laidOut->cellAt(static_cast<uint32_t>(end - start)));
        entry(line).find(index)->layout = laidOut;
        return laidOut;
    }
    return at.layout;
}

std::shared_ptr<LineLayout> LineLayoutCache::layoutWithInsert(TextPos line, int p, TextPos offset,
                                                               std::string_view insert)
{
    // A layout for showing the piece with extra text in it, without changing the document. It is
    // neither stored nor counted, and the offset, relative to the piece, is held within its bytes.
    std::string bytes = pieceText(line, p);
    bytes.insert(static_cast<size_t>(std::clamp<TextPos>(offset, 0, static_cast<TextPos>(bytes.size()))), insert);
    LayoutOptions options = options_;
    options.startAlong = pieceAlong(line, p);
    return VerticalLayout::layout(bytes, document_.codePage(), fonts_, options, shaper_);
}

bool LineLayoutCache::next(ColumnRef& ref)
{
    // Without wrapping a line is a single column, so the step goes straight to the next line. At
    // the very end the reference is left as it was.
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
        Entry& e = entry(ref.line);
        // Piece 0 and an island's first piece have no piece numbered before them; the first goes
        // to the line above, the second is handled below.
        if ((ref.piece > 0 && ref.piece < LinePieces::kIslandPieces) || (ref.piece >= LinePieces::kIslandPieces && ref.piece > e.islandFirst)) {
            --ref.piece;
            ref.column = layout(ref.line, ref.piece)->columnCount() - 1;
            return true;
        }
        if (ref.piece >= LinePieces::kIslandPieces && e.islandOn) {
            // Before an island's first column: the column that holds the character before it,
            // cut from the line's start when that is near, else from a start further back.
            const TextPos start = pieceStart(ref.line, ref.piece);
            const int piece = locate(ref.line, e, start - 1);
            const auto laidOut = layout(ref.line, piece);
            const auto offset = static_cast<uint32_t>(start - 1 - pieceStart(ref.line, piece));
            ref = {ref.line, piece, laidOut->cellColumn(laidOut->cellAt(offset))};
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
    // Asks for the line's end, so a long line gets an island there instead of being cut from its
    // start.
    const int piece = locate(line, entry(line), lineLength(line));
    return {line, piece, layout(line, piece)->columnCount() - 1};
}

ColumnRef LineLayoutCache::columnOf(TextPos pos, Affinity affinity)
{
    const TextPos line = document_.lineOfPosition(pos);
    // A position within the line break counts as the end of the line's text.
    const TextPos offset = std::min(pos, document_.lineEnd(line)) - document_.lineStart(line);
    int piece = pieceOf(line, offset);
    if (!wraps())
        return {line, piece, 0};
    const bool hasBefore = piece < LinePieces::kIslandPieces ? piece > 0 : piece > entry(line).islandFirst;
    // A piece's layout knows only its own columns, so a wrap that falls between two pieces has to
    // be settled here: upstream is the last column of the piece before.
    if (affinity == Affinity::Upstream && hasBefore && pieceStart(line, piece) == offset) {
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
    // Without wrapping one column runs through many pieces. *base gets the distance at which the
    // found piece starts, so `along` less *base is the place within its layout.
    Entry& e = entry(column.line);
    const int piece = locateAlong(column.line, e, along);
    *base = e.find(piece)->along;
    return {column.line, piece, 0};
}

} // namespace pomira
