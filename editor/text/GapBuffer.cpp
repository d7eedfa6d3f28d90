// The gap buffer: page memory, grown in place where the system can, the gap moved with memmove.
#include "editor/text/GapBuffer.h"

#include "platform/files/PageMemory.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace pomira {

GapBuffer::~GapBuffer()
{
    if (data_)
        PageMemory::give(data_, capacity_);
}

void GapBuffer::swap(GapBuffer& other) noexcept
{
    std::swap(data_, other.data_);
    std::swap(capacity_, other.capacity_);
    std::swap(length_, other.length_);
    std::swap(gapStart_, other.gapStart_);
}

std::pair<std::string_view, std::string_view> GapBuffer::pieces(Pos start, Pos len) const
{
    const Pos end = start + len;
    std::string_view a, b;
    if (start < gapStart_)
        a = std::string_view(data_ + start, static_cast<size_t>(std::min(end, gapStart_) - start));
    if (end > gapStart_) {
        const Pos from = std::max(start, gapStart_);
        b = std::string_view(data_ + from + gapLength(), static_cast<size_t>(end - from));
    }
    return {a, b};
}

void GapBuffer::copy(Pos start, Pos len, char* out) const
{
    const auto [a, b] = pieces(start, len);
    if (!a.empty())
        std::memcpy(out, a.data(), a.size());
    if (!b.empty())
        std::memcpy(out + a.size(), b.data(), b.size());
}

void GapBuffer::allocate(Pos capacity)
{
    GapBuffer fresh;
    const Pos size = PageMemory::roundUp(std::max<Pos>(capacity, 1));
    fresh.data_ = PageMemory::take(size);
    fresh.capacity_ = size;
    swap(fresh);
}

void GapBuffer::grow(Pos capacity)
{
    if (capacity <= capacity_)
        return;
    if (!data_) {
        allocate(capacity);
        return;
    }
    const Pos size = PageMemory::roundUp(capacity);
    char* d = PageMemory::resize(data_, capacity_, size);
    // The bytes behind the gap move to the new end.
    const Pos tail = length_ - gapStart_;
    if (tail > 0)
        std::memmove(d + size - tail, d + capacity_ - tail, static_cast<size_t>(tail));
    data_ = d;
    capacity_ = size;
}

void GapBuffer::setLength(Pos length)
{
    length_ = length;
    gapStart_ = length;
}

void GapBuffer::moveGap(Pos pos)
{
    const Pos gap = gapLength();
    if (pos < gapStart_)
        std::memmove(data_ + pos + gap, data_ + pos, static_cast<size_t>(gapStart_ - pos));
    else if (pos > gapStart_)
        std::memmove(data_ + gapStart_, data_ + gapStart_ + gap, static_cast<size_t>(pos - gapStart_));
    gapStart_ = pos;
}

bool GapBuffer::moveGapToward(Pos pos, Pos maxBytes)
{
    maxBytes = std::max<Pos>(maxBytes, 0);
    if (pos < gapStart_)
        moveGap(std::max(pos, gapStart_ - maxBytes));
    else if (pos > gapStart_)
        moveGap(std::min(pos, gapStart_ + maxBytes));
    return gapStart_ == pos;
}

void GapBuffer::reserveGap(Pos needed)
{
    if (gapLength() >= needed)
        return;
    // Room for the insertion plus an eighth of the text (at most 64 MB), so that a run of
    // insertions grows the buffer only now and then.
    const Pos extra = std::clamp<Pos>(length_ / 8, 64 << 10, 64 << 20);
    grow(length_ + needed + extra);
}

void GapBuffer::replace(Pos start, Pos len, std::string_view text)
{
    if (holds(text.data())) {
        const std::string own(text); // the text is our own bytes, which the edit moves
        replace(start, len, own);
        return;
    }
    const Pos n = static_cast<Pos>(text.size());
    if (n > len)
        reserveGap(n - len);
    moveGap(start + len);
    gapStart_ = start;
    length_ -= len;
    if (n > 0)
        std::memcpy(data_ + gapStart_, text.data(), text.size());
    gapStart_ += n;
    length_ += n;
}

void GapBuffer::clear()
{
    GapBuffer().swap(*this);
}

} // namespace pomira
