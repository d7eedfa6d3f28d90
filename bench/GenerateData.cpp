// Writes the benchmark suite's Japanese-like text files (sizes, line breaks and code page chosen by arguments).
#include "platform/CodePage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// Usage: pomira_bench_data OUT BYTES {crlf|lf|none} {utf8|cp932}
// Every line holds the word 猫 exactly once, so a Replace All of 猫 has as many hits as lines;
// lines average about 100 bytes in UTF-8. The file ends with the word 終端 (found nowhere else),
// so a search for it runs to the end. "none" writes one single line.
int main(int argc, char* argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s OUT BYTES {crlf|lf|none} {utf8|cp932}\n", argv[0]);
        return 2;
    }
    const char* out = argv[1];
    const unsigned long long bytes = std::strtoull(argv[2], nullptr, 10);
    const std::string breakKind = argv[3];
    const bool cp932 = std::strcmp(argv[4], "cp932") == 0;
    const std::string lineBreak = breakKind == "crlf" ? "\r\n" : breakKind == "lf" ? "\n" : "";

    const pomira::CodePage codePage(cp932 ? pomira::CodePage::Kind::Cp932 : pomira::CodePage::Kind::Utf8);
    const char16_t* words[] = {u"吾輩は", u"名前は", u"まだ無い", u"どこで", u"生れたか", u"とんと", u"見当が",
                               u"つかぬ", u"薄暗い", u"じめじめした", u"所で", u"ニャーニャー", u"泣いて",
                               u"いた事", u"だけは", u"記憶している", u"ちょっと", u"コーヒー", u"2026年",
                               u"ABC", u"text", u"１２３", u"「", u"」", u"、", u"。", u"ソ表", u"―"};
    std::vector<std::string> encoded;
    for (const char16_t* w : words)
        encoded.push_back(codePage.fromUnicode(QStringView(w)));
    const std::string cat = codePage.fromUnicode(u"猫");
    const std::string end = codePage.fromUnicode(u"終端");

    std::FILE* f = std::fopen(out, "wb");
    if (f == nullptr) {
        std::perror(out);
        return 1;
    }
    std::mt19937_64 rng(20261220);
    std::string buffer;
    buffer.reserve(1 << 22);
    unsigned long long written = 0;
    std::string line;
    while (written + end.size() < bytes) {
        line.clear();
        const size_t target = 36 + rng() % 110; // bytes before the break; lines average under 100 bytes
        const size_t catAt = rng() % target;
        bool catDone = false;
        while (line.size() < target) {
            if (!catDone && line.size() >= catAt) {
                line += cat;
                catDone = true;
            }
            line += encoded[rng() % encoded.size()];
        }
        if (!catDone)
            line += cat;
        line += lineBreak;
        const unsigned long long room = bytes - end.size() - written;
        if (line.size() > room) {
            // The last line: fill with ASCII so no character is cut.
            line.assign(room, '.');
        }
        buffer += line;
        written += line.size();
        if (buffer.size() >= (1u << 22) - 1024) {
            std::fwrite(buffer.data(), 1, buffer.size(), f);
            buffer.clear();
        }
    }
    buffer += end;
    std::fwrite(buffer.data(), 1, buffer.size(), f);
    return std::fclose(f) == 0 ? 0 : 1;
}
