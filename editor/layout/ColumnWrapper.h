// Places shaped cells down columns: tab stops from each column's top, wrapping at the height with kinsoku.
#pragma once

#include "editor/layout/LayoutWork.h"

#include <vector>

namespace pomira {

struct LayoutOptions;

class ColumnWrapper {
public:
    // The place of every cell down its column, and the columns.
    static void wrap(LayoutWork& w, const LayoutOptions& options);

private:
    ColumnWrapper(LayoutWork& w, const LayoutOptions& options);
    void run();
    double advanceOf(int c) const;
    bool mayStart(int c) const;
    // Cell c does not fit below the column's last cell: ends the column, returns the next cell.
    int overflow(int c, double advance);
    // Where the column that cell c overflows ends: before a break opportunity, else where kinsoku allows.
    int breakBefore(int c) const;
    void untrim(int c);
    // Cell c set in half its cell at the column's end, or whole again.
    void halve(int c);
    void unhalve(int c);
    // Cell c takes `cut` back (sign 1) or gives it up (sign -1).
    void giveBack(int c, const Cut& cut, int sign);
    void place(int c, double advance);
    void endColumn(int end, double length);

    LayoutWork& w_;
    const LayoutOptions& options_;
    const bool wraps_;
    const double height_;
    const double tabStop_;
    int columnStart_ = 0;
    double along_ = 0;
    std::vector<int> halved_; // closing marks at the end of the column being filled, in half their cells
};

} // namespace pomira
