// Japanese-like benchmark text from a fixed seed.
#include "bench/JapaneseText.h"

#include <algorithm>
#include <random>
#include <vector>

namespace pomira::bench {

// Builds benchmark text in memory, up to a requested number of bytes, from random generators with
// fixed seeds. One function encodes a small vocabulary once and strings random words into lines;
// the other writes CP932 byte pairs directly, without a CodePage. Both work line by line and fit
// the last line to the bytes that remain. The order of the rng() calls is part of the result:
// adding, removing or moving one changes the generated text.
std::string japaneseText(std::int64_t bytes, const CodePage& codePage, std::string_view lineBreak)
{
    const char16_t* words[] = {u"吾輩は", u"名前は", u"まだ無い", u"どこで", u"生れたか", u"とんと", u"見当が",
                               u"つかぬ", u"薄暗い", u"じめじめした", u"所で", u"ニャーニャー", u"泣いて",
                               u"いた事", u"だけは", u"記憶している", u"ちょっと", u"コーヒー", u"2026年",
                               u"ABC", u"text", u"１２３", u"「", u"」", u"、", u"。", u"ソ表", u"―"};
    std::vector<std::string> encoded;
    for (const char16_t* w : words)
        encoded.push_back(codePage.fromUnicode(QStringView(w)));
    const std::string cat = codePage.fromUnicode(u"猫");
    const std::string end = codePage.fromUnicode(u"終端");
    const auto total = static_cast<size_t>(bytes);
    std::mt19937_64 rng(20261220);
    std::string out;
    out.reserve(total);
    std::string line;
    while (out.size() + end.size() < total) {
        line.clear();
        const size_t target = 36 + rng() % 110; // bytes before the break
        // A byte offset below target; 猫 goes in at the first word boundary at or after it.
        const size_t catAt = rng() % target;
        bool catDone = false;
        while (line.size() < target) {
            if (!catDone && line.size() >= catAt) {
                line += cat;
                catDone = true;
            }
            line += encoded[rng() % encoded.size()];
        }
        // The last word can pass both catAt and target: with target 40, catAt 38 and 36 bytes so
        // far, a 6-byte word ends the loop at 42 without 猫.
        if (!catDone)
            line += cat;
        line += lineBreak;
        // Above zero by the loop's condition. With total 1000, a 6-byte end and 900 bytes written,
        // room is 94, so a 120-byte line becomes 94 dots without a break.
        const size_t room = total - end.size() - out.size();
        if (line.size() > room)
            line.assign(room, '.'); // the last line: ASCII, so no character is cut
        out += line;
    }
    out += end;
    return out;
}

std::string leadByteRunsText(std::int64_t bytes, std::string_view lineBreak, std::int64_t lineBytes)
{
    // Rows of kanji that are whole (98 holds the gap between the two levels), and trail bytes that
    // could lead a pair themselves.
    std::vector<unsigned char> leads, trails;
    for (int b = 0x89; b <= 0x9F; ++b)
        if (b != 0x98)
            leads.push_back(static_cast<unsigned char>(b));
    for (int b = 0xE0; b <= 0xE9; ++b)
        leads.push_back(static_cast<unsigned char>(b));
    for (int b = 0x81; b <= 0x9F; ++b)
        trails.push_back(static_cast<unsigned char>(b));
    for (int b = 0xE0; b <= 0xFC; ++b)
        trails.push_back(static_cast<unsigned char>(b));
    const auto total = static_cast<size_t>(bytes);
    // At least 2, so that a pair or a break fits and the loop advances; a negative length would
    // turn into a huge size_t.
    const auto perLine = static_cast<size_t>(std::max<std::int64_t>(lineBytes, 2));
    std::mt19937_64 rng(20261231);
    std::string out;
    out.reserve(total);
    while (out.size() < total) {
        const size_t left = total - out.size();
        const bool last = left <= perLine;
        // The break counts towards the line's length: 10-byte lines with CR LF hold 8 bytes of
        // text. A total of 25 then gives lines of 10, 10 and 5, the last without a break.
        const size_t textEnd = out.size() + (last ? left : perLine - std::min(lineBreak.size(), perLine));
        while (out.size() + 2 <= textEnd) {
            // 2 to 64 pairs, cut to those that still fit: 7 bytes left allow 3 pairs, and the odd
            // byte is filled below.
            const size_t run = std::min<size_t>(2 + rng() % 63, (textEnd - out.size()) / 2);
            const bool equals = rng() % 2 == 0;
            for (size_t k = 0; k < run; ++k) {
                out += static_cast<char>(equals ? 0x81 : leads[rng() % leads.size()]);
                out += static_cast<char>(equals ? 0x81 : trails[rng() % trails.size()]);
            }
        }
        out.append(textEnd - out.size(), '.'); // an odd byte left over: ASCII
        if (!last)
            out += lineBreak;
    }
    return out;
}

} // namespace pomira::bench
