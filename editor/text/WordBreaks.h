// Word boundaries of a text (ICU's dictionary-based Japanese word breaking), for word motion, double-click and whole-word search.
#pragma once

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

struct UBreakIterator;

namespace pomira {

// One word break iterator set to one text at a time; positions are UTF-16 unit indexes.
// Without ICU's word rules every call answers as if the text were one word.
class WordBreaks {
public:
    WordBreaks();
    ~WordBreaks();
    WordBreaks(const WordBreaks&) = delete;
    WordBreaks& operator=(const WordBreaks&) = delete;

    // Sets the text (kept by reference: it must outlive the calls that follow). False when
    // there are no word rules or the text cannot be set.
    bool setText(const QString& text);

    bool isBoundary(int unit) const;
    // The word that holds the unit at `unit` (the last one when `unit` is past the end): [first, second).
    std::pair<int, int> wordAt(int unit) const;
    // The next boundary after `unit`, going on past words that are only white space.
    int nextWordStart(int unit) const;
    // The boundary before `unit`, going back past words that are only white space.
    int previousWordStart(int unit) const;

    // The index of the UTF-16 unit that byte `offset` starts, in a text converted with unit
    // offsets `offsets` (as CodePage::toUnicode gives them).
    static int unitOf(const std::vector<uint32_t>& offsets, uint32_t offset);

private:
    bool spaceOnly(int from, int to) const;

    UBreakIterator* iterator_ = nullptr;
    const QString* text_ = nullptr;
};

} // namespace pomira
