// Fuzz target for FindText and Replace All on the text model, checked against a naive search over
// a plain byte string with the same rules for character boundaries and ASCII letter case.
#include "editor/text/TextDocument.h"
#include "platform/text/CodePage.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace pomira;

[[noreturn]] void fail(const char* what, int line)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, line, what);
    std::abort();
}
#define check(condition) ((condition) ? void(0) : fail(#condition, __LINE__))

// Character starts of a document text: a plain walk where CR LF is one character.
std::vector<char> charStarts(const CodePage& cp, std::string_view text)
{
    std::vector<char> starts(text.size() + 1, 0);
    for (size_t i = 0; i < text.size();) {
        starts[i] = 1;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            i += 2;
        else
            i += static_cast<size_t>(cp.charLength(text.data() + i, text.size() - i));
    }
    starts[text.size()] = 1;
    return starts;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The first match of `pattern` in text[start, end) that begins and ends at character starts.
int64_t naiveFind(const CodePage& cp, std::string_view text, std::string_view pattern, size_t start, size_t end,
                  bool matchCase)
{
    if (pattern.empty() || end > text.size() || pattern.size() > end)
        return -1;
    const auto starts = charStarts(cp, text);
    for (size_t p = start; p + pattern.size() <= end; ++p) {
        if (!starts[p] || !starts[p + pattern.size()])
            continue;
        bool same = true;
        for (size_t k = 0; k < pattern.size() && same; ++k)
            same = matchCase ? text[p + k] == pattern[k] : lowerAscii(text[p + k]) == lowerAscii(pattern[k]);
        if (same)
            return static_cast<int64_t>(p);
    }
    return -1;
}

// Lines of a document use CR LF only: a lone CR is dropped and a lone LF becomes CR LF.
std::string withCrLf(std::string_view raw)
{
    std::string out;
    for (char c : raw) {
        if (c == '\r')
            continue;
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Splits the input at the first two 0xFE bytes: pattern, replacement, text.
std::vector<std::string_view> fields(std::string_view input, size_t count)
{
    std::vector<std::string_view> out;
    while (out.size() + 1 < count) {
        const size_t cut = input.find('\xFE');
        if (cut == std::string_view::npos)
            break;
        out.push_back(input.substr(0, cut));
        input.remove_prefix(cut + 1);
    }
    out.push_back(input);
    while (out.size() < count)
        out.push_back({});
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const CodePage utf8(CodePage::Kind::Utf8);
    static const CodePage cp932(CodePage::Kind::Cp932);
    if (size < 3 || size > 4096)
        return 0;
    const uint8_t mode = data[0];
    const uint8_t startByte = data[1];
    const CodePage& cp = (mode & 1) ? cp932 : utf8;
    const bool matchCase = (mode & 2) != 0;
    const bool wholeWord = (mode & 4) != 0;
    const auto parts = fields(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2), 3);
    const std::string pattern = withCrLf(parts[0]);
    const std::string replacement = withCrLf(parts[1]);
    std::string text = withCrLf(parts[2]);

    TextDocument doc(cp);
    doc.setText(text);
    check(doc.text() == text);

    // Character stepping of the document agrees with the plain walk.
    const auto starts = charStarts(cp, text);
    for (size_t p = 0; p <= text.size(); ++p)
        check(doc.isCharStart(static_cast<TextPos>(p)) == (starts[p] != 0));
    for (size_t p = 0; p < text.size(); p = static_cast<size_t>(doc.nextCharStart(static_cast<TextPos>(p)))) {
        const auto next = static_cast<size_t>(doc.nextCharStart(static_cast<TextPos>(p)));
        check(next > p && starts[next]);
        check(std::find(starts.begin() + static_cast<std::ptrdiff_t>(p) + 1, starts.begin() + static_cast<std::ptrdiff_t>(next), 1) ==
              starts.begin() + static_cast<std::ptrdiff_t>(next));
        check(static_cast<size_t>(doc.prevCharStart(static_cast<TextPos>(next))) == p);
    }

    // FindText in a range.
    const size_t start = text.empty() ? 0 : startByte % (text.size() + 1);
    const size_t end = text.empty() ? 0 : start + (static_cast<size_t>(mode >> 3) * 131) % (text.size() - start + 1);
    const SearchOptions options{wholeWord, matchCase};
    const TextPos found = doc.findText(pattern, static_cast<TextPos>(start), static_cast<TextPos>(end - start), options);
    const TextPos exact = doc.findText(pattern, static_cast<TextPos>(start), static_cast<TextPos>(end - start), {wholeWord, true});
    check(found == -1 || (found >= static_cast<TextPos>(start) && found + static_cast<TextPos>(pattern.size()) <= static_cast<TextPos>(end)));
    if (found >= 0) {
        check(starts[static_cast<size_t>(found)] && starts[static_cast<size_t>(found) + pattern.size()]);
    }
    // Ignoring case finds at least what matching case finds, and no later.
    if (exact >= 0)
        check(found >= 0 && found <= exact);
    if (!wholeWord) {
        check(exact == naiveFind(cp, text, pattern, start, end, true));
        if (matchCase || (isAscii(pattern) && isAscii(text)))
            check(found == naiveFind(cp, text, pattern, start, end, matchCase));
    } else if (found >= 0 && (matchCase || (isAscii(pattern) && isAscii(text)))) {
        // A whole word is a match first of all.
        check(naiveFind(cp, text, pattern, static_cast<size_t>(found), end, matchCase) == found);
    }
    // Replace All in one pass gives what one replacement after another gives, in every mode,
    // and undoes and redoes to the same bytes.
    {
        TextDocument oneByOne(cp), onePass(cp);
        oneByOne.setText(text);
        onePass.setText(text);
        oneByOne.setSelStart(static_cast<TextPos>(start));
        onePass.setSelStart(static_cast<TextPos>(start));
        const TextPos from = oneByOne.caret();
        int64_t count = 0;
        {
            TextDocument::UndoGroup group(oneByOne);
            while (!pattern.empty()) {
                const TextPos at = oneByOne.selStart() + oneByOne.selLength();
                const TextPos hit = oneByOne.findText(pattern, at, oneByOne.length() - at, options);
                if (hit < at)
                    break;
                oneByOne.setSelStart(hit);
                oneByOne.setSelLength(static_cast<TextPos>(pattern.size()));
                oneByOne.setSelText(replacement);
                ++count;
            }
        }
        check(onePass.replaceAll(pattern, replacement, from, options) == count);
        check(onePass.text() == oneByOne.text());
        check(onePass.lineCount() == oneByOne.lineCount());
        check(onePass.caret() == oneByOne.caret());
        if (count > 0) {
            check(onePass.undo() && oneByOne.undo());
            check(onePass.text() == text);
            check(onePass.lineCount() == oneByOne.lineCount());
            check(onePass.anchor() == oneByOne.anchor() && onePass.caret() == oneByOne.caret());
            check(onePass.redo() && oneByOne.redo());
            check(onePass.text() == oneByOne.text());
            check(onePass.lineCount() == oneByOne.lineCount());
        }
    }
    if (wholeWord)
        return 0;

    // Replace All from the caret, as the search command runs it: select each hit and type the
    // replacement over it, then search on from the end of what was typed.
    doc.setSelStart(static_cast<TextPos>(start));
    const bool reference = matchCase || (isAscii(pattern) && isAscii(text) && isAscii(replacement));
    std::string expected = text;
    size_t at = static_cast<size_t>(doc.selStart());
    int64_t count = 0;
    {
        TextDocument::UndoGroup group(doc);
        while (!pattern.empty()) {
            const TextPos from = doc.selStart() + doc.selLength();
            const TextPos hit = doc.findText(pattern, from, doc.length() - from, options);
            if (hit < from)
                break;
            doc.setSelStart(hit);
            doc.setSelLength(static_cast<TextPos>(pattern.size()));
            check(matchCase ? doc.selText() == pattern : doc.selText().size() == pattern.size());
            doc.setSelText(replacement);
            ++count;
            // Every replacement takes away a match; the loop must end.
            check(count <= static_cast<int64_t>(text.size()));
            if (reference) {
                const int64_t want = naiveFind(cp, expected, pattern, at, expected.size(), matchCase);
                check(want == hit);
                expected.replace(static_cast<size_t>(want), pattern.size(), replacement);
                at = static_cast<size_t>(want) + replacement.size();
            }
        }
    }
    if (reference) {
        check(naiveFind(cp, expected, pattern, at, expected.size(), matchCase) == -1);
        check(doc.text() == expected);
    }
    // One undo step gives the text back.
    if (count > 0) {
        check(doc.undo());
        check(doc.text() == text);
        check(doc.redo());
        if (reference)
            check(doc.text() == expected);
    }
    return 0;
}
