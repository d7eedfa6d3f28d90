// The option flags of the find and replace dialogs: which button raised the event, the boxes, the direction.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace pomira {

enum class TFindOption : std::uint32_t {
    frDown,
    frFindNext,
    frHideUpDown,
    frMatchCase,
    frDisableUpDown,
    frReplace,
    frReplaceAll,
    frWholeWord,
};

// A set of TFindOption flags.
class TFindOptions {
public:
    constexpr TFindOptions() = default;
    constexpr TFindOptions(std::initializer_list<TFindOption> flags)
    {
        for (TFindOption f : flags)
            bits_ |= bit(f);
    }

    constexpr bool contains(TFindOption f) const { return (bits_ & bit(f)) != 0; }
    constexpr TFindOptions& operator<<(TFindOption f)
    {
        bits_ |= bit(f);
        return *this;
    }
    constexpr bool operator==(const TFindOptions&) const = default;

private:
    static constexpr std::uint32_t bit(TFindOption f) { return std::uint32_t(1) << static_cast<std::uint32_t>(f); }
    std::uint32_t bits_ = 0;
};

} // namespace pomira
