// Reading and writing the REGEDIT4 export syntax.
#include "platform/registry/RegFileFormat.h"

#include "platform/text/HexDigit.h"

#include <QStringDecoder>

#include <cstdint>
#include <cstdio>
#include <optional>

namespace pomira {

namespace {

// Turns REGEDIT4 text into a tree of RegistryKey objects and writes such a tree back as text.
// Parsing first checks the whole input for NUL bytes and bad UTF-8, then goes line by line: a
// bracketed line selects the current key and the value lines after it go into that key. One Lines
// cursor is shared by the main loop and the hex reader, so a long value can use up several lines.
// Helpers throw on the first bad input, and parse turns that into a message and a line number.
// Writing walks the tree recursively and picks for each value a form that the parser reads back.
constexpr std::string_view Header = "REGEDIT4";
constexpr std::string_view RootName = "HKEY_CURRENT_USER";

// Thrown by the parsing helpers and caught in RegFileFormat::parse, which adds the line number, so
// helpers need not know where they are.
struct Failure {
    QString message;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimRight(std::string_view s)
{
    // Carriage returns go too, but only at the end; trimLeft leaves them.
    while (!s.empty() && (isBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string_view trimLeft(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // Folds ASCII letters only, by arithmetic, so the result does not depend on the locale.
        const char a = s[i] >= 'a' && s[i] <= 'z' ? static_cast<char>(s[i] - 32) : s[i];
        const char b = prefix[i] >= 'a' && prefix[i] <= 'z' ? static_cast<char>(prefix[i] - 32) : prefix[i];
        if (a != b)
            return false;
    }
    return true;
}

// Physical lines, one at a time, so a value's hex data may continue on the next.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}
    bool next(std::string_view& line)
    {
        // The test is > and not >=, so text ending in a newline yields one last empty line: "a\n"
        // gives "a", then "", then false.
        if (pos_ > text_.size())
            return false;
        const size_t end = text_.find('\n', pos_);
        const size_t stop = end == std::string_view::npos ? text_.size() : end;
        line = text_.substr(pos_, stop - pos_);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        pos_ = stop + 1;
        ++number_;
        return true;
    }
    int number() const { return number_; }

private:
    // A view and not a copy: the parsed bytes must outlive this object and the lines it hands out.
    std::string_view text_;
    size_t pos_ = 0;
    int number_ = 0;
};

// A quoted text at the start of `s` (which begins with '"'); `s` is left after the closing quote.
QString quoted(std::string_view& s)
{
    std::string bytes;
    size_t i = 1;
    for (;; ++i) {
        if (i >= s.size())
            throw Failure{QStringLiteral("unterminated quoted text")};
        const char c = s[i];
        if (c == '"')
            break;
        if (c == '\\') {
            // A backslash may stand only before another backslash or a quote; "\n" as two
            // characters is an error, not a line break.
            if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"'))
                throw Failure{QStringLiteral("unknown escape in quoted text")};
            bytes += s[++i];
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            throw Failure{QStringLiteral("control character in quoted text")};
        bytes += c;
    }
    s.remove_prefix(i + 1);
    // Decoded only once all bytes are gathered, so a multi-byte character is never split.
    return QString::fromUtf8(bytes);
}

// Comma-separated bytes; a line that ends in ",\" continues on the next physical line.
QByteArray hexBytes(std::string_view s, Lines& lines)
{
    QByteArray data;
    // Each pass handles one physical line: "01,02," with a trailing backslash, then "  03", gives
    // the three bytes 01 02 03.
    for (bool first = true;; first = false) {
        s = trimRight(trimLeft(s));
        bool continues = false;
        if (!s.empty() && s.back() == '\\') {
            continues = true;
            s.remove_suffix(1);
            s = trimRight(s);
        }
        // Nothing at all after the prefix is a valid empty value, but only on the first line; an
        // empty continuation line fails below.
        if (first && s.empty() && !continues)
            return data;
        bool afterComma = false;
        while (true) {
            if (s.empty() || hexDigitValue(s[0]) < 0)
                throw Failure{QStringLiteral("expected a byte in hex data")};
            int value = hexDigitValue(s[0]);
            // One digit is enough for a byte: "a,0b" gives 0x0A and 0x0B. A third digit is an
            // error.
            size_t digits = 1;
            if (s.size() > 1 && hexDigitValue(s[1]) >= 0)
                value = value * 16 + hexDigitValue(s[digits++]);
            if (s.size() > digits && hexDigitValue(s[digits]) >= 0)
                throw Failure{QStringLiteral("a byte has more than two hex digits")};
            data.append(static_cast<char>(value));
            s = trimLeft(s.substr(digits));
            if (s.empty())
                break;
            if (s.front() != ',')
                throw Failure{QStringLiteral("expected ',' in hex data")};
            s = trimLeft(s.substr(1));
            if (s.empty()) {
                afterComma = true;
                break;
            }
        }
        // A trailing comma and a trailing backslash must come together; either one without the
        // other is refused, so a value cut off after a comma does not pass as complete.
        if (!continues) {
            if (afterComma)
                throw Failure{QStringLiteral("hex data ends with ','")};
            return data;
        }
        if (!afterComma)
            throw Failure{QStringLiteral("continued hex data without ','")};
        // Moves the shared cursor, so the loop in parse resumes after the last continuation line.
        if (!lines.next(s))
            throw Failure{QStringLiteral("hex data continues past the end")};
    }
}

// Chooses the value's type by its prefix. Expects leading blanks to be gone already; quoted text
// and dwords end on this line, while the hex forms may read further ones.
RegValue valueData(std::string_view s, Lines& lines)
{
    if (!s.empty() && s.front() == '"') {
        const QString text = quoted(s);
        if (!trimRight(s).empty())
            throw Failure{QStringLiteral("text after the value")};
        return RegValue::string(text);
    }
    if (startsWithNoCase(s, "dword:")) {
        s = trimRight(s.substr(6));
        // Eight hex digits are exactly 32 bits, so the sum below cannot overflow. "dword:1f" gives
        // 1 * 16 + 15 = 31.
        if (s.empty() || s.size() > 8)
            throw Failure{QStringLiteral("a dword needs 1 to 8 hex digits")};
        std::uint32_t n = 0;
        for (char c : s) {
            if (hexDigitValue(c) < 0)
                throw Failure{QStringLiteral("bad digit in dword")};
            n = n * 16 + static_cast<std::uint32_t>(hexDigitValue(c));
        }
        return RegValue::dword(n);
    }
    if (startsWithNoCase(s, "hex:"))
        return {RegType::Binary, hexBytes(s.substr(4), lines)};
    if (startsWithNoCase(s, "hex(")) {
        s.remove_prefix(4);
        std::uint32_t type = 0;
        size_t i = 0;
        for (; i < s.size() && hexDigitValue(s[i]) >= 0; ++i) {
            // Reached only with a ninth digit, before it would overflow the 32-bit type.
            if (i == 8)
                throw Failure{QStringLiteral("type number too long")};
            type = type * 16 + static_cast<std::uint32_t>(hexDigitValue(s[i]));
        }
        // The size test comes before both index reads. For "7):00" i is 1, and the data starts at
        // i + 2.
        if (i == 0 || i + 1 >= s.size() || s[i] != ')' || s[i + 1] != ':')
            throw Failure{QStringLiteral("bad hex(type): prefix")};
        return {type, hexBytes(s.substr(i + 2), lines)};
    }
    throw Failure{QStringLiteral("unknown value data")};
}

// Finds or creates the key that the following value lines belong to. A key named twice is not an
// error: create returns the one already there and its values are merged.
RegistryKey* keyLine(std::string_view line, RegistryKey& root)
{
    line = trimRight(line);
    if (line.size() < 2 || line.back() != ']')
        throw Failure{QStringLiteral("key line without ']'")};
    // Only the last ']' closes the line, so a key name may itself contain brackets.
    std::string_view path = line.substr(1, line.size() - 2);
    if (!startsWithNoCase(path, RootName))
        throw Failure{QStringLiteral("key outside HKEY_CURRENT_USER")};
    path.remove_prefix(RootName.size());
    if (path.empty())
        return &root;
    // The prefix test alone would also accept a longer root name such as HKEY_CURRENT_USERS.
    if (path.front() != '\\')
        throw Failure{QStringLiteral("key outside HKEY_CURRENT_USER")};
    path.remove_prefix(1);
    RegistryKey* key = root.create(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
    if (key == nullptr)
        throw Failure{QStringLiteral("bad key path")};
    return key;
}

// Stores one value under the current key. The line must begin with '"' or '@', which parse checks
// before the call. When a name occurs twice, the later value replaces the earlier one.
void valueLine(std::string_view line, RegistryKey* key, Lines& lines)
{
    if (key == nullptr)
        throw Failure{QStringLiteral("value before the first key")};
    QString name;
    // '@' stands for the value with the empty name. An empty quoted name is refused below, so that
    // value has just one spelling.
    if (line.front() == '@') {
        line.remove_prefix(1);
    } else {
        name = quoted(line);
        if (name.isEmpty() || !RegistryKey::isStorableName(name))
            throw Failure{QStringLiteral("bad value name")};
    }
    line = trimLeft(line);
    if (line.empty() || line.front() != '=')
        throw Failure{QStringLiteral("expected '=' after the value name")};
    key->setValue(name, valueData(trimLeft(line.substr(1)), lines));
}

bool plainText(const QByteArray& data)
{
    // "name"="text" holds exactly one terminating zero, valid UTF-8 and no line breaks.
    if (data.isEmpty() || data.back() != '\0' || data.indexOf('\0') != data.size() - 1)
        return false;
    for (char c : data.first(data.size() - 1))
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F)
            return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder does its work when the result is converted to QString, so this otherwise unused
    // variable must come before hasError. Stateless makes a sequence cut off at the end count as
    // an error.
    [[maybe_unused]] const QString text = decoder(data.first(data.size() - 1));
    return !decoder.hasError();
}

void appendQuoted(std::string& out, QStringView text)
{
    out += '"';
    // Escaping byte by byte is sound in UTF-8, where no byte of a multi-byte character equals a
    // backslash or a quote.
    for (char c : text.toUtf8()) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
}

void appendHex(std::string& out, std::string_view prefix, const QByteArray& data)
{
    static const char digits[] = "0123456789abcdef";
    out += prefix;
    // Counts from the last newline, so the value name and the prefix already written use up part
    // of the first line.
    size_t column = out.size() - out.rfind('\n') - 1;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
        column += 2;
        // No comma and no line break follow the last byte, because hexBytes refuses data that ends
        // with either.
        if (i + 1 < data.size()) {
            out += ',';
            ++column;
            // A continuation line starts at column 2 and each byte with its comma adds 3, so it
            // breaks after 25 bytes, at column 77.
            if (column > 76) {
                out += "\\\n  ";
                column = 2;
            }
        }
    }
}

void appendValue(std::string& out, const QString& name, const RegValue& value)
{
    if (name.isEmpty())
        out += '@';
    else
        appendQuoted(out, name);
    out += '=';
    // Text that the quoted form cannot hold exactly, such as text with a line break or without its
    // terminating zero, falls through to the hex(type) form, which keeps every byte.
    if (value.type == RegType::Sz && plainText(value.data)) {
        appendQuoted(out, QString::fromUtf8(value.data.first(value.data.size() - 1)));
    } else if (value.type == RegType::Dword && value.data.size() == 4) {
        std::uint32_t n = 0;
        // The data is little-endian, so the highest byte is taken first: 78 56 34 12 becomes
        // dword:12345678. A dword of any other size is written as hex(type) instead.
        for (int i = 3; i >= 0; --i)
            n = (n << 8) | static_cast<unsigned char>(value.data[i]);
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "dword:%08x", static_cast<unsigned>(n));
        out += buffer;
    } else if (value.type == RegType::Binary) {
        appendHex(out, "hex:", value.data);
    } else {
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "hex(%x):", static_cast<unsigned>(value.type));
        appendHex(out, buffer, value.data);
    }
    out += '\n';
}

void appendKey(std::string& out, const RegistryKey& key, const std::string& path, bool isRoot)
{
    // A subkey without values still gets its line; otherwise it would be gone after the next read.
    if (!isRoot || !key.values().empty()) {
        out += '[';
        out += path;
        out += "]\n";
        for (const auto& [name, value] : key.values())
            appendValue(out, name, value);
        out += '\n';
    }
    for (const auto& sub : key.subkeys())
        appendKey(out, *sub, path + '\\' + sub->name().toStdString(), false);
}

} // namespace

RegFileFormat::ParseResult RegFileFormat::parse(std::string_view bytes)
{
    ParseResult result;
    // A byte order mark would make the header comparison fail.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (bytes.find('\0') != std::string_view::npos) {
        result.error = QStringLiteral("NUL byte in the file");
        return result;
    }
    {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // Checking everything here means the later fromUtf8 calls never replace bad bytes
        // silently. Errors found before the line loop leave result.line at 0.
        [[maybe_unused]] const QString all = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
        if (decoder.hasError()) {
            result.error = QStringLiteral("the file is not UTF-8");
            return result;
        }
    }
    // Kept local until the last line has parsed, so a failure discards the partly filled tree and
    // result.root stays null.
    auto root = std::make_unique<RegistryKey>();
    Lines lines(bytes);
    std::string_view line;
    try {
        if (!lines.next(line) || trimRight(line) != Header)
            throw Failure{QStringLiteral("no REGEDIT4 header")};
        RegistryKey* key = nullptr;
        while (lines.next(line)) {
            const std::string_view start = trimLeft(line);
            if (trimRight(start).empty() || start.front() == ';')
                continue;
            if (start.front() == '[')
                key = keyLine(start, *root);
            else if (start.front() == '"' || start.front() == '@')
                valueLine(start, key, lines);
            else
                throw Failure{QStringLiteral("unrecognised line")};
        }
    } catch (const Failure& failure) {
        result.error = failure.message;
        // The last physical line read; for continued hex data that is the continuation line, not
        // the one with the name.
        result.line = lines.number();
        return result;
    }
    result.root = std::move(root);
    return result;
}

// A tree with no values and no subkeys gives just the header and a blank line, which parse reads
// back as an empty root.
std::string RegFileFormat::serialize(const RegistryKey& root)
{
    std::string out(Header);
    out += "\n\n";
    appendKey(out, root, std::string(RootName), true);
    return out;
}

} // namespace pomira
