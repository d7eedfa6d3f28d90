// Text search: the exact matcher over both sides of the gap for exact matches, a first-byte filter and ICU
// case folding otherwise, ICU word boundaries for whole words.
#include "editor/text/TextSearch.h"

#include "editor/text/TextDocument.h"
#include "editor/text/WordBreaks.h"
#include "platform/text/CodePage.h"

#include <unicode/uchar.h>
#include <unicode/uset.h>

#include <algorithm>
#include <cstring>

namespace pomira {

namespace {
// Finds the first occurrence of a byte pattern that starts and ends on character boundaries. When
// case matters, or prepareFolded shows that the pattern has no case variants, the search compares
// bytes in findExact; otherwise findFolded compares folded characters. Both take the text as two
// pieces around the buffer's gap and put each candidate through accept. The matcher and the folded
// data are kept between calls and rebuilt for a new pattern. This constant lies above U+10FFFF, so
// the key of undecodable bytes cannot equal a folded code point.
constexpr std::uint32_t NotACharacter = 0x200000;

// Up to four bytes of the document at pos, across the gap.
int fetch(const TextDocument& doc, TextSearch::Pos pos, char* out)
{
    // Four bytes hold the longest UTF-8 character; near the end of the text fewer are copied.
    const int n = static_cast<int>(std::min<TextSearch::Pos>(4, doc.length() - pos));
    for (int i = 0; i < n; ++i)
        out[i] = doc.byteAt(pos + i);
    return n;
}

// Marks the first UTF-8 byte of c: U+00E9 gives C0 | 3, so table[C3] is set.
void encodeUtf8FirstByte(UChar32 c, bool* table)
{
    unsigned char b;
    if (c < 0x80)
        b = static_cast<unsigned char>(c);
    else if (c < 0x800)
        b = static_cast<unsigned char>(0xC0 | (c >> 6));
    else if (c < 0x10000)
        b = static_cast<unsigned char>(0xE0 | (c >> 12));
    else
        b = static_cast<unsigned char>(0xF0 | (c >> 18));
    table[b] = true;
}
} // namespace

TextSearch::TextSearch(const CodePage& codePage) : codePage_(codePage) {}

TextSearch::~TextSearch() = default;

TextSearch::Pos TextSearch::find(const TextDocument& doc, std::string_view pattern, Pos start, Pos end,
                                 const SearchOptions& options)
{
    if (pattern.empty() || end - start < static_cast<Pos>(pattern.size()))
        return -1;
    // A start inside a character moves forward to the next one, so the rest of a split character
    // is not searched.
    while (start < end && !doc.isCharStart(start))
        ++start;
    if (options.matchCase)
        return findExact(doc, pattern, start, end, options.wholeWord);
    // Must run before caseless_ is read, since it sets that flag for this pattern.
    prepareFolded(pattern);
    return caseless_ ? findExact(doc, pattern, start, end, options.wholeWord)
                     : findFolded(doc, pattern, start, end, options.wholeWord);
}

// A byte match can begin or end inside a character: in CP932 the byte 5C is a backslash but also
// the second byte of some pairs. The word test comes last because it costs the most.
bool TextSearch::accept(const TextDocument& doc, Pos pos, Pos length, bool wholeWord)
{
    return doc.isCharStart(pos) && doc.isCharStart(pos + length) && (!wholeWord || isWholeWord(doc, pos, length));
}

TextSearch::Pos TextSearch::findExact(const TextDocument& doc, std::string_view pattern, Pos start, Pos end,
                                      bool wholeWord)
{
    const Pos m = static_cast<Pos>(pattern.size());
    if (exact_.pattern() != pattern)
        exact_ = ExactMatcher(pattern);
    const auto [before, after] = doc.textPieces(start, end - start);
    // Matches that lie in one piece: `base` is the document position of piece[0].
    auto scan = [&](std::string_view piece, Pos base, Pos from) -> Pos {
        while (from + m <= static_cast<Pos>(piece.size())) {
            const size_t hit = exact_.find(piece, static_cast<size_t>(from));
            if (hit == ExactMatcher::npos)
                return -1;
            const Pos at = static_cast<Pos>(hit);
            if (accept(doc, base + at, m, wholeWord))
                return base + at;
            // Going on one byte after a rejected hit, not after its end, keeps overlapping
            // candidates.
            from = at + 1;
        }
        return -1;
    };
    Pos found = scan(before, start, 0);
    if (found >= 0)
        return found;
    // Each side gives at most m - 1 bytes, too few to hold a match alone, so a hit here must cross
    // the gap. For m = 5 the seam has up to 8 bytes. Searching before, seam, then after returns
    // the lowest position first.
    if (!before.empty() && !after.empty() && m > 1) {
        // Matches that straddle the gap.
        const size_t left = std::min(before.size(), static_cast<size_t>(m - 1));
        const size_t right = std::min(after.size(), static_cast<size_t>(m - 1));
        std::string seam;
        seam.reserve(left + right);
        seam.append(before.substr(before.size() - left));
        seam.append(after.substr(0, right));
        // The document position of the seam's first byte: with start 100, 20 bytes before the gap
        // and left 4, it is 116.
        const Pos seamBase = start + static_cast<Pos>(before.size() - left);
        found = scan(seam, seamBase, 0);
        if (found >= 0)
            return found;
    }
    return scan(after, start + static_cast<Pos>(before.size()), 0);
}

std::uint32_t TextSearch::foldedKey(const char* p, size_t avail, int* length) const
{
    int n = 0;
    const char32_t c = codePage_.decodeChar(p, avail, &n);
    *length = n;
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    // In UTF-8 the bytes EF BF BD are a genuine U+FFFD, which must be told apart from the U+FFFD
    // that stands for a failed decode.
    const bool realReplacement = !codePage_.isCp932() && n == 3 && u[0] == 0xEF && u[1] == 0xBF && u[2] == 0xBD;
    // The bytes become part of the key, so bad bytes match only the same bad bytes: a lone 81
    // gives 200081.
    if (c == 0xFFFD && !realReplacement)
        return NotACharacter + (n == 2 ? (u[0] << 8 | u[1]) : u[0]);
    return static_cast<std::uint32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

// The pattern must not be empty, because its first key is read below; find rejects an empty one
// beforehand.
void TextSearch::prepareFolded(std::string_view pattern)
{
    if (foldedReady_ && pattern == foldedPattern_)
        return;
    foldedPattern_.assign(pattern);
    keys_.clear();
    for (size_t i = 0; i < pattern.size();) {
        int n = 0;
        keys_.push_back(foldedKey(pattern.data() + i, pattern.size() - i, &n));
        i += static_cast<size_t>(std::max(n, 1));
    }
    // Every byte that can begin a character whose folded form is the pattern's first.
    std::fill(std::begin(firstBytes_), std::end(firstBytes_), false);
    const std::uint32_t first = keys_.front();
    firstBytes_[static_cast<unsigned char>(pattern[0])] = true;
    // A key made from undecodable bytes contains them, so the pattern's own first byte is the only
    // possible start.
    if (first < NotACharacter) {
        if (codePage_.isCp932()) {
            for (int lead = 0; lead < 256; ++lead) {
                char bytes[2] = {static_cast<char>(lead), 0};
                int n = 0;
                if (!codePage_.isLeadByte(static_cast<unsigned char>(lead))) {
                    if (foldedKey(bytes, 1, &n) == first)
                        firstBytes_[lead] = true;
                    continue;
                }
                // Tries the second bytes until one pair folds to the first key; n == 2 makes sure
                // that the pair was decoded as a whole.
                for (int trail = 0x40; trail <= 0xFC && !firstBytes_[lead]; ++trail) {
                    bytes[1] = static_cast<char>(trail);
                    if (foldedKey(bytes, 2, &n) == first && n == 2)
                        firstBytes_[lead] = true;
                }
            }
        } else {
            UErrorCode status = U_ZERO_ERROR;
            USet* set = uset_openEmpty();
            uset_add(set, static_cast<UChar32>(first));
            // Collects the characters related by case. For k these include K and the Kelvin sign
            // U+212A, so the bytes 6B, 4B and E2 are marked.
            uset_closeOver(set, USET_CASE_INSENSITIVE);
            const int32_t items = uset_getItemCount(set);
            for (int32_t i = 0; i < items; ++i) {
                UChar32 from = 0, to = 0;
                // A result of 0 means a range of code points; the multi-character strings that the
                // closure may add are passed over.
                if (uset_getItem(set, i, &from, &to, nullptr, 0, &status) == 0) {
                    for (UChar32 c = from; c <= to; ++c)
                        if (static_cast<std::uint32_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT)) == first)
                            encodeUtf8FirstByte(c, firstBytes_);
                }
            }
            uset_close(set);
        }
    }
    caseless_ = !codePage_.isCp932();
    for (size_t i = 0; caseless_ && i < pattern.size();) {
        int n = 0;
        const char32_t c = codePage_.decodeChar(pattern.data() + i, pattern.size() - i, &n);
        USet* set = uset_openEmpty();
        uset_add(set, static_cast<UChar32>(c));
        uset_closeOver(set, USET_CASE_INSENSITIVE);
        // One character with a case relative, or one that folds to something else, is enough to
        // require the folded search.
        caseless_ = uset_size(set) == 1 && static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)) == c;
        uset_close(set);
        i += static_cast<size_t>(std::max(n, 1));
    }
    // onlyFirstByte_ ends as the highest marked byte and has meaning only when the count is 1.
    firstByteCount_ = 0;
    for (int b = 0; b < 256; ++b)
        if (firstBytes_[b]) {
            ++firstByteCount_;
            onlyFirstByte_ = static_cast<unsigned char>(b);
        }
    foldedReady_ = true;
}

