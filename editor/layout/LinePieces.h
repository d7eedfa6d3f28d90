// The pieces of one long line in the layout cache: those cut from its start, those kept from before an edit, and an island far from them.
#pragma once

#include "editor/layout/LineLayout.h"
#include "editor/text/TextDocument.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pomira {

// A piece of a line: its bytes and what laying them out gave.
struct LinePiece {
    TextPos start;
    TextPos end;
    TextPos reach;     // an edit before here changes the piece
    double along;      // wrapping off: where the piece starts down the column
    double length;     // wrapping off: how far down the column it reaches from there
    bool tabs;         // its cells depend on `along`
    int columns;       // wrapping on: its columns
    int columnsBefore; // wrapping on: the columns before it from the start of its run of pieces
    std::shared_ptr<LineLayout> layout;
};

// Pieces are numbered from 0 from the line's start on, island pieces from kIslandPieces on.
struct LinePieces {
    // Island pieces are numbered from here on, from kIslandFirst when the island is made (going
    // down as it grows back).
    static constexpr int kIslandPieces = 1 << 29;
    static constexpr int kIslandFirst = 1 << 30;

    std::vector<LinePiece> pieces; // cut from the line's start on
    std::vector<LinePiece> stale;  // pieces after an edit, taken back when a new cut meets one
    bool complete = false;         // pieces reach the line's end
    std::vector<LinePiece> island; // cut from a place far past `pieces`
    bool islandOn = false;         // an island is there (its pieces may all be gone after an edit)
    TextPos islandStart = 0;       // where its first piece starts
    double islandAlong = 0;        // wrapping off: how far down the column, estimated
    int islandFirst = kIslandFirst; // the number of island[0]
    bool islandComplete = false;    // the island reaches the line's end

    // The piece numbered `piece`; null when there is none.
    LinePiece* find(int piece);
    // The nearest piece to `piece` that exists.
    int clamp(int piece) const;
    void dropIsland();
    // The island pieces' counts of columns before them, from island[0].
    void renumberIsland();
    // After a change at `at` (of the line's bytes) that removed up to `removedEnd` and moved what
    // follows by `delta`: the pieces it touched go, those after it (`keepAfter`: the line goes on
    // after the change) wait to be taken back.
    void trim(TextPos at, TextPos removedEnd, TextPos delta, bool keepAfter);
    // How far down the column a byte takes, by the pieces cut from the start (`em`: none yet).
    double alongPerByte(double em) const;

    // The index of the piece of `of` that holds `offset`, or shows `along`.
    static int byStart(const std::vector<LinePiece>& of, TextPos offset);
    static int byAlong(const std::vector<LinePiece>& of, double along);
};

} // namespace pomira
