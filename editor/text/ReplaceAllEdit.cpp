// Replace All in place: the gap follows the hits forward (backward for undo), so every byte moves once.
#include "editor/text/ReplaceAllEdit.h"

#include "editor/text/GapBuffer.h"
#include "editor/text/LineIndex.h"

#include <algorithm>
#include <cstring>

namespace pomira {

namespace {
bool holdsLineBreakByte(std::string_view text)
{
    return std::memchr(text.data(), '\r', text.size()) || std::memchr(text.data(), '\n', text.size());
}
} // namespace

ReplaceAllEdit::ReplaceAllEdit(std::string_view pattern, std::string_view replacement)
    : pattern_(pattern), replacement_(replacement)
{
}

void ReplaceAllEdit::run(GapBuffer& bytes, Pos from, Pos maxLength, const Finder& find, const Fitter& fit)
{
    const Pos m = patternLength();
    const auto fullLength = static_cast<std::uint32_t>(replacement_.size());
    for (;;) {
        const Pos at = find(from);
        if (at < from)
            return;
        const std::size_t hitsBefore = hits_.size(), foundBefore = found_.size(), insertedBefore = inserted_.size();
        std::string_view with = replacement_;
        try {
            const auto [first, second] = bytes.pieces(at, m);
            const bool same = second.empty() ? first == pattern_
                                             : pattern_.compare(0, first.size(), first) == 0 &&
                                                   pattern_.compare(first.size(), std::string::npos, second) == 0;
            if (!same && found_.empty()) {
                for (std::size_t i = 0; i < hits_.size(); ++i)
                    found_ += pattern_;
            }
            if (!same || !found_.empty()) {
                found_ += first;
                found_ += second;
            }
            const bool cut = static_cast<Pos>(with.size()) > maxLength - (bytes.length() - m);
            if (cut) {
                with = fit(maxLength - (bytes.length() - m));
                if (inserted_.empty())
                    inserted_.assign(hits_.size(), fullLength);
            }
            if (cut || !inserted_.empty())
                inserted_.push_back(static_cast<std::uint32_t>(with.size()));
            hits_.push_back(static_cast<std::uint32_t>(at - growth_));
            bytes.replace(at, m, with);
        } catch (...) {
            // The text is as the hits before this one left it; so is the record.
            hits_.resize(hitsBefore);
            found_.resize(foundBefore);
            inserted_.resize(insertedBefore);
            throw;
        }
        growth_ += static_cast<Pos>(with.size()) - m;
        from = at + static_cast<Pos>(with.size());
    }
}

void ReplaceAllEdit::undo(GapBuffer& bytes) const
{
    // Room for the whole sweep first, so that it cannot fail half-way.
    if (growth_ < 0)
        bytes.grow(bytes.length() - growth_ + 1);
    const Pos m = patternLength();
    Pos shift = growth_;
    for (std::size_t i = hits_.size(); i-- > 0;) {
        const Pos inserted = insertedLength(i);
        shift -= inserted - m;
        bytes.replace(hits_[i] + shift, inserted, foundText(i));
    }
}

void ReplaceAllEdit::redo(GapBuffer& bytes) const
{
    if (growth_ > 0)
        bytes.grow(bytes.length() + growth_ + 1);
    const Pos m = patternLength();
    const std::string_view replacement = replacement_;
    Pos shift = 0;
    for (std::size_t i = 0; i < hits_.size(); ++i) {
        const Pos inserted = insertedLength(i);
        bytes.replace(hits_[i] + shift, m, replacement.substr(0, static_cast<std::size_t>(inserted)));
        shift += inserted - m;
    }
}

RawVector<std::uint32_t> ReplaceAllEdit::lineStarts(const LineIndex& before, const GapBuffer& bytes, bool undone) const
{
    // A line start p depends on the bytes at p-2 and p-1 only. Starts whose two bytes lie in the
    // same unchanged run are moved; those in (hit, hit end + 1] are found again from the new bytes.
    const Pos m = patternLength();
    const Pos oldLines = before.lineCount();
    const Pos length = bytes.length();
    RawVector<std::uint32_t> starts;
    starts.reserve(static_cast<std::size_t>(oldLines));
    starts.push_back(0);
    if (!replacement_.empty() && inserted_.empty() && !holdsLineBreakByte(pattern_) &&
        !holdsLineBreakByte(replacement_) && !holdsLineBreakByte(found_)) {
        // No hit makes or breaks a line: every start moves by what the hits before it changed.
        const Pos growth = static_cast<Pos>(replacement_.size()) - m;
        std::size_t i = 0;
        Pos shift = 0;
        for (Pos line = 1; line < oldLines; ++line) {
            const Pos start = before.lineStart(line);
            while (i < hits_.size() && static_cast<Pos>(hits_[i]) + (undone ? shift : 0) < start) {
                shift += growth;
                ++i;
            }
            starts.push_back(static_cast<std::uint32_t>(start + (undone ? -shift : shift)));
        }
        return starts;
    }
    Pos next = 1;  // the next line of `before` to move or drop
    Pos shift = 0; // positions with the edit less positions without it, up to the current hit
    Pos delta = 0; // new positions less old ones, up to the current hit
    for (std::size_t i = 0; i < hits_.size(); ++i) {
        const Pos inserted = insertedLength(i);
        const Pos without = hits_[i];
        const Pos with = without + shift;
        const Pos oldAt = undone ? with : without;
        const Pos oldEnd = oldAt + (undone ? inserted : m);
        const Pos newAt = undone ? without : with;
        const Pos newEnd = newAt + (undone ? m : inserted);
        while (next < oldLines && before.lineStart(next) <= oldAt)
            starts.push_back(static_cast<std::uint32_t>(before.lineStart(next++) + delta));
        while (next < oldLines && before.lineStart(next) <= oldEnd + 1)
            ++next;
        // Adjacent hits share the start between them: it is taken once.
        for (Pos q = std::max<Pos>(newAt - 1, 0); q < newEnd && q + 1 < length; ++q)
            if (bytes.at(q) == '\r' && bytes.at(q + 1) == '\n' && q + 2 > static_cast<Pos>(starts.back()))
                starts.push_back(static_cast<std::uint32_t>(q + 2));
        shift += inserted - m;
        delta += (newEnd - newAt) - (oldEnd - oldAt);
    }
    while (next < oldLines)
        starts.push_back(static_cast<std::uint32_t>(before.lineStart(next++) + delta));
    return starts;
}

ReplaceAllEdit::Pos ReplaceAllEdit::spanWithout() const
{
    return static_cast<Pos>(hits_.back()) + patternLength() - static_cast<Pos>(hits_.front());
}

std::size_t ReplaceAllEdit::memoryBytes() const
{
    return sizeof(*this) + pattern_.capacity() + replacement_.capacity() + hits_.capacity() * sizeof(std::uint32_t) +
           found_.capacity() + inserted_.capacity() * sizeof(std::uint32_t);
}

} // namespace pomira
