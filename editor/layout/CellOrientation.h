// Chooses each cell's face and how it stands in the column, and the punctuation spacing that follows from them.
#pragma once

#include "editor/layout/LayoutWork.h"

namespace pomira {

class FontSet;

class CellOrientation {
public:
    // Faces, modes and kinds of punctuation of the cells that are not tabs or marks, the breaks
    // before leaders that those decide, and the trims of adjacent punctuation.
    static void choose(LayoutWork& w, FontSet& fonts);

private:
    static void chooseCell(LayoutWork& w, int c, FontSet& fonts);
    static void allowBreaksBeforeLeaders(LayoutWork& w);
    static void decideTrims(LayoutWork& w);
};

} // namespace pomira