// Compares character by character through fetch, so a match may cross the gap without a seam. The
// total length must also agree: the pattern k does not match the three-byte Kelvin sign, although
// both have the same key.
bool TextSearch::matchesFolded(const TextDocument& doc, Pos pos, Pos end, Pos patternLength) const
{
    Pos q = pos;
    char bytes[4];
    for (const std::uint32_t key : keys_) {
        if (q >= end)
            return false;
        const int avail = fetch(doc, q, bytes);
        int n = 0;
        if (foldedKey(bytes, static_cast<size_t>(avail), &n) != key)
            return false;
        q += std::max(n, 1);
    }
    // A match is as long as the pattern, so that selecting the pattern's length selects it whole.
    return q - pos == patternLength && q <= end;
}

TextSearch::Pos TextSearch::findFolded(const TextDocument& doc, std::string_view pattern, Pos start, Pos end,
                                       bool wholeWord)
{
    prepareFolded(pattern);
    const Pos m = static_cast<Pos>(pattern.size());
    // Covers only the positions where a match can start: start 0, end 10 and m 3 give 8 bytes, for
    // starts 0 to 7.
    const auto [before, after] = doc.textPieces(start, end - m + 1 - start);
    Pos base = start;
    for (const std::string_view piece : {before, after}) {
        const char* p = piece.data();
        const char* stop = p + piece.size();
        while (p < stop) {
            // With a single possible first byte memchr can skip ahead; otherwise the table is
            // consulted byte by byte.
            if (firstByteCount_ == 1) {
                p = static_cast<const char*>(std::memchr(p, onlyFirstByte_, static_cast<size_t>(stop - p)));
                if (!p)
                    break;
            } else {
                while (p < stop && !firstBytes_[static_cast<unsigned char>(*p)])
                    ++p;
                if (p == stop)
                    break;
            }
            const Pos at = base + (p - piece.data());
            if (doc.isCharStart(at) && matchesFolded(doc, at, end, m) && accept(doc, at, m, wholeWord))
                return at;
            ++p;
        }
        base += static_cast<Pos>(piece.size());
    }
    return -1;
}

