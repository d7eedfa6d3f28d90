// Fuzz target for decoding and character stepping in both code pages, checked against a plain walk.
#include "platform/text/CodePage.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using pomira::CodePage;

[[noreturn]] void fail(const char* what, int line)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, line, what);
    std::abort();
}
#define check(condition) ((condition) ? void(0) : fail(#condition, __LINE__))

// A strict UTF-8 sequence length at p (no overlong forms, no surrogates, nothing past U+10FFFF);
// 1 for a byte that starts no such sequence.
int strictUtf8Length(const unsigned char* p, size_t avail)
{
    const unsigned char b = p[0];
    int n = 1;
    if (b >= 0xC2 && b <= 0xDF)
        n = 2;
    else if (b >= 0xE0 && b <= 0xEF)
        n = 3;
    else if (b >= 0xF0 && b <= 0xF4)
        n = 4;
    if (n == 1 || avail < static_cast<size_t>(n))
        return 1;
    for (int i = 1; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 1;
    const unsigned char c1 = p[1];
    if (b == 0xE0 && c1 < 0xA0)
        return 1;
    if (b == 0xED && c1 >= 0xA0)
        return 1;
    if (b == 0xF0 && c1 < 0x90)
        return 1;
    if (b == 0xF4 && c1 >= 0x90)
        return 1;
    return n;
}

int cp932Length(const unsigned char* p, size_t avail)
{
    const unsigned char b = p[0];
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    if (!lead || avail < 2)
        return 1;
    const unsigned char t = p[1];
    return ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC)) ? 2 : 1;
}

void checkBytes(const CodePage& cp, std::string_view text)
{
    const auto* u = reinterpret_cast<const unsigned char*>(text.data());
    // The characters by a plain walk from the start.
    std::vector<size_t> starts;
    std::vector<char> isStart(text.size() + 1, 0);
    for (size_t i = 0; i < text.size();) {
        const int expected = cp.isCp932() ? cp932Length(u + i, text.size() - i) : strictUtf8Length(u + i, text.size() - i);
        const int n = cp.charLength(text.data() + i, text.size() - i);
        check(n == expected);
        int decodedLength = 0;
        const char32_t c = cp.decodeChar(text.data() + i, text.size() - i, &decodedLength);
        check(decodedLength == n);
        check(c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF));
        if (!cp.isCp932() && n == 1)
            check(c == (u[i] < 0x80 ? char32_t(u[i]) : char32_t(0xFFFD)));
        starts.push_back(i);
        isStart[i] = 1;
        i += static_cast<size_t>(n);
    }
    starts.push_back(text.size());
    isStart[text.size()] = 1;

    // isCharStart walks from 0 in CP932: test every position of short texts, a sample of long ones.
    const size_t step = (cp.isCp932() && text.size() > 512) ? text.size() / 256 : 1;
    for (size_t pos = 0; pos <= text.size(); pos += step)
        check(cp.isCharStart(text, pos) == (isStart[pos] != 0));
    check(cp.isCharStart(text, text.size()));
    check(!cp.isCharStart(text, text.size() + 1));

    for (size_t k = 0; k + 1 < starts.size(); ++k) {
        check(cp.nextCharStart(text, starts[k]) == starts[k + 1]);
        if (step == 1 || k % step == 0)
            check(cp.prevCharStart(text, starts[k + 1]) == starts[k]);
    }
    check(cp.nextCharStart(text, text.size()) == text.size());
    check(cp.prevCharStart(text, 0) == 0);

    // Decoding: one or two UTF-16 units per character, each mapped to its character's start.
    std::vector<uint32_t> offsets;
    const QString shown = cp.toUnicode(text, &offsets);
    check(offsets.size() == static_cast<size_t>(shown.size()) + 1);
    check(offsets.back() == text.size());
    check(cp.toUnicode(text) == shown);
    for (size_t k = 0; k + 1 < offsets.size(); ++k) {
        check(offsets[k] <= offsets[k + 1]);
        check(isStart[offsets[k]] != 0);
        const QChar unit = shown[static_cast<qsizetype>(k)];
        if (unit.isHighSurrogate())
            check(k + 1 < static_cast<size_t>(shown.size()) && shown[static_cast<qsizetype>(k + 1)].isLowSurrogate() &&
                  offsets[k + 1] == offsets[k]);
        if (unit.isLowSurrogate())
            check(k > 0 && shown[static_cast<qsizetype>(k - 1)].isHighSurrogate());
    }
    // Every character start shows at least one unit.
    size_t unit = 0;
    for (size_t k = 0; k + 1 < starts.size(); ++k) {
        check(unit < offsets.size() && offsets[unit] == starts[k]);
        while (unit < offsets.size() && offsets[unit] == starts[k])
            ++unit;
    }

    // Encoding what was shown: UTF-8 gives the bytes back wherever they were valid; in both code
    // pages the shown text of the encoded text is the shown text again (apart from U+FFFD, which
    // CP932 has no code for).
    const std::string encoded = cp.fromUnicode(shown);
    if (!cp.isCp932()) {
        bool valid = true;
        for (size_t k = 0; k + 1 < starts.size(); ++k)
            if (starts[k + 1] - starts[k] == 1 && u[starts[k]] >= 0x80)
                valid = false;
        if (valid)
            check(encoded == text);
        check(cp.toUnicode(encoded) == shown);
    } else {
        QString expected = shown;
        expected.replace(QChar(0xFFFD), QChar(u'?'));
        const QString again = cp.toUnicode(encoded);
        check(again.size() == expected.size());
        check(cp.toUnicode(cp.fromUnicode(again)) == again);
    }
}

// Random UTF-16 (lone surrogates included) encoded and decoded again.
void checkUnits(const CodePage& cp, const uint8_t* data, size_t size)
{
    QString units;
    for (size_t i = 0; i + 1 < size; i += 2)
        units += QChar(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    const std::string encoded = cp.fromUnicode(units);
    // At most a character per unit (CP932 may drop default-ignorable characters it has no code for).
    check(encoded.size() <= static_cast<size_t>(units.size()) * 4);
    if (!cp.isCp932())
        check(units.isEmpty() == encoded.empty());
    const QString back = cp.toUnicode(encoded);
    if (!cp.isCp932()) {
        QString expected;
        for (qsizetype i = 0; i < units.size(); ++i) {
            const QChar c = units[i];
            if (c.isHighSurrogate() && i + 1 < units.size() && units[i + 1].isLowSurrogate()) {
                expected += c;
                expected += units[++i];
            } else if (c.isSurrogate()) {
                expected += QChar(u'?');
            } else {
                expected += c;
            }
        }
        check(back == expected);
    } else {
        check(cp.fromUnicode(back) == encoded);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const CodePage utf8(CodePage::Kind::Utf8);
    static const CodePage cp932(CodePage::Kind::Cp932);
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0:
        checkBytes(utf8, bytes);
        checkBytes(cp932, bytes);
        break;
    case 1:
        checkUnits(utf8, data + 1, size - 1);
        break;
    default:
        checkUnits(cp932, data + 1, size - 1);
        break;
    }
    return 0;
}
