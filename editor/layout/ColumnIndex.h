// Where each line stands among the view's columns: estimated per block of lines, refined when idle.
#pragma once

#include "editor/text/TextDocument.h"

#include <cstdint>
#include <vector>

namespace pomira {

// Column counts of lines that are not laid out are estimated from their byte lengths; blocks
// of lines start with an estimate from the block's total bytes alone and are refined line by
// line in idle slices. Edits cost O(1): they only mark blocks for recounting.
class ColumnIndex {
public:
    static constexpr TextPos kBlockLines = 256;

    explicit ColumnIndex(const TextDocument& document) : document_(document) {}

    // Wrapping at `columnHeight` device pixels (0: off), text at about `pixelsPerByte` down the column.
    void setMetrics(double columnHeight, double pixelsPerByte);
    void reset();
    void textChanged(const TextChange& change);

    // The estimated columns of a line of `length` bytes.
    std::int64_t estimate(TextPos length) const;
    std::int64_t columnsBefore(TextPos line);
    std::int64_t total();
    // The line that holds the estimated column `column`, and the columns before that line.
    TextPos lineAt(std::int64_t column, std::int64_t* before);

    // Refines estimates for up to `milliseconds`; false when everything is refined.
    bool refine(int milliseconds);

private:
    void update();
    TextPos blockCount() const;
    std::int64_t coarse(TextPos block) const;
    std::int64_t fine(TextPos block) const;

    const TextDocument& document_;
    double columnHeight_ = 0;
    double pixelsPerByte_ = 8;
    std::vector<std::int64_t> columns_; // per block
    std::vector<bool> refined_;
    std::vector<std::int64_t> prefix_;  // columns before each block
    TextPos dirtyFrom_ = 0;             // blocks from here on are recounted
    std::vector<TextPos> dirtyBlocks_;  // and these
    TextPos refineNext_ = 0;
};

} // namespace pomira
