// Finding a byte string in a larger one fast, for searches with letter case significant.
#pragma once

#include "editor/text/VectorWidth.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace pomira {

// Compares a block of positions at a time on the pattern's first and last bytes with vector
// instructions where the processor has them, and the bytes between only where both agree; a
// short text, and the end of any text, go to a plain search.
class ExactMatcher {
public:
    static constexpr std::size_t npos = std::string_view::npos;

    explicit ExactMatcher(std::string_view pattern = {}) : pattern_(pattern) {}
    const std::string& pattern() const { return pattern_; }

    // The offset of the first occurrence of the pattern in `text` at or after `from`, or npos
    // (always for an empty pattern).
    std::size_t find(std::string_view text, std::size_t from = 0, VectorWidth width = VectorWidth::Widest) const;

private:
    std::string pattern_;
};

} // namespace pomira
