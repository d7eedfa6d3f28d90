// One Replace All as a single edit: the pass that makes it, its undo record, and undo and redo in one pass each.
#pragma once

#include "editor/text/GapVector.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pomira {

class GapBuffer;
class LineIndex;

// The record keeps where the hits were and what they held, not the text around them: a
// position per hit, the found bytes only when some hit differs from the pattern (letter case
// ignored), and the inserted lengths only when the length limit cut some replacements.
class ReplaceAllEdit {
public:
    using Pos = std::int64_t;
    // The first match at or after `from` in the text as it stands, or a value below `from`.
    using Finder = std::function<Pos(Pos from)>;
    // The longest part of the replacement that fits into `room` bytes.
    using Fitter = std::function<std::string_view(Pos room)>;

    ReplaceAllEdit(std::string_view pattern, std::string_view replacement);

    // Replaces, in `bytes`, the match `find` gives from `from` on, then the match it gives from
    // the end of that replacement on, and so on: each search sees the text with the replacements
    // before it made, so inserted text is never searched again. A replacement that would take
    // the text beyond `maxLength` bytes is cut by `fit`. The hits are recorded as they are made,
    // so that what was done stays undoable when a later step throws.
    void run(GapBuffer& bytes, Pos from, Pos maxLength, const Finder& find, const Fitter& fit);

    Pos count() const { return static_cast<Pos>(hits_.size()); }

    // `bytes` holds the text with the edit; afterwards without it. Then the reverse.
    void undo(GapBuffer& bytes) const;
    void redo(GapBuffer& bytes) const;

    // The line starts of `bytes`, which now holds the text with the edit (`undone` false) or
    // without it (true), from `before`, the line index of the text as it was until then.
    RawVector<std::uint32_t> lineStarts(const LineIndex& before, const GapBuffer& bytes, bool undone) const;

    // The changed span: from the first hit to the end of the last, without and with the edit.
    Pos firstPosition() const { return hits_.front(); }
    Pos spanWithout() const;
    Pos spanWith() const { return spanWithout() + growth_; }
    // The length of every hit in the text without the edit.
    Pos patternLength() const { return static_cast<Pos>(pattern_.size()); }
    // The end of the last replacement, in the text with the edit.
    Pos caretAfter() const { return firstPosition() + spanWith(); }
    // Bytes with the edit less bytes without it.
    Pos growth() const { return growth_; }

    std::size_t memoryBytes() const;

private:
    Pos insertedLength(std::size_t hit) const
    {
        return inserted_.empty() ? static_cast<Pos>(replacement_.size()) : static_cast<Pos>(inserted_[hit]);
    }
    std::string_view foundText(std::size_t hit) const
    {
        return found_.empty() ? std::string_view(pattern_)
                              : std::string_view(found_).substr(hit * pattern_.size(), pattern_.size());
    }

    std::string pattern_;
    std::string replacement_;
    std::vector<std::uint32_t> hits_; // positions in the text without the edit, increasing
    std::string found_;               // pattern-long bytes of every hit, or empty: each was the pattern
    std::vector<std::uint32_t> inserted_; // bytes inserted at every hit, or empty: each got the whole replacement
    Pos growth_ = 0;
};

} // namespace pomira
