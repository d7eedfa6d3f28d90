// Character offsets: a walk over the bytes by the code page's character lengths, anchors every stride.
#include "editor/accessibility/CharacterOffsets.h"

#include <algorithm>
#include <string>

namespace pomira {

namespace {
constexpr TextPos kStride = 16 << 10;
constexpr TextPos kChunk = 64 << 10;

// As CodePage::charLength takes a CP932 pair's second byte.
bool isCp932Trail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
} // namespace

CharacterOffsets::Walk CharacterOffsets::walk(TextPos from, TextPos to, TextPos limit) const
{
    const TextPos length = document_.length();
    to = std::min(to, length);
    const CodePage& codePage = document_.codePage();
    const bool utf8 = !codePage.isCp932();
    Walk w{from, 0};
    std::string bytes;
    while (w.stop < to && w.characters < limit) {
        // A chunk and the few bytes after it that its last character may need.
        const TextPos chunk = std::min(kChunk, to - w.stop);
        bytes = document_.text(w.stop, chunk + 4);
        size_t i = 0;
        const size_t end = static_cast<size_t>(chunk);
        const auto* u = reinterpret_cast<const unsigned char*>(bytes.data());
        while (i < end && w.characters < limit) {
            const unsigned char b = u[i];
            if (b == '\r' && i + 1 < bytes.size() && u[i + 1] == '\n')
                i += 2;
            else if (b < 0x80)
                ++i;
            else if (utf8 && b >= 0xE1 && b != 0xED && b <= 0xEF && i + 2 < bytes.size() && (u[i + 1] & 0xC0) == 0x80
                     && (u[i + 2] & 0xC0) == 0x80)
                i += 3; // most of Japanese text: a three-byte sequence that needs no further checks
            else if (!utf8)
                i += codePage.isLeadByte(b) && i + 1 < bytes.size() && isCp932Trail(u[i + 1]) ? 2 : 1;
            else
                i += static_cast<size_t>(std::max(1, codePage.charLength(bytes.data() + i, bytes.size() - i)));
            ++w.characters;
        }
        w.stop += static_cast<TextPos>(i);
    }
    return w;
}

QString CharacterOffsets::textOf(TextPos from, TextPos to) const
{
    if (to <= from)
        return {};
    QString text = document_.codePage().toUnicode(document_.text(from, to - from));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

void CharacterOffsets::extend(TextPos byte, TextPos offset)
{
    const TextPos length = document_.length();
    while (anchors_.back().byte < length && (anchors_.back().byte < byte || anchors_.back().offset < offset)) {
        const Anchor last = anchors_.back();
        const Walk w = walk(last.byte, last.byte + kStride);
        anchors_.push_back({w.stop, last.offset + w.characters});
    }
    if (anchors_.back().byte >= length)
        count_ = anchors_.back().offset;
}

TextPos CharacterOffsets::count()
{
    if (count_ < 0)
        extend(document_.length(), NoLimit);
    return count_;
}

TextPos CharacterOffsets::offsetOf(TextPos byte)
{
    byte = std::clamp<TextPos>(byte, 0, document_.length());
    extend(byte, 0);
    const auto after = std::upper_bound(anchors_.begin(), anchors_.end(), byte,
                                        [](TextPos b, const Anchor& a) { return b < a.byte; });
    const Anchor& from = *(after - 1);
    const Walk w = walk(from.byte, byte);
    // A byte inside a character belongs to the character that holds it.
    return from.offset + w.characters - (w.stop > byte ? 1 : 0);
}

TextPos CharacterOffsets::byteOf(TextPos offset)
{
    offset = std::max<TextPos>(0, offset);
    extend(0, offset);
    const auto after = std::upper_bound(anchors_.begin(), anchors_.end(), offset,
                                        [](TextPos o, const Anchor& a) { return o < a.offset; });
    const Anchor& from = *(after - 1);
    return walk(from.byte, document_.length(), offset - from.offset).stop;
}

CharacterOffsets::Window CharacterOffsets::windowOf(TextPos position, TextPos removed) const
{
    const TextPos length = document_.length();
    // Before: a character start far enough back that neither a UTF-8 sequence nor a CP932 pair
    // nor a CR LF can reach from it into the edit.
    TextPos start = position;
    while (start > 0 && start > position - 4)
        start = document_.prevCharStart(start);
    const TextPos end = position + removed;
    TextPos after = end;
    const auto byteAt = [this](TextPos p) { return static_cast<unsigned char>(document_.byteAt(p)); };
    if (document_.codePage().isCp932()) {
        // A byte that cannot lead a pair ends the character that holds it: the parse agrees again
        // right after it, whatever the edit did before.
        while (after < length && document_.codePage().isLeadByte(byteAt(after)))
            ++after;
        if (after < length)
            after += byteAt(after) == '\r' && after + 1 < length && byteAt(after + 1) == '\n' ? 2 : 1;
    } else {
        // Whether a byte starts a character depends on the three bytes before it at most.
        after = std::min(length, end + 3);
        while (after < length && !document_.isCharStart(after))
            ++after;
    }
    return {start, after};
}

void CharacterOffsets::changed(const Window& window, TextPos growth, TextPos delta, bool drop)
{
    const auto byByte = [](TextPos b, const Anchor& a) { return b < a.byte; };
    const auto inside = std::upper_bound(anchors_.begin(), anchors_.end(), window.start, byByte);
    if (drop) {
        anchors_.erase(inside, anchors_.end());
    } else {
        // Anchors inside the window are gone; those past it stand on the same characters as before.
        const auto past = std::lower_bound(inside, anchors_.end(), window.end,
                                           [](const Anchor& a, TextPos b) { return a.byte < b; });
        for (auto a = past; a != anchors_.end(); ++a) {
            a->byte += growth;
            a->offset += delta;
        }
        anchors_.erase(inside, past);
    }
    if (count_ >= 0)
        count_ += delta;
}

void CharacterOffsets::reset()
{
    anchors_.assign(1, {0, 0});
    count_ = -1;
}

} // namespace pomira
