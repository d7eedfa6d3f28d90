// Block estimates of the view's columns, their prefix sums and the idle refinement.
#include "editor/layout/ColumnIndex.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace pomira {

// Keeps a column count per block of lines and running sums over them, so that a line can be turned
// into a column position and back without laying text out. Edits and resets only mark blocks;
// columnsBefore(), total(), lineAt() and refine() call update() first, which recounts what is
// marked and mends the sums. A block starts with a coarse count from its total bytes, and refine()
// later replaces it by the sum of its lines' estimates. columnsBefore() and lineAt() must share
// out a block's columns by the same rule, or positions would not convert back.
void ColumnIndex::setMetrics(double columnHeight, double pixelsPerByte)
{
    columnHeight_ = columnHeight;
    pixelsPerByte_ = pixelsPerByte;
    reset();
}

void ColumnIndex::reset()
{
    columns_.clear();
    refined_.clear();
    prefix_.clear();
    dirtyFrom_ = 0;
    dirtyBlocks_.clear();
    refineNext_ = 0;
}

// An edit that adds or removes lines shifts every later line across block borders, so all blocks
// from there on are recounted; any other edit touches one block. Typing in one place adds its
// block just once.
void ColumnIndex::textChanged(const TextChange& change)
{
    const TextPos block = change.firstLine / kBlockLines;
    if (change.linesInserted != 0 || change.linesRemoved != 0)
        dirtyFrom_ = std::min(dirtyFrom_, block);
    else if (block < dirtyFrom_ && (dirtyBlocks_.empty() || dirtyBlocks_.back() != block))
        dirtyBlocks_.push_back(block);
    // Past 64 scattered blocks the list is folded into dirtyFrom_: more is recounted, but the list
    // stays short.
    if (dirtyBlocks_.size() > 64) {
        dirtyFrom_ = std::min(dirtyFrom_, *std::min_element(dirtyBlocks_.begin(), dirtyBlocks_.end()));
        dirtyBlocks_.clear();
    }
    // Blocks recounted by update() may lose their refinement, so refine() has to pass them again.
    refineNext_ = std::min(refineNext_, block);
}

// Rounds up, and an empty line still takes one column. With a height of 800 and 8 pixels per byte,
// 250 bytes give 2.5, so 3 columns.
std::int64_t ColumnIndex::estimate(TextPos length) const
{
    // A line without wrapping is one column however long it is.
    if (columnHeight_ <= 0)
        return 1;
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(length * pixelsPerByte_ / columnHeight_)));
}

TextPos ColumnIndex::blockCount() const { return (document_.lineCount() + kBlockLines - 1) / kBlockLines; }

std::int64_t ColumnIndex::coarse(TextPos block) const
{
    const TextPos first = block * kBlockLines;
    const TextPos end = std::min(first + kBlockLines, document_.lineCount());
    const TextPos lines = end - first;
    // Takes off the two bytes of each line break between the block's lines.
    const TextPos bytes = document_.lineEnd(end - 1) - document_.lineStart(first) - 2 * (lines - 1);
    if (columnHeight_ <= 0)
        return lines;
    // Half a column per line stands for the rounding up that fine() does line by line: 256 lines
    // of 76800 bytes at 8 pixels per byte and height 800 give 128 + 768 = 896.
    const double columns = lines * 0.5 + bytes * pixelsPerByte_ / columnHeight_;
    return std::max<std::int64_t>(lines, static_cast<std::int64_t>(columns));
}

std::int64_t ColumnIndex::fine(TextPos block) const
{
    const TextPos first = block * kBlockLines;
    const TextPos end = std::min(first + kBlockLines, document_.lineCount());
    std::int64_t sum = 0;
    for (TextPos line = first; line < end; ++line)
        sum += estimate(document_.lineEnd(line) - document_.lineStart(line));
    return sum;
}

