// The option flags of the find and replace dialogs: which button raised the event, the boxes, the direction.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace pomira {

enum class FindOption : std::uint32_t {
    Down,
    FindNext,
    HideDirection,
    MatchCase,
    DisableDirection,
    Replace,
    ReplaceAll,
    WholeWord,
};

// A set of FindOption flags.
class FindOptions {
public:
    constexpr FindOptions() = default;
    constexpr FindOptions(std::initializer_list<FindOption> flags)
    {
        for (FindOption f : flags)
            bits_ |= bit(f);
    }

    constexpr bool contains(FindOption f) const { return (bits_ & bit(f)) != 0; }
    constexpr FindOptions& operator<<(FindOption f)
    {
        bits_ |= bit(f);
        return *this;
    }
    constexpr bool operator==(const FindOptions&) const = default;

private:
    static constexpr std::uint32_t bit(FindOption f) { return std::uint32_t(1) << static_cast<std::uint32_t>(f); }
    std::uint32_t bits_ = 0;
};

} // namespace pomira
