// Where runs of CP932 bytes that could each lead a pair start, kept for the runs a long way back
// from the positions asked about, so that a step back inside a run of a million such bytes costs
// no more than a step forward.
#pragma once

#include "editor/text/GapBuffer.h"

#include <array>
#include <cstdint>

namespace pomira {

class LeadByteRuns {
public:
    using Pos = std::int64_t;

    // The nearest position at or before `pos` that follows a byte that cannot lead a pair (or 0):
    // a character start from which the bytes up to `pos` pair off. Close runs are found by looking
    // back; a long one is found once, then remembered as far as it has been seen.
    Pos runStart(const GapBuffer& bytes, Pos pos);

    // `removed` bytes at `position` were replaced by `inserted` bytes: what the change touched is
    // forgotten, what follows it moves.
    void textChanged(Pos position, Pos removed, Pos inserted);
    void clear() { runs_ = {}; }

    static bool canLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

private:
    // Every byte of [start, reach) could lead a pair, and the byte before start could not.
    struct Run {
        Pos start = -1;
        Pos reach = -1;
    };
    static Pos scanBack(const GapBuffer& bytes, Pos pos, Pos limit);

    std::array<Run, 4> runs_{};
    size_t next_ = 0;
};

} // namespace pomira
