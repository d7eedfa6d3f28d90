// Column wrapping: tab stops, hanging 、。 and spaces, kinsoku breaks, and trims given back at column ends.
#include "editor/layout/ColumnWrapper.h"

#include "editor/layout/VerticalLayout.h"

#include <algorithm>
#include <cmath>

namespace pomira {

namespace {

constexpr double kSlack = 0.01;

} // namespace

void ColumnWrapper::wrap(LayoutWork& w, const LayoutOptions& options) { ColumnWrapper(w, options).run(); }

ColumnWrapper::ColumnWrapper(LayoutWork& w, const LayoutOptions& options)
    : w_(w), options_(options), wraps_(options.columnHeight > 0), height_(options.columnHeight),
      tabStop_(w.em * (options.tabCells > 0 ? options.tabCells : VerticalLayout::kTabCells))
{
}

void ColumnWrapper::run()
{
    for (int c = 0; c < w_.count;) {
        // A mark at either end of a column takes its whole cell again: the half it gave up
        // belonged to a neighbour that now stands in the other column.
        if (wraps_ && c == columnStart_ && c > 0 && (w_.trims[static_cast<size_t>(c)] & kTrimLead))
            untrim(c);
        const double advance = advanceOf(c);
        if (wraps_ && c > columnStart_ && along_ + advance > height_ + kSlack) {
            c = overflow(c, advance);
            continue;
        }
        place(c, advance);
        ++c;
    }
    if (columnStart_ < w_.count || w_.columns.empty())
        w_.columns.push_back({columnStart_, w_.count, along_});
    w_.cluster(w_.count).along = static_cast<float>(along_);
}

double ColumnWrapper::advanceOf(int c) const
{
    const auto& cl = w_.cluster(c);
    if (!(cl.flags & kTab))
        return cl.advance;
    const double at = along_ + options_.startAlong;
    const double toStop = (std::floor(at / tabStop_ + 1e-6) + 1) * tabStop_ - at;
    // A tab at the top of a column shorter than one stop fills the column.
    return wraps_ && c == columnStart_ ? std::min(toStop, height_) : toStop;
}

// Whether a column may start at cell c (its end included).
bool ColumnWrapper::mayStart(int c) const
{
    return c >= w_.count || (w_.cluster(c).flags & (kBreakBefore | kSpace | kTab));
}

int ColumnWrapper::overflow(int c, double advance)
{
    // A space, or one 、。 when what follows may start the next column, stands past the bottom.
    const auto flags = w_.cluster(c).flags;
    if ((flags & kSpace) || ((flags & kHang) && mayStart(c + 1))) {
        place(c, advance);
        endColumn(c + 1, along_);
        return c + 1;
    }
    // A closing bracket (or a 、。 that may not hang) that fits in half its cell stays, as JLREQ
    // sets closing marks at a line's end.
    const Cut& half = w_.endCuts[static_cast<size_t>(c)];
    if (half.length > 0 && along_ + advance - half.length <= height_ + kSlack) {
        halve(c);
        place(c, w_.cluster(c).advance);
        return c + 1;
    }
    const int b = breakBefore(c);
    // Marks that go on to the next column take their whole cells again.
    while (!halved_.empty() && halved_.back() >= b) {
        unhalve(halved_.back());
        halved_.pop_back();
    }
    const auto& last = w_.cluster(b - 1);
    if ((w_.trims[static_cast<size_t>(b) - 1] & kTrimTrail)
        && last.along + last.advance + w_.cuts[static_cast<size_t>(b) - 1].length <= height_ + kSlack)
        untrim(b - 1);
    endColumn(b, static_cast<double>(last.along) + last.advance);
    return b;
}

int ColumnWrapper::breakBefore(int c) const
{
    const auto flags = [this](int i) { return w_.cluster(i).flags; };
    int b = c;
    while (b > columnStart_ && !(flags(b) & kBreakBefore))
        --b;
    if (b > columnStart_)
        return b;
    // No opportunity: a forced break, but not before a mark that may not start a column nor
    // after one that may not end it.
    b = c;
    while (b - 1 > columnStart_ && ((flags(b) & (kNoStart | kJoinPrev)) || (flags(b - 1) & kNoEnd)))
        --b;
    // A run that nothing may start at all (ーーー...) fills the column instead.
    if (b - 1 == columnStart_ && (flags(b) & (kNoStart | kJoinPrev)))
        b = c;
    return b;
}

void ColumnWrapper::untrim(int c)
{
    giveBack(c, w_.cuts[static_cast<size_t>(c)], 1);
    w_.cuts[static_cast<size_t>(c)] = {};
}

void ColumnWrapper::halve(int c)
{
    giveBack(c, w_.endCuts[static_cast<size_t>(c)], -1);
    halved_.push_back(c);
}

void ColumnWrapper::unhalve(int c) { giveBack(c, w_.endCuts[static_cast<size_t>(c)], 1); }

void ColumnWrapper::giveBack(int c, const Cut& cut, int sign)
{
    auto& cl = w_.cluster(c);
    cl.advance += static_cast<float>(sign) * cut.length;
    for (uint32_t g = cl.firstGlyph; g < w_.cluster(c + 1).firstGlyph; ++g)
        (w_.glyphs[g].mode == LineLayout::Rotated ? w_.glyphs[g].x : w_.glyphs[g].y) += static_cast<float>(sign) * cut.shift;
}

void ColumnWrapper::place(int c, double advance)
{
    auto& cl = w_.cluster(c);
    cl.along = static_cast<float>(along_);
    cl.advance = static_cast<float>(advance);
    along_ += advance;
}

void ColumnWrapper::endColumn(int end, double length)
{
    halved_.clear();
    w_.columns.push_back({columnStart_, end, length});
    columnStart_ = end;
    along_ = 0;
}

} // namespace pomira
