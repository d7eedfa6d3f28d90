// The content hash: four lanes of multiply-rotate rounds over 32-byte stripes, then a final mix.
#include "platform/files/ContentHash.h"

#include <algorithm>
#include <cstring>

namespace pomira {

namespace {

constexpr std::uint64_t P1 = 0x9E3779B185EBCA87u;
constexpr std::uint64_t P2 = 0xC2B2AE3D27D4EB4Fu;
constexpr std::uint64_t P3 = 0x165667B19E3779F9u;
constexpr std::uint64_t P4 = 0x85EBCA77C2B2AE63u;
constexpr std::uint64_t P5 = 0x27D4EB2F165667C5u;

std::uint64_t rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

std::uint64_t round(std::uint64_t lane, std::uint64_t word) { return rotl(lane + word * P2, 31) * P1; }

std::uint64_t word64(const unsigned char* p)
{
    std::uint64_t w = 0;
    for (int i = 7; i >= 0; --i) // little-endian on every machine, so that records move between them
        w = (w << 8) | p[i];
    return w;
}

} // namespace

ContentHash::ContentHash() : lanes_{P1 + P2, P2, 0, 0u - P1} {}

void ContentHash::addStripe(const unsigned char* p)
{
    for (int k = 0; k < 4; ++k)
        lanes_[k] = round(lanes_[k], word64(p + 8 * k));
}

void ContentHash::add(std::string_view bytes)
{
    if (bytes.empty())
        return;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    total_ += n;
    if (pendingLength_ > 0) {
        const std::size_t take = std::min(n, Stripe - pendingLength_);
        std::memcpy(pending_ + pendingLength_, p, take);
        pendingLength_ += take;
        p += take;
        n -= take;
        if (pendingLength_ < Stripe)
            return;
        addStripe(pending_);
        pendingLength_ = 0;
    }
    for (; n >= Stripe; p += Stripe, n -= Stripe)
        addStripe(p);
    if (n > 0)
        std::memcpy(pending_, p, n);
    pendingLength_ = n;
}

std::uint64_t ContentHash::value() const
{
    std::uint64_t h = rotl(lanes_[0], 1) + rotl(lanes_[1], 7) + rotl(lanes_[2], 12) + rotl(lanes_[3], 18);
    for (const std::uint64_t lane : lanes_)
        h = (h ^ round(0, lane)) * P1 + P4;
    h += total_;
    std::size_t i = 0;
    for (; i + 8 <= pendingLength_; i += 8)
        h = rotl(h ^ round(0, word64(pending_ + i)), 27) * P1 + P4;
    for (; i < pendingLength_; ++i)
        h = rotl(h ^ (pending_[i] * P5), 11) * P1;
    h ^= h >> 33;
    h *= P2;
    h ^= h >> 29;
    h *= P3;
    h ^= h >> 32;
    return h;
}

} // namespace pomira
