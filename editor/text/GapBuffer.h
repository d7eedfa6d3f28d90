// The document's bytes with a movable gap, in memory taken straight from the system so that it
// can grow without copying.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

namespace pomira {

class GapBuffer {
public:
    using Pos = std::int64_t;

    GapBuffer() = default;
    ~GapBuffer();
    GapBuffer(GapBuffer&& other) noexcept { swap(other); }
    GapBuffer& operator=(GapBuffer&& other) noexcept
    {
        GapBuffer(std::move(other)).swap(*this);
        return *this;
    }
    GapBuffer(const GapBuffer&) = delete;
    GapBuffer& operator=(const GapBuffer&) = delete;
    void swap(GapBuffer& other) noexcept;

    Pos length() const { return length_; }
    char at(Pos pos) const { return data_[pos < gapStart_ ? pos : pos + gapLength()]; }
    // The bytes of [start, start + len) as the part before the gap and the part after it.
    std::pair<std::string_view, std::string_view> pieces(Pos start, Pos len) const;
    void copy(Pos start, Pos len, char* out) const;
    // True when p points into this buffer's memory.
    bool holds(const char* p) const { return data_ && p >= data_ && p < data_ + capacity_; }

    // Replaces [start, start + len) with text; the gap ends up behind the new text.
    void replace(Pos start, Pos len, std::string_view text);
    void clear();
    // Moves the gap at most maxBytes toward pos (0 <= pos <= length()), leaving the text as it is,
    // so that idle time can bring it where the next edit will be; true once it stands at pos.
    bool moveGapToward(Pos pos, Pos maxBytes);
    Pos gapStart() const { return gapStart_; }

    // For loading: a buffer with room for `capacity` bytes, the first `length` of them the text.
    void allocate(Pos capacity);
    char* data() { return data_; }
    Pos capacity() const { return capacity_; }
    void grow(Pos capacity);
    void setLength(Pos length);

    std::int64_t memoryBytes() const { return capacity_; }

private:
    Pos gapLength() const { return capacity_ - length_; }
    void moveGap(Pos pos);
    void reserveGap(Pos needed);

    char* data_ = nullptr;
    Pos capacity_ = 0;
    Pos length_ = 0;
    Pos gapStart_ = 0;
};

} // namespace pomira
