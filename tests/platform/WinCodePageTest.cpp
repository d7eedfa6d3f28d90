// The code page on Windows: the system's ANSI code page chooses it, and CP932 reads every byte
// pair as Windows itself does.
#include "platform/text/CodePage.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace pomira {
namespace {

// Windows' own reading of `bytes` in CP932; nullopt when it finds no character there.
std::optional<std::wstring> systemDecode(const std::string& bytes)
{
    wchar_t out[8];
    const int n = ::MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), out, 8);
    if (n <= 0)
        return std::nullopt;
    return std::wstring(out, static_cast<size_t>(n));
}

TEST(WinCodePage, TheAnsiCodePageChoosesIt)
{
    // The tests run as on Japanese Windows (wine under LANG=ja_JP.UTF-8 gives ACP 932).
    ASSERT_EQ(::GetACP(), 932u);
    EXPECT_EQ(CodePage::kindFromLocale(), CodePage::Kind::Cp932);
    EXPECT_TRUE(CodePage::current().isCp932());
}

TEST(WinCodePage, EveryPairReadsAsWindowsReadsIt)
{
    const CodePage cp(CodePage::Kind::Cp932);
    int compared = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!cp.isLeadByte(static_cast<unsigned char>(lead)))
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F)
                continue;
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            const std::optional<std::wstring> system = systemDecode(bytes);
            int length = 0;
            const char32_t ours = cp.decodeChar(bytes.data(), bytes.size(), &length);
            ASSERT_EQ(length, 2);
            if (!system) {
                // No character: the pair stays two bytes in the text and shows as one mark.
                EXPECT_EQ(ours, char32_t(0xFFFD)) << std::hex << lead << ' ' << trail;
                continue;
            }
            ASSERT_EQ(system->size(), 1u);
            EXPECT_EQ(ours, char32_t(system->front())) << std::hex << lead << ' ' << trail;
            ++compared;
        }
    }
    // JIS X 0208 with the NEC and IBM extensions.
    EXPECT_GT(compared, 7900);
}

TEST(WinCodePage, SingleBytesReadAsWindowsReadsThem)
{
    const CodePage cp(CodePage::Kind::Cp932);
    for (int b = 0; b <= 0xFF; ++b) {
        if (cp.isLeadByte(static_cast<unsigned char>(b)))
            continue;
        const std::string bytes(1, static_cast<char>(b));
        const std::optional<std::wstring> system = systemDecode(bytes);
        const char32_t ours = cp.decodeChar(bytes.data(), 1);
        const bool mark = system && system->size() == 1 &&
                          ((system->front() >= 0x80 && system->front() < 0xA0) ||
                           (system->front() >= 0xE000 && system->front() <= 0xF8FF));
        if (system && !mark)
            EXPECT_EQ(ours, char32_t(system->front())) << std::hex << b;
        else // 0x80, 0xA0 and 0xFD-0xFF: Windows gives a C1 control or a private-use mark; the text keeps the byte
            EXPECT_TRUE(ours == 0xFFFD || ours == char32_t(b)) << std::hex << b;
    }
}

TEST(WinCodePage, BytesThatAreNoCharacterKeepTheirPlaces)
{
    const CodePage cp(CodePage::Kind::Cp932);
    // A character, an unassigned pair, ASCII, and a lead byte at the end.
    const std::string bytes = std::string("\x82\xA0\x85\x40", 4) + "a\x81";
    std::vector<uint32_t> offsets;
    EXPECT_EQ(cp.toUnicode(bytes, &offsets), QStringLiteral("あ\uFFFDa\uFFFD"));
    // Each mark stands for its own bytes, which the text keeps as they were.
    EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 2, 4, 5, 6}));
    EXPECT_EQ(cp.fromUnicode(QStringLiteral("あa")), "\x82\xA0" "a");
}

} // namespace
} // namespace pomira
