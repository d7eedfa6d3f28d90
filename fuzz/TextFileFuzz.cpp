// Fuzz target for reading a document file: any bytes load with every line break made CR LF, the
// line index, character steps and searches agreeing with plain walks over the bytes.
#include "editor/file/DocumentFile.h"
#include "editor/text/TextDocument.h"
#include "platform/text/CodePage.h"
#include "tests/support/CrlfText.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using pomira::test::crlfText;

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void checkDocument(const pomira::CodePage& codePage, const std::string& path, const std::string& expected,
                   std::string_view pattern, const pomira::TextFileLoader::Options& loading)
{
    using pomira::TextPos;
    pomira::TextDocument doc(codePage);
    pomira::DocumentFile(doc, loading).load(path);
    check(doc.text() == expected);
    std::vector<TextPos> starts{0};
    for (size_t i = 0; i + 1 < expected.size(); ++i)
        if (expected[i] == '\r' && expected[i + 1] == '\n')
            starts.push_back(static_cast<TextPos>(i + 2));
    check(doc.lineCount() == static_cast<TextPos>(starts.size()));
    // Character starts: a walk from each line's start, CR LF one character.
    std::vector<bool> isStart(expected.size() + 1, false);
    for (size_t line = 0; line < starts.size(); ++line) {
        check(doc.lineStart(static_cast<TextPos>(line)) == starts[line]);
        const size_t from = static_cast<size_t>(starts[line]);
        const size_t to = line + 1 < starts.size() ? static_cast<size_t>(starts[line + 1]) - 2 : expected.size();
        const std::string_view text(expected.data() + from, to - from);
        for (size_t i = 0; i < text.size();) {
            isStart[from + i] = true;
            i = codePage.nextCharStart(text, i);
        }
        isStart[to] = true;
    }
    for (size_t p = 0; p <= expected.size(); ++p) {
        check(doc.isCharStart(static_cast<TextPos>(p)) == isStart[p]);
        if (isStart[p] && p < expected.size()) {
            const TextPos next = doc.nextCharStart(static_cast<TextPos>(p));
            check(next > static_cast<TextPos>(p) && isStart[static_cast<size_t>(next)]);
            check(doc.prevCharStart(next) == static_cast<TextPos>(p));
        }
    }
    // An exact search finds the first occurrence that starts and ends at character starts.
    TextPos expectedHit = -1;
    if (!pattern.empty())
        for (size_t p = 0; p + pattern.size() <= expected.size() && expectedHit < 0; ++p)
            if (isStart[p] && isStart[p + pattern.size()] && expected.compare(p, pattern.size(), pattern) == 0)
                expectedHit = static_cast<TextPos>(p);
    check(doc.findText(pattern, 0, doc.length(), {false, true}) == expectedHit);
    // Without match case an exact occurrence still matches, so the first hit is no later.
    const TextPos folded = doc.findText(pattern, 0, doc.length(), {false, false});
    check(folded == -1 || isStart[static_cast<size_t>(folded)]);
    check(expectedHit < 0 || (folded >= 0 && folded <= expectedHit));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const pomira::CodePage utf8(pomira::CodePage::Kind::Utf8);
    static const pomira::CodePage cp932(pomira::CodePage::Kind::Cp932);
    static const std::string path = [] {
        static std::string p = "/tmp/pomira-fuzz-textfile-" + std::to_string(::getpid());
        std::atexit([] { ::unlink(p.c_str()); });
        return p;
    }();
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(raw.data(), 1, raw.size(), f);
    std::fclose(f);
    // The pattern: three bytes from a third of the way into the text.
    const std::string expected = crlfText(raw);
    const std::string_view pattern = std::string_view(expected).substr(expected.size() / 3, 3);
    // Two to six pieces read in short reads, so that their ends fall inside pairs and characters.
    using Pos = pomira::TextFileLoader::Pos;
    const auto length = static_cast<Pos>(size);
    checkDocument(utf8, path, expected, pattern, {std::max<Pos>(1, length / (2 + length % 5)), 1 + length % 7});
    checkDocument(cp932, path, expected, pattern, {});
    return 0;
}