bool TextSearch::isWholeWord(const TextDocument& doc, Pos pos, Pos length)
{
    // Word boundaries from ICU's dictionary-based word breaking, judged within the match's line
    // and a margin around the match, which is ample context for it. The line's ends are looked
    // for in the bytes, not the line index, which Replace All brings up to date only at its end;
    // a step to a character start never goes more than three bytes beyond the margin.
    constexpr Pos Margin = 96;
    constexpr Pos Reach = Margin + 4;
    const auto crLfAt = [&doc](Pos p) { return doc.byteAt(p) == '\r' && doc.byteAt(p + 1) == '\n'; };
    Pos lineStart = std::max<Pos>(0, pos - Reach);
    for (Pos p = pos; p >= 2 && p > pos - Reach; --p) {
        if (crLfAt(p - 2)) {
            lineStart = p;
            break;
        }
    }
    Pos lineEnd = std::min(doc.length(), pos + length + Reach);
    // The bound p + 1 < length keeps crLfAt from reading past the last byte.
    for (Pos p = std::max<Pos>(0, pos - 1); p + 1 < doc.length() && p < pos + length + Reach; ++p) {
        if (crLfAt(p)) {
            lineEnd = p;
            break;
        }
    }
    // A match that itself contains CR LF would have its line end inside it. For a four-byte match
    // at 100 with CR at 101, the end goes back up to 104.
    lineEnd = std::max(lineEnd, std::min(doc.length(), pos + length));
    Pos from = std::max(lineStart, pos - Margin);
    // Both ends are widened to character starts, so that the conversion does not begin or stop
    // within a character.
    while (from > lineStart && !doc.isCharStart(from))
        --from;
    Pos to = std::min(lineEnd, pos + length + Margin);
    while (to < lineEnd && !doc.isCharStart(to))
        ++to;
    // The offsets translate byte positions into the UTF-16 units in which the word breaker counts.
    std::vector<uint32_t> offsets;
    const QString units = codePage_.toUnicode(doc.text(from, to - from), &offsets);
    auto unitAt = [&](Pos bytePos) { return WordBreaks::unitOf(offsets, static_cast<uint32_t>(bytePos - from)); };
    if (!words_)
        words_ = std::make_unique<WordBreaks>();
    // If the breaker cannot take the text, the match is accepted as a whole word.
    if (!words_->setText(units))
        return true;
    // Only the two ends are tested, so a match may span several words.
    return words_->isBoundary(unitAt(pos)) && words_->isBoundary(unitAt(pos + length));
}

} // namespace pomira
