// Character boundaries and conversions for UTF-8 and CP932 (through ICU's windows-31j).
#include "platform/text/CodePage.h"

#include <unicode/ucnv.h>

#include <cctype>
#include <mutex>
#include <stdexcept>

namespace pomira {

namespace {

// Finds character boundaries in byte strings and converts between them and UTF-16, in UTF-8 or
// CP932. charLength is the base rule: the stepping methods, decodeChar and toUnicode measure
// characters with it or its helpers, so they agree on where an invalid byte stands alone. UTF-8 is
// handled by hand here, while CP932 codes above ASCII go through one ICU converter. That converter
// keeps state and is shared by const methods, so it and the tables filled from it are used under
// one mutex.
constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kUnknown = 0xFFFFFFFF; // table entry not computed yet

// 0x7F is left out. Both lead ranges lie inside the trail ranges, so a byte's value alone does not
// tell which half of a pair it is.
bool isTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Returns the length of a well-formed sequence, otherwise 1, so that a bad byte is stepped over
// alone. It reads p[0] at once, so avail must be at least 1.
int utf8Length(const unsigned char* p, size_t avail)
{
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    int n;
    char32_t min;
    // Lead bytes outside these ranges cannot begin a valid sequence; min is the smallest code each
    // length may hold, which catches overlong forms.
    if (b >= 0xC2 && b <= 0xDF) { n = 2; min = 0x80; }
    else if (b >= 0xE0 && b <= 0xEF) { n = 3; min = 0x800; }
    else if (b >= 0xF0 && b <= 0xF4) { n = 4; min = 0x10000; }
    else return 1;
    if (avail < static_cast<size_t>(n))
        return 1;
    // Keeps the payload bits of the lead byte: E3 81 82 gives 3, then 0xC1, then 0x3042.
    char32_t c = b & (0x7F >> n);
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 1;
        c = (c << 6) | (p[i] & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 1;
    return n;
}

char32_t utf8Decode(const unsigned char* p, int n)
{
    // n must come from utf8Length, since nothing is checked again here; a length of 1 on a high
    // byte marks an invalid byte.
    if (n == 1)
        return p[0] < 0x80 ? p[0] : kReplacement;
    char32_t c = p[0] & (0x7F >> n);
    for (int i = 1; i < n; ++i)
        c = (c << 6) | (p[i] & 0x3F);
    return c;
}

std::string upper(std::string_view s)
{
    std::string out;
    // "Shift_JIS" becomes "SHIFTJIS". The cast to unsigned char matters because toupper is
    // undefined for negative values other than EOF.
    for (char ch : s)
        if (ch != '-' && ch != '_')
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return out;
}

} // namespace

// Entries of single are computed one by one, with kUnknown marking those still to do, while pairs
// is filled a row at a time and tracked by rowReady. The mutex guards all of these and the
// converter.
struct CodePage::Cp932Tables {
    UConverter* converter = nullptr;
    std::array<char32_t, 256> single{};
    std::vector<char32_t> pairs; // 256 * 256, lazily filled per lead row
    std::array<bool, 256> rowReady{};
    std::mutex mutex;
};

CodePage::CodePage(Kind kind) : kind_(kind)
{
    if (kind_ != Kind::Cp932)
        return;
    tables_ = std::make_unique<Cp932Tables>();
    UErrorCode status = U_ZERO_ERROR;
    tables_->converter = ucnv_open("windows-31j", &status);
    if (U_FAILURE(status))
        throw std::runtime_error("ICU has no windows-31j converter");
    // Stopping makes undecodable input fail, so the decoders can put U+FFFD in its place; the
    // other direction substitutes the "?" set below and goes on.
    ucnv_setToUCallBack(tables_->converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(tables_->converter, UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
    ucnv_setSubstChars(tables_->converter, "?", 1, &status);
    tables_->single.fill(kUnknown);
    tables_->pairs.assign(256 * 256, kUnknown);
}

CodePage::~CodePage()
{
    // tables_ stays null for UTF-8, and its unique_ptr would not close the ICU handle.
    if (tables_ && tables_->converter)
        ucnv_close(tables_->converter);
}

CodePage::Kind CodePage::kindFromCodesetName(std::string_view codeset)
{
    const std::string u = upper(codeset);
    for (const char* name : {"SJIS", "SHIFTJIS", "CP932", "WINDOWS31J", "MS932"})
        if (u == name)
            return Kind::Cp932;
    return Kind::Utf8;
}

const CodePage& CodePage::current()
{
    static const CodePage locale(kindFromLocale());
    return locale;
}

bool CodePage::isLeadByte(unsigned char b) const
{
    return kind_ == Kind::Cp932 && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC));
}

int CodePage::charLength(const char* p, size_t avail) const
{
    if (avail == 0)
        return 0;
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    if (kind_ == Kind::Utf8)
        return utf8Length(u, avail);
    if (isLeadByte(u[0]) && avail >= 2 && isTrailByte(u[1]))
        return 2;
    return 1;
}

bool CodePage::isCharStart(std::string_view text, size_t pos) const
{
    if (pos >= text.size())
        return pos == text.size();
    if (kind_ == Kind::Utf8) {
        // A continuation byte starts a character only when no valid sequence covers it.
        if ((static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80)
            return true;
        // Three bytes back is enough, as the longest sequence has four. In E3 81 82 with pos 2,
        // the step to offset 0 finds length 3, greater than 2, so pos lies inside a character.
        for (size_t k = 1; k <= 3 && k <= pos; ++k) {
            const size_t back = pos - k;
            const int n = utf8Length(reinterpret_cast<const unsigned char*>(text.data() + back), text.size() - back);
            if (n > static_cast<int>(k))
                return false;
        }
        return true;
    }
    // A byte that cannot lead a pair ends whatever character holds it; from there the bytes that
    // can lead pair off, and only the last of them may pair with the byte at pos.
    size_t q = pos;
    while (q > 0 && isLeadByte(static_cast<unsigned char>(text[q - 1])))
        --q;
    // In 41 83 83 83 41 with pos 4, three lead bytes precede: the first two pair up and the third
    // takes 41 as its trail, so pos is no start. With pos 3 the run is two, and pos is a start.
    return (pos - q) % 2 == 0 || charLength(text.data() + pos - 1, text.size() - (pos - 1)) != 2;
}

size_t CodePage::nextCharStart(std::string_view text, size_t pos) const
{
    if (pos >= text.size())
        return text.size();
    return pos + charLength(text.data() + pos, text.size() - pos);
}

size_t CodePage::prevCharStart(std::string_view text, size_t pos) const
{
    if (pos == 0)
        return 0;
    if (pos > text.size())
        pos = text.size();
    if (kind_ == Kind::Utf8) {
        // The length must match k exactly, so that the character ends at pos. In 61 E3 81 82 with
        // pos 4, k = 3 matches at offset 1. With no match, the byte before pos stands alone.
        for (size_t k = 4; k >= 2; --k) {
            if (pos < k)
                continue;
            const size_t back = pos - k;
            if (utf8Length(reinterpret_cast<const unsigned char*>(text.data() + back), text.size() - back) == static_cast<int>(k))
                return back;
        }
        return pos - 1;
    }
    // The character that holds the byte before pos starts there, or one byte earlier when that
    // byte is the second of a pair.
    return isCharStart(text, pos - 1) ? pos - 1 : pos - 2;
}

char32_t CodePage::cp932Single(unsigned char b) const
{
    if (b < 0x80)
        return b;
    std::lock_guard lock(tables_->mutex);
    char32_t& slot = tables_->single[b];
    if (slot == kUnknown) {
        UErrorCode status = U_ZERO_ERROR;
        UChar out[4];
        const char in = static_cast<char>(b);
        // Drops any state left by an earlier conversion, which may have stopped on an error.
        ucnv_reset(tables_->converter);
        const int32_t n = ucnv_toUChars(tables_->converter, out, 4, &in, 1, &status);
        slot = (U_SUCCESS(status) && n == 1 && out[0] != 0x1A) ? out[0] : kReplacement;
    }
    return slot;
}

char32_t CodePage::cp932Pair(unsigned char lead, unsigned char trail) const
{
    std::lock_guard lock(tables_->mutex);
    // The first request for a lead byte converts its whole row, and later ones just look it up. 82
    // A0 sits at 130 * 256 + 160 = 33440 and gives U+3042; a pair without a code gives U+FFFD but
    // still counts as two bytes.
    if (!tables_->rowReady[lead]) {
        for (int t = 0x40; t <= 0xFC; ++t) {
            if (!isTrailByte(static_cast<unsigned char>(t)))
                continue;
            UErrorCode status = U_ZERO_ERROR;
            UChar out[4];
            const char in[2] = {static_cast<char>(lead), static_cast<char>(t)};
            ucnv_reset(tables_->converter);
            const int32_t n = ucnv_toUChars(tables_->converter, out, 4, in, 2, &status);
            tables_->pairs[lead * 256 + t] = (U_SUCCESS(status) && n == 1) ? out[0] : kReplacement;
        }
        tables_->rowReady[lead] = true;
    }
    return tables_->pairs[lead * 256 + trail];
}

char32_t CodePage::decodeChar(const char* p, size_t avail, int* length) const
{
    const int n = charLength(p, avail);
    if (length)
        *length = n;
    if (n == 0)
        return kReplacement;
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    if (kind_ == Kind::Utf8)
        return utf8Decode(u, n);
    if (n == 2)
        return cp932Pair(u[0], u[1]);
    if (isLeadByte(u[0]))
        return kReplacement; // lead byte without its trail byte
    return cp932Single(u[0]);
}

QString CodePage::toUnicode(std::string_view bytes, std::vector<uint32_t>* offsets) const
{
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    if (offsets) {
        offsets->clear();
        offsets->reserve(bytes.size() + 1);
    }
    size_t i = 0;
    while (i < bytes.size()) {
        int n = 0;
        const char32_t c = decodeChar(bytes.data() + i, bytes.size() - i, &n);
        if (c >= 0x10000) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
            // Both halves of a surrogate pair point at the same byte: 41 F0 9F 98 80 in UTF-8
            // gives the offsets 0, 1, 1, 5.
            if (offsets) {
                offsets->push_back(static_cast<uint32_t>(i));
                offsets->push_back(static_cast<uint32_t>(i));
            }
        } else {
            out += QChar(static_cast<char16_t>(c));
            if (offsets)
                offsets->push_back(static_cast<uint32_t>(i));
        }
        // n is at least 1 while bytes remain, so the loop moves on even over invalid input.
        i += n;
    }
    if (offsets)
        offsets->push_back(static_cast<uint32_t>(bytes.size()));
    return out;
}

std::string CodePage::fromUnicode(QStringView text) const
{
    if (kind_ == Kind::Utf8) {
        std::string out;
        out.reserve(static_cast<size_t>(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i) {
            char32_t c = text[i].unicode();
            // A high surrogate with its low one is joined and both units are consumed; a lone
            // surrogate becomes "?", as UTF-8 has no form for it.
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(text[i], text[i + 1]);
                ++i;
            } else if (QChar::isSurrogate(c)) {
                out += '?';
                continue;
            }
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (c < 0x800) {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                out += static_cast<char>(0xE0 | (c >> 12));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                out += static_cast<char>(0xF0 | (c >> 18));
                out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    }
    // ASCII is its own code: the converter's table swaps the controls 0x1A, 0x1C and 0x7F, which
    // the decoder (and every CP932 file) keeps as they are.
    std::string out;
    out.reserve(static_cast<size_t>(text.size()) * 2);
    std::lock_guard lock(tables_->mutex);
    for (qsizetype i = 0; i < text.size();) {
        if (text[i].unicode() < 0x80) {
            out += static_cast<char>(text[i].unicode());
            ++i;
            continue;
        }
        // Takes the whole non-ASCII stretch at once, so the two halves of a surrogate pair reach
        // the converter together.
        qsizetype end = i;
        while (end < text.size() && text[end].unicode() >= 0x80)
            ++end;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_resetFromUnicode(tables_->converter);
        std::string run(static_cast<size_t>(end - i) * 2 + 4, '\0');
        const int32_t n = ucnv_fromUChars(tables_->converter, run.data(), static_cast<int32_t>(run.size()),
                                          reinterpret_cast<const UChar*>(text.data() + i),
                                          static_cast<int32_t>(end - i), &status);
        // A failed stretch becomes one "?" per UTF-16 unit, and the text around it is still
        // converted.
        if (U_FAILURE(status))
            run.assign(static_cast<size_t>(end - i), '?');
        else
            run.resize(static_cast<size_t>(n));
        out += run;
        i = end;
    }
    return out;
}

std::string toCodePage(const QString& text) { return CodePage::current().fromUnicode(text); }
QString fromCodePage(std::string_view bytes) { return CodePage::current().toUnicode(bytes); }

} // namespace pomira
