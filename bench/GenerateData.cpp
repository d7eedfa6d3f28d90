// Writes one of the benchmark suite's Japanese-like text files (size, line breaks and code page by arguments).
#include "bench/JapaneseText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Usage: pomira_bench_data OUT BYTES {crlf|lf|none} {utf8|cp932|cp932-lead-runs}
int main(int argc, char* argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s OUT BYTES {crlf|lf|none} {utf8|cp932|cp932-lead-runs}\n", argv[0]);
        return 2;
    }
    const std::string breakKind = argv[3];
    // Any other word, not just "none", gives an empty break and so a single line.
    const std::string lineBreak = breakKind == "crlf" ? "\r\n" : breakKind == "lf" ? "\n" : "";
    const auto bytes = static_cast<std::int64_t>(std::strtoull(argv[2], nullptr, 10));
    const bool leadRuns = std::strcmp(argv[4], "cp932-lead-runs") == 0;
    const pomira::CodePage codePage(leadRuns || std::strcmp(argv[4], "cp932") == 0 ? pomira::CodePage::Kind::Cp932
                                                                                   : pomira::CodePage::Kind::Utf8);
    // The lead-byte text is built from raw CP932 bytes and needs no codePage; its lines take the
    // default length of 1,000,000 bytes.
    const std::string text = leadRuns ? pomira::bench::leadByteRunsText(bytes, lineBreak)
                                      : pomira::bench::japaneseText(bytes, codePage, lineBreak);
    // Binary mode keeps the line breaks and the byte count as generated.
    std::FILE* f = std::fopen(argv[1], "wb");
    if (f == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first so that it runs even after a short write; it also flushes, so an error
    // that shows up only there still gives exit status 1.
    return std::fclose(f) == 0 && written ? 0 : 1;
}
