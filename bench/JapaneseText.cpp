// Japanese-like benchmark text from a fixed seed.
#include "bench/JapaneseText.h"

#include <random>
#include <vector>

namespace pomira::bench {

// Builds text line by line from a fixed word list, all in the bytes of the given code page. Words
// and marks are encoded once up front, so every length here counts encoded bytes. Lines are added
// until only the end mark fits, which brings the result to exactly the requested size when that is
// at least the mark's own.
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
    // The generator's sequence is fixed by the C++ standard, and plain remainders avoid the
    // library-dependent distributions.
    std::mt19937_64 rng(20261220);
    std::string out;
    out.reserve(total);
    std::string line;
    while (out.size() + end.size() < total) {
        line.clear();
        // From 36 to 145; the last word may run past it.
        const size_t target = 36 + rng() % 110; // bytes before the break
        const size_t catAt = rng() % target;
        bool catDone = false;
        while (line.size() < target) {
            if (!catDone && line.size() >= catAt) {
                line += cat;
                catDone = true;
            }
            line += encoded[rng() % encoded.size()];
        }
        // Reached when the last word jumped from before catAt to past the target.
        if (!catDone)
            line += cat;
        line += lineBreak;
        // At least 1 by the loop condition. With room for 40 bytes, a 90-byte line becomes 40 dots
        // without a break, and the end mark follows directly.
        const size_t room = total - end.size() - out.size();
        if (line.size() > room)
            line.assign(room, '.'); // the last line: ASCII, so no character is cut
        out += line;
    }
    out += end;
    return out;
}

} // namespace pomira::bench
