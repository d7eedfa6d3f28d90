// Word boundaries from ICU's word break iterator with the Japanese dictionary.
#include "editor/text/WordBreaks.h"

#include <unicode/ubrk.h>

#include <algorithm>

namespace pomira {

// Finds word edges by stepping an ICU iterator over the text last given to setText. Only a pointer
// to that string is kept, so setText must succeed before a query, and the string must stay alive
// and unchanged until the last one. The two motions go from boundary to boundary and ask spaceOnly
// which stretches to pass over.
WordBreaks::WordBreaks()
{
    UErrorCode error = U_ZERO_ERROR;
    iterator_ = ubrk_open(UBRK_WORD, "ja", nullptr, 0, &error);
    if (U_FAILURE(error))
        iterator_ = nullptr;
}

WordBreaks::~WordBreaks()
{
    if (iterator_)
        ubrk_close(iterator_);
}

bool WordBreaks::setText(const QString& text)
{
    text_ = &text;
    if (!iterator_)
        return false;
    UErrorCode error = U_ZERO_ERROR;
    ubrk_setText(iterator_, reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()), &error);
    return U_SUCCESS(error);
}

// An offset inside a character gives the unit after it: with offsets 0, 2, 4, offset 2 gives 1 and
// offset 3 gives 2.
int WordBreaks::unitOf(const std::vector<uint32_t>& offsets, uint32_t offset)
{
    const auto it = std::lower_bound(offsets.begin(), offsets.end(), offset);
    return static_cast<int>(it - offsets.begin());
}

bool WordBreaks::isBoundary(int unit) const { return ubrk_isBoundary(iterator_, unit); }

std::pair<int, int> WordBreaks::wordAt(int unit) const
{
    const int size = static_cast<int>(text_->size());
    unit = std::min(unit, size - 1);
    // The end is found first and the start is searched back from it, so a unit that is itself a
    // boundary gets the word it begins.
    int end = ubrk_following(iterator_, unit);
    int start = ubrk_preceding(iterator_, end == UBRK_DONE ? size : end);
    if (end == UBRK_DONE)
        end = size;
    if (start == UBRK_DONE)
        start = 0;
    return {start, end};
}

bool WordBreaks::spaceOnly(int from, int to) const
{
    for (int i = from; i < to; ++i)
        if (!text_->at(i).isSpace())
            return false;
    return true;
}

// In "ab cd" from 0, the boundary at 2 opens a blank stretch, so the result is 3.
int WordBreaks::nextWordStart(int unit) const
{
    const int size = static_cast<int>(text_->size());
    int b = ubrk_following(iterator_, unit);
    while (b != UBRK_DONE && b < size) {
        const int next = ubrk_following(iterator_, b);
        if (next == UBRK_DONE || !spaceOnly(b, next))
            break;
        b = next;
    }
    return b == UBRK_DONE ? size : b;
}

int WordBreaks::previousWordStart(int unit) const
{
    const int size = static_cast<int>(text_->size());
    int b = ubrk_preceding(iterator_, unit);
    // In "ab cd" from 3, the stretch from 2 to 3 is blank, so the search goes on to 0.
    while (b != UBRK_DONE && b > 0) {
        const int following = ubrk_following(iterator_, b);
        if (!spaceOnly(b, following == UBRK_DONE ? size : following))
            break;
        b = ubrk_preceding(iterator_, b);
    }
    return b == UBRK_DONE ? 0 : b;
}

} // namespace pomira