void ColumnIndex::update()
{
    const TextPos blocks = blockCount();
    const auto n = static_cast<size_t>(blocks);
    if (columns_.size() != n || dirtyFrom_ < blocks || !dirtyBlocks_.empty() || prefix_.size() != n + 1) {
        // Blocks beyond the old size have no count yet, so counting starts there even if
        // dirtyFrom_ is higher.
        const auto from = static_cast<size_t>(std::min<TextPos>(dirtyFrom_, static_cast<TextPos>(columns_.size())));
        columns_.resize(n);
        refined_.resize(n);
        for (size_t b = from; b < n; ++b) {
            columns_[b] = coarse(static_cast<TextPos>(b));
            refined_[b] = false;
        }
        size_t lowest = from;
        for (TextPos b : dirtyBlocks_) {
            if (b < blocks) {
                const auto i = static_cast<size_t>(b);
                // An edit within a line keeps the block's refinement, at the cost of one pass over
                // its lines.
                columns_[i] = refined_[i] ? fine(b) : coarse(b);
                lowest = std::min(lowest, i);
            }
        }
        dirtyBlocks_.clear();
        dirtyFrom_ = blocks;
        prefix_.resize(n + 1);
        prefix_[0] = 0;
        for (size_t b = std::min(lowest, n); b < n; ++b)
            prefix_[b + 1] = prefix_[b] + columns_[b];
    }
}

std::int64_t ColumnIndex::columnsBefore(TextPos line)
{
    update();
    // A line past the last block gets the index one past the end, where prefix_ holds the total.
    const TextPos block = std::min<TextPos>(line / kBlockLines, static_cast<TextPos>(columns_.size()));
    std::int64_t sum = prefix_[static_cast<size_t>(block)];
    const TextPos end = std::min(line, document_.lineCount());
    if (block < static_cast<TextPos>(columns_.size()) && refined_[static_cast<size_t>(block)]) {
        for (TextPos l = block * kBlockLines; l < end; ++l)
            sum += estimate(document_.lineEnd(l) - document_.lineStart(l));
    } else if (end > block * kBlockLines && block < static_cast<TextPos>(columns_.size())) {
        // In a coarse block: its share by lines.
        const TextPos first = block * kBlockLines;
        const TextPos lines = std::min(first + kBlockLines, document_.lineCount()) - first;
        sum += columns_[static_cast<size_t>(block)] * (end - first) / std::max<TextPos>(1, lines);
    }
    return sum;
}

std::int64_t ColumnIndex::total()
{
    update();
    return prefix_.back();
}

// Columns below 0 or past the total give the first or last line. prefix_ rises strictly, as a
// block has at least one column per line, so the entry before the upper bound is the block that
// holds `column`.
TextPos ColumnIndex::lineAt(std::int64_t column, std::int64_t* before)
{
    update();
    const auto it = std::upper_bound(prefix_.begin(), prefix_.end(), column);
    TextPos block = std::max<TextPos>(0, static_cast<TextPos>(it - prefix_.begin()) - 1);
    block = std::min<TextPos>(block, std::max<TextPos>(0, static_cast<TextPos>(columns_.size()) - 1));
    const TextPos first = block * kBlockLines;
    const TextPos end = std::min(first + kBlockLines, document_.lineCount());
    std::int64_t sum = prefix_[static_cast<size_t>(block)];
    if (!refined_.empty() && !refined_[static_cast<size_t>(block)]) {
        const std::int64_t inBlock = columns_[static_cast<size_t>(block)];
        const TextPos lines = end - first;
        // The last line whose share, as columnsBefore() counts it, starts at or before `column`.
        TextPos line = first + (inBlock > 0 ? ((column - sum + 1) * lines - 1) / inBlock : 0);
        line = std::clamp<TextPos>(line, first, end - 1);
        if (before)
            *before = sum + inBlock * (line - first) / std::max<TextPos>(1, lines);
        return line;
    }
    for (TextPos line = first; line < end; ++line) {
        const std::int64_t c = estimate(document_.lineEnd(line) - document_.lineStart(line));
        if (column < sum + c || line + 1 == end) {
            if (before)
                *before = sum;
            return line;
        }
        sum += c;
    }
    if (before)
        *before = sum;
    return std::max<TextPos>(0, end - 1);
}

// The clock is read between blocks, so a slice may overrun by one block's count.
bool ColumnIndex::refine(int milliseconds)
{
    update();
    QElapsedTimer clock;
    clock.start();
    const auto n = static_cast<TextPos>(columns_.size());
    TextPos lowest = n;
    while (refineNext_ < n && clock.elapsed() < milliseconds) {
        const auto i = static_cast<size_t>(refineNext_);
        if (!refined_[i]) {
            columns_[i] = fine(refineNext_);
            refined_[i] = true;
            lowest = std::min(lowest, refineNext_);
        }
        ++refineNext_;
    }
    // The sums are mended once per slice, from the lowest block that changed.
    for (auto b = static_cast<size_t>(lowest); b < static_cast<size_t>(n); ++b)
        prefix_[b + 1] = prefix_[b] + columns_[b];
    return refineNext_ < n;
}

} // namespace pomira
