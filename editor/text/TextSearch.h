// Finding a byte string in the document: whole characters only, optional case folding and whole words.
#pragma once

#include "editor/text/ExactMatcher.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pomira {

class CodePage;
class TextDocument;
class WordBreaks;
struct SearchOptions;

// Keeps what one pattern needs (its folded characters, the bytes a match can start with, a word
// break iterator) between calls, so that a Replace All that asks a million times pays for it once.
class TextSearch {
public:
    using Pos = std::int64_t;

    explicit TextSearch(const CodePage& codePage);
    ~TextSearch();
    TextSearch(const TextSearch&) = delete;
    TextSearch& operator=(const TextSearch&) = delete;

    // The first match in [start, end) that begins and ends at character starts, or -1.
    Pos find(const TextDocument& doc, std::string_view pattern, Pos start, Pos end, const SearchOptions& options);

private:
    Pos findExact(const TextDocument& doc, std::string_view pattern, Pos start, Pos end, bool wholeWord);
    Pos findFolded(const TextDocument& doc, std::string_view pattern, Pos start, Pos end, bool wholeWord);
    bool matchesFolded(const TextDocument& doc, Pos pos, Pos end, Pos patternLength) const;
    bool accept(const TextDocument& doc, Pos pos, Pos length, bool wholeWord);
    bool isWholeWord(const TextDocument& doc, Pos pos, Pos length);
    // A character's code for comparing: its folded code point, or a code of its own for bytes
    // that are no character.
    std::uint32_t foldedKey(const char* p, size_t avail, int* length) const;
    void prepareFolded(std::string_view pattern);

    const CodePage& codePage_;
    ExactMatcher exact_;
    std::string foldedPattern_;
    bool foldedReady_ = false;
    std::vector<std::uint32_t> keys_;
    bool firstBytes_[256] = {};
    int firstByteCount_ = 0;
    unsigned char onlyFirstByte_ = 0;
    // The pattern has no letter with another case (kana, kanji, digits...) and its encoding is
    // the only one of its characters (UTF-8), so ignoring case finds exactly its own bytes.
    bool caseless_ = false;
    std::unique_ptr<WordBreaks> words_; // made by the first whole-word match
};

} // namespace pomira
