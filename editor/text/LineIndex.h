// The first byte of every line, with length changes applied lazily from one pending step.
#pragma once

#include "editor/text/GapVector.h"

#include <cstdint>
#include <vector>

namespace pomira {

// Line starts are kept as 32-bit values with wrap-around arithmetic: a text never exceeds 2^30
// bytes, so the true start is always the stored value plus the pending step, modulo 2^32. Lines
// behind `stepLine_` still lack `stepDelta_`; moving the step costs the distance it moves, so an
// edit near the previous edit is cheap however many lines the text has.
class LineIndex {
public:
    using Pos = std::int64_t;

    LineIndex();
    // Line starts as a load found them: starts[0] is 0, then increasing.
    explicit LineIndex(RawVector<std::uint32_t>&& starts);

    Pos lineCount() const { return static_cast<Pos>(starts_.size()); }
    // 0 <= line < lineCount().
    Pos lineStart(Pos line) const
    {
        const std::uint32_t s = starts_[static_cast<std::size_t>(line)];
        return line > stepLine_ ? static_cast<std::uint32_t>(s + stepDelta_) : s;
    }
    // The last line whose start is at or before pos.
    Pos lineOfPosition(Pos pos) const;

    // One edit: the lines line+1 .. line+removed are gone, the lines whose starts are given
    // (positions in the changed text, increasing) follow `line`, and every later line moves by delta.
    void edit(Pos line, Pos removed, const Pos* newStarts, Pos inserted, Pos delta);

    void reset();
    std::size_t memoryBytes() const { return starts_.memoryBytes(); }

private:
    void moveStep(Pos line);

    GapVector<std::uint32_t> starts_;
    Pos stepLine_ = 0;
    std::uint32_t stepDelta_ = 0;
    mutable Pos hint_ = 0;
};

} // namespace pomira
