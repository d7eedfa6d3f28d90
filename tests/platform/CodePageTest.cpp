// Character boundaries and conversions in both code pages.
#include "platform/text/CodePage.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace pomira {
namespace {

TEST(CodePage, ChoosesFromCodesetName)
{
    for (const char* name : {"SJIS", "Shift_JIS", "shift-jis", "CP932", "Windows-31J", "MS932"})
        EXPECT_EQ(CodePage::kindFromCodesetName(name), CodePage::Kind::Cp932) << name;
    for (const char* name : {"UTF-8", "ANSI_X3.4-1968", "EUC-JP", ""})
        EXPECT_EQ(CodePage::kindFromCodesetName(name), CodePage::Kind::Utf8) << name;
}

TEST(CodePage, Cp932TrailBackslashIsNoCharStart)
{
    const CodePage cp(CodePage::Kind::Cp932);
    const std::string text = "a\x95\x5c\x83\x5c\\"; // a 表 ソ backslash
    EXPECT_TRUE(cp.isCharStart(text, 1));
    EXPECT_FALSE(cp.isCharStart(text, 2));
    EXPECT_TRUE(cp.isCharStart(text, 3));
    EXPECT_FALSE(cp.isCharStart(text, 4));
    EXPECT_TRUE(cp.isCharStart(text, 5));
    EXPECT_EQ(cp.prevCharStart(text, 5), 3u);
    EXPECT_EQ(cp.nextCharStart(text, 1), 3u);
    EXPECT_EQ(cp.toUnicode(text), QStringLiteral(u"a表ソ\\"));
    EXPECT_EQ(cp.fromUnicode(u"a表ソ\\"), text);
}

// Long runs of bytes that could each lead a pair (＝ is 81 81), stray lead and trail bytes, bytes
// that are neither (80, A0, FD-FF), ASCII and line breaks: a step back and the start test must say
// what a walk from the text's start says.
TEST(CodePage, Cp932StepsBackAsAWalkFromTheStart)
{
    const CodePage cp(CodePage::Kind::Cp932);
    std::mt19937_64 rng(932);
    const std::vector<std::string> others = {"a", "\\", "\r\n", "\x82\xa0", "\x95\x5c", "\x80", "\xa0", "\xfd", "\xff", "\x40"};
    for (int round = 0; round < 60; ++round) {
        std::string text;
        while (text.size() < 2000) {
            if (rng() % 3 == 0) {
                text += others[rng() % others.size()];
                continue;
            }
            for (size_t n = rng() % (round % 2 ? 600 : 40); n > 0; --n) {
                const unsigned lead = rng() % 2 ? 0x81 + rng() % 0x1F : 0xE0 + rng() % 0x1D;
                text += static_cast<char>(rng() % 4 == 0 ? 0x81 : lead);
            }
        }
        std::vector<bool> start(text.size() + 1, false);
        for (size_t i = 0; i < text.size(); i = cp.nextCharStart(text, i))
            start[i] = true;
        start[text.size()] = true;
        size_t previous = 0;
        for (size_t pos = 0; pos <= text.size(); ++pos) {
            ASSERT_EQ(cp.isCharStart(text, pos), start[pos]) << "round " << round << " pos " << pos;
            if (pos > 0) {
                ASSERT_EQ(cp.prevCharStart(text, pos), previous) << "round " << round << " pos " << pos;
            }
            if (start[pos])
                previous = pos;
        }
    }
}

TEST(CodePage, Utf8InvalidBytesAreOneMarkEach)
{
    const CodePage cp(CodePage::Kind::Utf8);
    const std::string text = "\xe3\x81\x82\xff\xe3\x81"; // あ, a stray byte, a truncated sequence
    std::vector<uint32_t> offsets;
    EXPECT_EQ(cp.toUnicode(text, &offsets), QStringLiteral(u"あ\uFFFD\uFFFD\uFFFD"));
    EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 3, 4, 5, 6}));
    EXPECT_EQ(cp.prevCharStart(text, 3), 0u);
    EXPECT_FALSE(cp.isCharStart(text, 1));
    EXPECT_TRUE(cp.isCharStart(text, 5));
}

TEST(CodePage, Cp932UnmappableBecomesQuestionMark)
{
    const CodePage cp(CodePage::Kind::Cp932);
    EXPECT_EQ(cp.fromUnicode(u"あ😀é"), std::string("\x82\xa0?") + "?");
    EXPECT_EQ(cp.toUnicode("\xb1\x81"), QStringLiteral(u"ｱ\uFFFD")); // half-width katakana, lone lead byte
}

TEST(CodePage, Utf8RoundTripsSupplementary)
{
    const CodePage cp(CodePage::Kind::Utf8);
    const QString s = QStringLiteral(u"𠮷野家");
    EXPECT_EQ(cp.toUnicode(cp.fromUnicode(s)), s);
}

TEST(CodePage, Cp932ControlCharactersKeepTheirOwnCodes)
{
    // The converter's table would swap 0x1A, 0x1C and 0x7F; typed or pasted controls must be
    // written as the bytes a CP932 file holds for them, which is how they are read back.
    const CodePage cp(CodePage::Kind::Cp932);
    std::string all;
    QString units;
    for (char16_t c = 0; c < 0x80; ++c) {
        all += static_cast<char>(c);
        units += QChar(c);
    }
    EXPECT_EQ(cp.fromUnicode(units), all);
    EXPECT_EQ(cp.toUnicode(all), units);
    EXPECT_EQ(cp.fromUnicode(u"\x1a漢\x1c\x7f"), std::string("\x1a\x8a\xbf\x1c\x7f"));
}

} // namespace
} // namespace pomira
