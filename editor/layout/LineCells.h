// Cuts a line into cells (grapheme clusters) and flags what the characters alone decide: breaks, kinsoku, tabs, marks.
#pragma once

#include "editor/layout/LayoutWork.h"

#include <string_view>

namespace pomira {

class Shaper;

class LineCells {
public:
    // Fills the cells of `w.text` (the line `bytes` in UTF-16): their units, clusters, flags and
    // break opportunities; tabs and control characters get their modes, the marks their labels.
    static void find(LayoutWork& w, std::string_view bytes, Shaper& shaper);

private:
    static void findClusters(LayoutWork& w, Shaper& shaper);
    static void findBreaks(LayoutWork& w, Shaper& shaper);
    static void flagCell(LayoutWork& w, int c);
    static void findMark(LayoutWork& w, int c, std::string_view bytes);
};

} // namespace pomira
