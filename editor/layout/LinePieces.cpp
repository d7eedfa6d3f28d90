// A long line's pieces: numbering, lookups, and what an edit keeps of them.
#include "editor/layout/LinePieces.h"

#include <algorithm>

namespace pomira {

LinePiece* LinePieces::find(int piece)
{
    if (piece < kIslandPieces)
        return piece >= 0 && piece < static_cast<int>(pieces.size()) ? &pieces[static_cast<size_t>(piece)] : nullptr;
    const int index = piece - islandFirst;
    return islandOn && index >= 0 && index < static_cast<int>(island.size()) ? &island[static_cast<size_t>(index)] : nullptr;
}

int LinePieces::clamp(int piece) const
{
    if (piece >= kIslandPieces && islandOn && !island.empty())
        return std::clamp(piece, islandFirst, islandFirst + static_cast<int>(island.size()) - 1);
    return std::clamp(piece, 0, static_cast<int>(pieces.size()) - 1);
}

void LinePieces::dropIsland()
{
    island.clear();
    islandOn = false;
    islandComplete = false;
    islandFirst = kIslandFirst;
}

void LinePieces::renumberIsland()
{
    int before = 0;
    for (LinePiece& p : island) {
        p.columnsBefore = before;
        before += p.columns;
    }
    if (!island.empty()) {
        islandStart = island.front().start;
        islandAlong = island.front().along;
    }
}

void LinePieces::trim(TextPos at, TextPos removedEnd, TextPos delta, bool keepAfter)
{
    // Pieces whose layout ends before the change stay; pieces after it (with wrapping on, those
    // that start a column) wait to be taken back by a new cut that meets one of them.
    size_t keep = 0;
    while (keep < pieces.size() && pieces[keep].reach <= at)
        ++keep;
    std::vector<LinePiece> kept;
    const auto sortOut = [&](LinePiece& p) {
        if (p.reach <= at) {
            kept.push_back(std::move(p));
        } else if (keepAfter && p.start >= removedEnd) {
            p.start += delta;
            p.end += delta;
            p.reach += delta;
            kept.push_back(std::move(p));
        }
    };
    for (size_t i = keep; i < pieces.size(); ++i)
        sortOut(pieces[i]);
    for (auto& p : stale)
        sortOut(p);
    pieces.resize(keep);
    std::sort(kept.begin(), kept.end(), [](const LinePiece& a, const LinePiece& b) { return a.start < b.start; });
    stale = std::move(kept);
    complete = false;
    // An island after the change moves with its text; one the change reaches keeps the pieces
    // before it and is cut again from there.
    if (!islandOn)
        return;
    if (islandStart >= removedEnd && keepAfter) {
        islandStart += delta;
        for (LinePiece& p : island) {
            p.start += delta;
            p.end += delta;
            p.reach += delta;
        }
    } else if (islandStart < at) {
        size_t before = 0;
        while (before < island.size() && island[before].reach <= at)
            ++before;
        island.resize(before);
        islandComplete = false;
    } else {
        dropIsland();
    }
}

double LinePieces::alongPerByte(double em) const
{
    const LinePiece& last = pieces.back();
    if (last.end > 0 && last.along + last.length > 0)
        return (last.along + last.length) / static_cast<double>(last.end);
    return em * 0.4;
}

int LinePieces::byStart(const std::vector<LinePiece>& of, TextPos offset)
{
    const auto it = std::upper_bound(of.begin(), of.end(), offset, [](TextPos o, const LinePiece& p) { return o < p.start; });
    return std::max(0, static_cast<int>(it - of.begin()) - 1);
}

int LinePieces::byAlong(const std::vector<LinePiece>& of, double along)
{
    const auto it = std::upper_bound(of.begin(), of.end(), along, [](double a, const LinePiece& p) { return a < p.along; });
    return std::max(0, static_cast<int>(it - of.begin()) - 1);
}

} // namespace pomira
