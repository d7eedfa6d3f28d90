// Cutting long lines into pieces, laying pieces out on demand and forgetting what edits changed.
#include "editor/LineLayoutCache.h"

#include <algorithm>

namespace pomira {

// Keeps line layouts so that only text that is asked for gets laid out. entry() finds or creates a
// line's record and has cut() divide the line into pieces; layout() fills in a piece when it is
// first needed, and the lookup and stepping methods build on these two. textChanged() must be told
// of an edit before the next lookup, because the stored offsets are not checked against the
// document. New fonts or a new column height drop everything, as the layouts depend on both.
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

void LineLayoutCache::textChanged(const TextChange& change)
{
    if (lines_.empty())
        return;
    // Records are keyed by line number, and added or removed lines shift the numbers of those that
    // follow.
    if (change.linesInserted != 0 || change.linesRemoved != 0) {
        lines_.clear();
        return;
    }
    const auto found = lines_.find(change.firstLine);
    if (found == lines_.end())
        return;
    Entry& e = found->second;
    // With one piece there is nothing to save, so the line is cut afresh when next asked for.
    if (e.pieces.size() <= 1) {
        lines_.erase(found);
        return;
    }
    const TextPos at = change.position - document_.lineStart(change.firstLine);
    // A change inside one piece: only that piece is laid out again; the later ones move.
    const auto inside = std::find_if(e.pieces.begin(), e.pieces.end(), [&](const Piece& p) {
        // A change at the boundary of two pieces belongs to the later one; only the last piece
        // also takes a change at its end. With pieces 0-100 and 100-180, an insertion at 100 falls
        // in the second and one at 180 does too.
        return p.start <= at && at + change.removedLength <= p.end && (at < p.end || &p == &e.pieces.back());
    });
    const TextPos delta = change.insertedLength - change.removedLength;
    // The piece may grow to twice the normal size before the line is cut again, so typing does not
    // move the cuts each time. A piece left without bytes is not kept.
    if (inside != e.pieces.end() && inside->end + delta - inside->start <= 2 * static_cast<TextPos>(VerticalLayout::kPieceBytes)
        && inside->end + delta > inside->start) {
        inside->end += delta;
        inside->layout.reset();
        for (auto later = inside + 1; later != e.pieces.end(); ++later) {
            // Only the offsets move: the bytes of the later pieces are the same, so their layouts
            // stay valid.
            later->start += delta;
            later->end += delta;
        }
        return;
    }
    // Pieces before the change keep their bytes and their layout.
    size_t keep = 0;
    // A piece that ends right at the change is dropped as well, because the cut there may now fall
    // elsewhere. What is kept ends before the change, and cut() goes on from there.
    while (keep < e.pieces.size() && e.pieces[keep].end < at)
        ++keep;
    e.pieces.resize(keep);
    e.cut = false;
}

// The reference holds only until the next call, which may clear the whole map when kMaxLines is
// reached.
LineLayoutCache::Entry& LineLayoutCache::entry(TextPos line)
{
    auto found = lines_.find(line);
    if (found == lines_.end()) {
        if (lines_.size() >= kMaxLines)
            clear();
        found = lines_.emplace(line, Entry{}).first;
    }
    if (!found->second.cut)
        cut(line, found->second);
    return found->second;
}

void LineLayoutCache::cut(TextPos line, Entry& e)
{
    const TextPos start = document_.lineStart(line);
    const TextPos length = document_.lineEnd(line) - start;
    // After textChanged() has kept some pieces, cutting resumes at the end of the last one.
    TextPos at = e.pieces.empty() ? 0 : e.pieces.back().end;
    const CodePage& cp = document_.codePage();
    // The second condition gives an empty line one empty piece, so each line has at least one and
    // last() can rely on it.
    while (at < length || e.pieces.empty()) {
        TextPos end = length;
        if (length - at > static_cast<TextPos>(VerticalLayout::kPieceBytes)) {
            // The window reaches a little past the piece size, so pieceEnd() can see what follows
            // the cut.
            const std::string window = document_.text(start + at, static_cast<TextPos>(VerticalLayout::kPieceBytes) + 4);
            end = at + static_cast<TextPos>(VerticalLayout::pieceEnd(window, cp, 0));
        }
        e.pieces.push_back({at, end, nullptr});
        at = end;
        if (end >= length)
            break;
    }
    e.cut = true;
}

int LineLayoutCache::pieceCount(TextPos line) { return static_cast<int>(entry(line).pieces.size()); }

TextPos LineLayoutCache::pieceStart(TextPos line, int piece) { return entry(line).pieces[static_cast<size_t>(piece)].start; }

TextPos LineLayoutCache::pieceEnd(TextPos line, int piece) { return entry(line).pieces[static_cast<size_t>(piece)].end; }

int LineLayoutCache::pieceOf(TextPos line, TextPos offset)
{
    const auto& pieces = entry(line).pieces;
    // Finds the first piece that starts after the offset and steps back one. With starts 0, 100
    // and 200, offset 100 gives piece 1 and offset 250 gives piece 2.
    const auto it = std::upper_bound(pieces.begin(), pieces.end(), offset,
                                     [](TextPos o, const Piece& p) { return o < p.start; });
    return std::max(0, static_cast<int>(it - pieces.begin()) - 1);
}

std::string LineLayoutCache::pieceText(TextPos line, int piece)
{
    const Piece& p = entry(line).pieces[static_cast<size_t>(piece)];
    return document_.text(document_.lineStart(line) + p.start, p.end - p.start);
}

std::shared_ptr<LineLayout> LineLayoutCache::layout(TextPos line, int piece)
{
    // laidOut_ counts layouts made, not those still held, so the limit may be met early. Callers
    // that hold a shared_ptr keep their layout. This runs before p is fetched, so the layout about
    // to be returned is not dropped.
    if (laidOut_ >= kMaxLayouts) {
        // Long lines scrolled through: forget their layouts, keep their pieces.
        for (auto& [number, e] : lines_)
            for (auto& p : e.pieces)
                p.layout.reset();
        laidOut_ = 0;
    }
    Piece& p = entry(line).pieces[static_cast<size_t>(piece)];
    if (!p.layout) {
        ++laidOut_;
        const TextPos start = document_.lineStart(line) + p.start;
        const auto [a, b] = document_.textPieces(start, p.end - p.start);
        // The bytes may come in two parts; they are joined only when the second has any, which
        // saves a copy otherwise.
        if (b.empty()) {
            p.layout = VerticalLayout::layout(a, document_.codePage(), fonts_, options_);
        } else {
            std::string joined;
            joined.reserve(a.size() + b.size());
            joined.append(a).append(b);
            p.layout = VerticalLayout::layout(joined, document_.codePage(), fonts_, options_);
        }
    }
    return p.layout;
}

std::shared_ptr<LineLayout> LineLayoutCache::layoutWithInsert(TextPos line, int piece, TextPos offset,
                                                               std::string_view insert)
{
    // Works on a copy and stores nothing, so the cached layout stays that of the document's own
    // text. An offset outside the piece is moved to its nearer end.
    std::string bytes = pieceText(line, piece);
    bytes.insert(static_cast<size_t>(std::clamp<TextPos>(offset, 0, static_cast<TextPos>(bytes.size()))), insert);
    return VerticalLayout::layout(bytes, document_.codePage(), fonts_, options_);
}

bool LineLayoutCache::next(ColumnRef& ref)
{
    // Tries the column, then the piece, then the line; at the end of the document ref is left
    // unchanged.
    if (ref.column + 1 < layout(ref.line, ref.piece)->columnCount()) {
        ++ref.column;
        return true;
    }
    if (ref.piece + 1 < pieceCount(ref.line)) {
        ++ref.piece;
        ref.column = 0;
        return true;
    }
    if (ref.line + 1 < lineCount()) {
        ref = {ref.line + 1, 0, 0};
        return true;
    }
    return false;
}

bool LineLayoutCache::previous(ColumnRef& ref)
{
    if (ref.column > 0) {
        --ref.column;
        return true;
    }
    if (ref.piece > 0) {
        --ref.piece;
        // The earlier piece has to be laid out here, since its number of columns is not known
        // before.
        ref.column = layout(ref.line, ref.piece)->columnCount() - 1;
        return true;
    }
    if (ref.line > 0) {
        ref = last(ref.line - 1);
        return true;
    }
    return false;
}

ColumnRef LineLayoutCache::last(TextPos line)
{
    const int piece = pieceCount(line) - 1;
    return {line, piece, layout(line, piece)->columnCount() - 1};
}

ColumnRef LineLayoutCache::columnOf(TextPos pos, bool upstream)
{
    const TextPos line = document_.lineOfPosition(pos);
    // A position inside the line break is treated as the end of the line.
    const TextPos offset = std::min(pos, document_.lineEnd(line)) - document_.lineStart(line);
    int piece = pieceOf(line, offset);
    // At a cut the same offset ends one piece and starts the next. With a cut at 100, upstream
    // gives the last column of the piece before it, otherwise the piece that starts there is used.
    if (upstream && piece > 0 && pieceStart(line, piece) == offset) {
        --piece;
        return {line, piece, layout(line, piece)->columnCount() - 1};
    }
    const uint32_t inPiece = static_cast<uint32_t>(offset - pieceStart(line, piece));
    return {line, piece, layout(line, piece)->columnOf(inPiece, upstream)};
}

} // namespace pomira
