// The ANSI code page of the running program: UTF-8 or CP932, chosen from the locale at start-up.
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pomira {

// Document text, file names and the program's messages are byte strings in this code page.
// Bytes that do not form a character stay bytes: each such byte is one "character" of length 1
// that displays as U+FFFD and is written back unchanged.
class CodePage {
public:
    enum class Kind { Utf8, Cp932 };

    explicit CodePage(Kind kind);
    ~CodePage();
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

    // The code page that the user's settings name; each system's own file reads them. POSIX: the
    // locale's codeset (setlocale + nl_langinfo(CODESET)), else the codeset part of LC_ALL /
    // LC_CTYPE / LANG when the C library has no such locale. Windows: the system's ANSI code page
    // (GetACP: 932 is CP932, anything else UTF-8).
    static Kind kindFromLocale();
    // "SJIS", "Shift_JIS", "CP932", "Windows-31J", "MS932"... select CP932; anything else UTF-8.
    static Kind kindFromCodesetName(std::string_view codeset);

    // The locale's code page, read once and kept for the whole run: the one program-wide value,
    // because the program's own texts (toCodePage) and the windows built before any document
    // exists need it. Code that has a document or a window uses the code page passed to it.
    static const CodePage& current();

    Kind kind() const { return kind_; }
    bool isCp932() const { return kind_ == Kind::Cp932; }

    // CP932 lead byte (0x81-0x9F, 0xE0-0xFC); never true in UTF-8.
    bool isLeadByte(unsigned char b) const;
    // Length in bytes (1..4) of the character that starts at p, given `avail` readable bytes.
    // An invalid or truncated sequence counts as one byte.
    int charLength(const char* p, size_t avail) const;
    // True when `pos` starts a character of `text` (walking from 0), or is text.size().
    bool isCharStart(std::string_view text, size_t pos) const;
    size_t nextCharStart(std::string_view text, size_t pos) const;
    // Walks from 0, so pass a slice that starts at a known character start (a line start).
    size_t prevCharStart(std::string_view text, size_t pos) const;

    // Bytes to UTF-16 for display. When `offsets` is given it receives, for each UTF-16 unit of
    // the result, the byte offset of the character it came from, plus one last entry bytes.size().
    QString toUnicode(std::string_view bytes, std::vector<uint32_t>* offsets = nullptr) const;
    // UTF-16 to bytes for typed and pasted text; a character without a code becomes "?".
    std::string fromUnicode(QStringView text) const;
    // Decodes the one character at p (length from charLength); U+FFFD for invalid bytes.
    char32_t decodeChar(const char* p, size_t avail, int* length = nullptr) const;

private:
    char32_t cp932Pair(unsigned char lead, unsigned char trail) const;
    char32_t cp932Single(unsigned char b) const;

    Kind kind_;
    struct Cp932Tables;
    std::unique_ptr<Cp932Tables> tables_;
};

// The program's own texts are UTF-8 literals; these give them as code-page bytes and back.
std::string toCodePage(const QString& text);
QString fromCodePage(std::string_view bytes);

} // namespace pomira
