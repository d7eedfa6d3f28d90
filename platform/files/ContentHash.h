// A 64-bit hash of a byte stream, fed in pieces of any length: the same bytes give the same value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pomira {

// Tells whether a file still holds what a record says it held; not for anything a foe chooses.
// The value is kept on disk, so the algorithm must never change.
class ContentHash {
public:
    ContentHash();
    void add(std::string_view bytes);
    std::uint64_t value() const;

    static std::uint64_t of(std::string_view bytes)
    {
        ContentHash hash;
        hash.add(bytes);
        return hash.value();
    }

private:
    static constexpr std::size_t Stripe = 32;
    void addStripe(const unsigned char* p);

    std::uint64_t lanes_[4];
    unsigned char pending_[Stripe];
    std::size_t pendingLength_ = 0;
    std::uint64_t total_ = 0;
};

} // namespace pomira
