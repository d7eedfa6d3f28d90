// A vector with a movable gap, so that inserting and erasing near the last change is cheap.
#pragma once

#include "editor/text/UninitialisedAllocator.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

namespace pomira {

// The storage of a GapVector: its elements are not zeroed when it grows.
template <typename T>
using RawVector = std::vector<T, UninitialisedAllocator<T>>;

template <typename T>
class GapVector {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    GapVector() = default;
    // Takes the elements of `items`; the gap starts behind them.
    explicit GapVector(RawVector<T>&& items) : store_(std::move(items)), gapStart_(store_.size()) {}

    std::size_t size() const { return store_.size() - gapLength_; }
    bool empty() const { return size() == 0; }

    const T& operator[](std::size_t i) const { return store_[i < gapStart_ ? i : i + gapLength_]; }
    T& operator[](std::size_t i) { return store_[i < gapStart_ ? i : i + gapLength_]; }

    // Applies f to every element of [first, last) in order, one run on each side of the gap.
    template <typename F>
    void forRange(std::size_t first, std::size_t last, F f)
    {
        const std::size_t a = std::min(last, gapStart_);
        for (std::size_t i = first; i < a; ++i)
            f(store_[i]);
        for (std::size_t i = std::max(first, gapStart_); i < last; ++i)
            f(store_[i + gapLength_]);
    }

    void insert(std::size_t at, const T* items, std::size_t count)
    {
        if (count == 0)
            return;
        reserveGap(count);
        moveGap(at);
        std::memcpy(store_.data() + gapStart_, items, count * sizeof(T));
        gapStart_ += count;
        gapLength_ -= count;
    }

    void push_back(const T& item) { insert(size(), &item, 1); }

    void erase(std::size_t at, std::size_t count)
    {
        if (count == 0)
            return;
        moveGap(at);
        gapLength_ += count;
    }

    void clear()
    {
        store_.clear();
        gapStart_ = gapLength_ = 0;
    }

    std::size_t memoryBytes() const { return store_.capacity() * sizeof(T); }

private:
    void moveGap(std::size_t at)
    {
        if (at < gapStart_) {
            const std::size_t n = gapStart_ - at;
            std::memmove(store_.data() + at + gapLength_, store_.data() + at, n * sizeof(T));
        } else if (at > gapStart_) {
            const std::size_t n = at - gapStart_;
            std::memmove(store_.data() + gapStart_, store_.data() + gapStart_ + gapLength_, n * sizeof(T));
        }
        gapStart_ = at;
    }

    void reserveGap(std::size_t count)
    {
        if (gapLength_ >= count)
            return;
        // Move the gap to the end, then grow by half again so that appending is amortised O(1).
        moveGap(size());
        const std::size_t used = size();
        const std::size_t wanted = std::max(used + count, used + used / 2 + 64);
        store_.resize(wanted);
        gapLength_ = wanted - used;
    }

    RawVector<T> store_;
    std::size_t gapStart_ = 0;
    std::size_t gapLength_ = 0;
};

} // namespace pomira
