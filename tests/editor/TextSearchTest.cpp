// Finding text: whole characters in both code pages, case folding, whole words, matches across the gap.
#include "editor/text/TextDocument.h"

#include <gtest/gtest.h>

namespace pomira {
namespace {

struct FindCase {
    std::string text;
    std::string pattern;
    TextPos start;
    TextPos length; // -1: to the end
    SearchOptions options;
    TextPos expected;
};

void checkCases(const CodePage& codePage, const std::vector<FindCase>& cases)
{
    for (const FindCase& c : cases) {
        TextDocument doc(codePage);
        doc.setText(c.text);
        EXPECT_EQ(doc.findText(c.pattern, c.start, c.length, c.options), c.expected)
            << testing::PrintToString(c.text) << " / " << testing::PrintToString(c.pattern) << " from " << c.start
            << " whole word " << c.options.wholeWord << " match case " << c.options.matchCase;
        // The same with the buffer's gap in the middle of the text, so that matches straddle it.
        for (TextPos gap = 0; gap <= doc.length(); ++gap) {
            TextDocument split(codePage);
            split.setText(c.text.substr(0, static_cast<size_t>(gap)));
            split.replace(split.length(), 0, c.text.substr(static_cast<size_t>(gap)));
            split.replace(gap, 0, "#");
            split.replace(gap, 1, "");
            ASSERT_EQ(split.text(), c.text);
            EXPECT_EQ(split.findText(c.pattern, c.start, c.length, c.options), c.expected)
                << testing::PrintToString(c.text) << " / " << testing::PrintToString(c.pattern) << " gap at " << gap;
        }
    }
}

constexpr SearchOptions Exact{false, true};
constexpr SearchOptions Folded{false, false};
constexpr SearchOptions WholeExact{true, true};
constexpr SearchOptions WholeFolded{true, false};

TEST(TextSearch, Cp932MatchesNeverStartOrEndInsideACharacter)
{
    const CodePage cp932(CodePage::Kind::Cp932);
    checkCases(cp932, {
        {"\x95\x5c\\", "\\", 0, -1, Exact, 2},          // 表 then a real backslash
        {"\x83\x5c\x95\x5c", "\\", 0, -1, Exact, -1},   // ソ表: only trail bytes
        {"\x83\x5c\x95\x5c", "\\", 0, -1, Folded, -1},
        {"a\x82\xa0\x82\xa0", "\xa0\x82", 0, -1, Exact, -1}, // trail + lead of the next character
        {"\x81\x81\x81\x81", "\x81\x81", 1, -1, Exact, 2},    // the start moves to a character start
        {"x\x82\x60\x82\x81", "\x82\x81", 0, -1, Exact, 3},   // ａ
        {"x\x82\x60", "\x82\x81", 0, -1, Folded, 1},          // Ａ = ａ
        {"\x88\x9f\x82\x60", "a", 0, -1, Folded, -1},         // 亜: no ASCII letter in its trail byte
        {"\x82\x60" "a", "A", 0, -1, Folded, 2},
    });
}

TEST(TextSearch, Utf8FoldsCaseAndKeepsCharactersWhole)
{
    const CodePage utf8(CodePage::Kind::Utf8);
    checkCases(utf8, {
        {"aaaa", "aa", 0, -1, Exact, 0},
        {"aaaa", "aa", 2, -1, Exact, 2},
        {"aaaa", "aa", 3, -1, Exact, -1},
        {"xaaa", "aa", 0, 2, Exact, -1},      // must end within start + length
        {"xaaa", "aa", 0, 3, Exact, 1},
        {"abc", "", 0, -1, Exact, -1},
        {"ABC abc", "abc", 0, -1, Exact, 4},
        {"ABC abc", "abc", 0, -1, Folded, 0},
        {"\xEF\xBC\xA1\xEF\xBD\x81", "\xEF\xBD\x81", 0, -1, Folded, 0}, // Ａ ａ
        {"\xEF\xBC\xA1\xEF\xBD\x81", "\xEF\xBD\x81", 0, -1, Exact, 3},
        {"STRASSE", "strasse", 0, -1, Folded, 0},
        {"\xCE\xA3\xCE\xA3", "\xCF\x83", 0, -1, Folded, 0}, // Σ = σ
        {"\xE2\x84\xAA", "k", 0, -1, Folded, -1},           // the Kelvin sign is longer than k
        {"a\r\nb", "\r", 0, -1, Exact, -1},                 // a CR LF is one character
        {"a\r\nb", "\n", 0, -1, Exact, -1},
        {"a\r\nb", "\r\nb", 0, -1, Exact, 1},
        {"\xE3\x81\x82\xE3\x81\x84", "\x81\x84", 0, -1, Exact, -1}, // bytes inside characters
        {"\x80\x80", "\x80", 1, -1, Folded, 1},              // stray bytes match themselves
        // Patterns without letters of another case take the exact path when case is ignored.
        {"\xE7\x8A\xAC\xE7\x8C\xAB", "\xE7\x8C\xAB", 0, -1, Folded, 3},   // 犬猫: 猫
        {"\xE7\x8A\xAC\xE7\x8C\xAB", "\xE7\x8C\xAB", 4, -1, Folded, -1},  // from inside 猫
        {"\xE3\x81\x82\xE3\x81\x84", "\x81\x84", 0, -1, Folded, -1},       // bytes inside characters
        {"x\xEF\xBF\xBD\xFF", "\xFF", 0, -1, Folded, 4},                     // a stray byte, not U+FFFD
        {"12\xE7\x8C\xAB" "K", "\xE7\x8C\xAB" "k", 0, -1, Folded, 2},       // one cased letter folds all
    });
}

TEST(TextSearch, WholeWordsFollowWordBoundaries)
{
    const CodePage utf8(CodePage::Kind::Utf8);
    checkCases(utf8, {
        {"there the", "the", 0, -1, WholeExact, 6},
        {"other", "the", 0, -1, WholeExact, -1},
        {"THE end", "the", 0, -1, WholeFolded, 0},
        {"a_b a", "a", 0, -1, WholeExact, 4},
        {"(cat)", "cat", 0, -1, WholeExact, 1},
        // 東京都に住む: 東京 is a word of its own in the dictionary, 京都 is not one here.
        {"\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD\xE3\x81\xAB\xE4\xBD\x8F\xE3\x82\x80", "\xE4\xBA\xAC\xE9\x83\xBD", 0, -1,
         WholeExact, -1},
        {"\xE7\xA7\x81\xE3\x81\xAF\xE7\x8C\xAB\xE3\x81\x8C\xE5\xA5\xBD\xE3\x81\x8D", "\xE7\x8C\xAB", 0, -1, WholeExact,
         6}, // 私は猫が好き: 猫
    });
}

TEST(TextSearch, WalkingForwardFindsEveryOccurrenceWithoutOverlap)
{
    const CodePage cp932(CodePage::Kind::Cp932);
    TextDocument doc(cp932);
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += i % 3 ? "\x95\x5c\\n" : "\\\\";
    doc.setText(text);
    // Count with a plain walk over characters.
    int expected = 0;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "\\\\") == 0) {
            ++expected;
            i += 2;
        } else {
            i += static_cast<unsigned char>(text[i]) == 0x95 ? 2 : 1;
        }
    }
    int found = 0;
    TextPos at = 0;
    while ((at = doc.findText("\\\\", at, doc.length() - at, Exact)) >= 0) {
        ++found;
        at += 2;
    }
    EXPECT_EQ(found, expected);
}

} // namespace
} // namespace pomira
