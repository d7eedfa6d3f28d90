// The line index: line starts in a gap vector with one lazily applied step.
#include "editor/text/LineIndex.h"

#include <algorithm>

namespace pomira {

LineIndex::LineIndex() { reset(); }

LineIndex::LineIndex(RawVector<std::uint32_t>&& starts) : starts_(std::move(starts))
{
    if (starts_.empty())
        reset();
    stepLine_ = lineCount() - 1;
}

void LineIndex::reset()
{
    starts_.clear();
    starts_.push_back(0);
    stepLine_ = 0;
    stepDelta_ = 0;
    hint_ = 0;
}

LineIndex::Pos LineIndex::lineOfPosition(Pos pos) const
{
    const Pos count = lineCount();
    // Callers mostly ask about the line they asked about last, or one close behind it.
    Pos h = std::min(hint_, count - 1);
    if (lineStart(h) <= pos) {
        for (int i = 0; i < 4; ++i, ++h) {
            if (h + 1 >= count || lineStart(h + 1) > pos)
                return hint_ = h;
        }
    }
    Pos lo = 0, hi = count - 1;
    while (lo < hi) {
        const Pos mid = lo + (hi - lo + 1) / 2;
        if (lineStart(mid) <= pos)
            lo = mid;
        else
            hi = mid - 1;
    }
    return hint_ = lo;
}

void LineIndex::moveStep(Pos line)
{
    const Pos last = lineCount() - 1;
    line = std::min(line, last);
    if (stepLine_ >= last)
        stepDelta_ = 0; // no line lacks the step
    if (stepDelta_ == 0) {
        stepLine_ = line;
        return;
    }
    if (line > stepLine_) {
        const std::uint32_t d = stepDelta_;
        starts_.forRange(static_cast<std::size_t>(stepLine_ + 1), static_cast<std::size_t>(line + 1),
                         [d](std::uint32_t& s) { s += d; });
    } else if (line < stepLine_) {
        if (stepLine_ - line <= last - stepLine_) {
            // Take the step back from the lines between: they now lack it again.
            const std::uint32_t d = stepDelta_;
            starts_.forRange(static_cast<std::size_t>(line + 1), static_cast<std::size_t>(stepLine_ + 1),
                             [d](std::uint32_t& s) { s -= d; });
        } else {
            // Cheaper to apply the step to the tail and start afresh.
            const std::uint32_t d = stepDelta_;
            starts_.forRange(static_cast<std::size_t>(stepLine_ + 1), static_cast<std::size_t>(last + 1),
                             [d](std::uint32_t& s) { s += d; });
            stepDelta_ = 0;
        }
    }
    stepLine_ = line;
}

void LineIndex::edit(Pos line, Pos removed, const Pos* newStarts, Pos inserted, Pos delta)
{
    moveStep(line);
    if (removed > 0)
        starts_.erase(static_cast<std::size_t>(line + 1), static_cast<std::size_t>(removed));
    stepDelta_ += static_cast<std::uint32_t>(delta);
    if (inserted > 0) {
        std::uint32_t buffer[256];
        Pos done = 0;
        while (done < inserted) {
            const Pos n = std::min<Pos>(inserted - done, 256);
            for (Pos i = 0; i < n; ++i)
                buffer[i] = static_cast<std::uint32_t>(newStarts[done + i]) - stepDelta_;
            starts_.insert(static_cast<std::size_t>(line + 1 + done), buffer, static_cast<std::size_t>(n));
            done += n;
        }
    }
    if (stepLine_ >= lineCount() - 1) {
        stepLine_ = lineCount() - 1;
        stepDelta_ = 0;
    }
}

} // namespace pomira
