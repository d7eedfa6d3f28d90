// What the phases of laying out one line (cells, orientation, shaping, wrapping) hand on to each other.
#pragma once

#include "editor/layout/LineLayout.h"

#include <QString>

#include <unicode/utf16.h>
#include <unicode/utypes.h>

#include <cstdint>
#include <vector>

namespace pomira {

// Flags per cell, kept in LineLayout::Cluster::flags.
enum CellFlag : uint8_t {
    kTab = 1,
    kHang = 2,        // 、。 may hang below the last cell
    kNoStart = 4,     // must not start a column (closing brackets, small kana, ー...)
    kBreakBefore = 8, // a line-break opportunity before this cell
    kSpace = 16,      // a space that may stay past the bottom at the end of a column
    kNoEnd = 32,      // must not end a column (opening brackets)
    kJoinPrev = 64,   // part of —— or ……, or of a glyph, with the cell before
    kWide = 128,      // East Asian wide or full-width: an upright cell of exactly one em
};

// How a cell stands in its column.
enum class CellMode : uint8_t { Tab, Mark, TopToBottom, Rotated, UprightCentred };

// Full-width punctuation whose glyph fills half its cell, for the spacing between neighbours;
// the ideographic space is a neighbour that gives nothing up itself.
enum class Punct : uint8_t { None, Opening, Closing, Space };

// The blank halves a punctuation cell gives up to its neighbours.
enum Trim : uint8_t { kTrimNone = 0, kTrimLead = 1, kTrimTrail = 2 };

// What a trimmed punctuation cell gives up.
struct Cut {
    float length = 0; // given up by the cell
    float shift = 0;  // the glyph's move back up the column
};

struct LayoutWork {
    double em = 0;
    QString text;
    const UChar* units = nullptr;
    int n = 0;                     // UTF-16 units
    std::vector<uint32_t> offsets; // the byte offset of each UTF-16 unit, then the length
    std::vector<int> starts;       // the first unit of each cell, then n
    std::vector<int> unitCell;     // the cell of each unit
    int count = 0;                 // cells
    std::vector<char32_t> heads;   // per cell: its first character
    std::vector<uint8_t> lineBreaks; // per cell: the Line_Break property of its first character

    std::vector<int> faces;        // per cell: the face in the font set
    std::vector<CellMode> modes;   // per cell: how it stands in the column
    std::vector<Punct> puncts;     // per cell: its kind of punctuation for the spacing
    std::vector<uint8_t> trims;    // per cell: the halves it gives up to its neighbours
    std::vector<Cut> cuts;         // per cell: what it gave up while shaping
    std::vector<Cut> endCuts;      // per cell: what a closing mark may give up at the end of a column

    // The layout being built.
    std::vector<LineLayout::Cluster> clusters; // plus one closing entry at the end of the bytes
    std::vector<LineLayout::Glyph> glyphs;
    std::vector<LineLayout::Column> columns;
    std::vector<LineLayout::Mark> marks;

    LineLayout::Cluster& cluster(int c) { return clusters[static_cast<size_t>(c)]; }
    const LineLayout::Cluster& cluster(int c) const { return clusters[static_cast<size_t>(c)]; }
    int start(int c) const { return starts[static_cast<size_t>(c)]; }
    char32_t head(int c) const { return heads[static_cast<size_t>(c)]; }
    // Empty again for the next line, keeping the room its vectors took.
    void clear()
    {
        em = 0;
        text.clear();
        units = nullptr;
        n = count = 0;
        offsets.clear();
        starts.clear();
        unitCell.clear();
        heads.clear();
        lineBreaks.clear();
        faces.clear();
        modes.clear();
        puncts.clear();
        trims.clear();
        cuts.clear();
        endCuts.clear();
        clusters.clear();
        glyphs.clear();
        columns.clear();
        marks.clear();
    }
    // Whether the cell holds its first character alone.
    bool lone(int c) const { return start(c) + U16_LENGTH(static_cast<UChar32>(head(c))) == start(c + 1); }
};

} // namespace pomira
