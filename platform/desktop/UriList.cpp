// Local file names out of a "text/uri-list", decoded to the exact bytes of each name.
#include "platform/desktop/UriList.h"

#include "platform/text/HexDigit.h"

#include <cctype>
#include <optional>

namespace pomira {

namespace {

// Splits a URI list into lines, trims them and turns each file: URI into a path. A line that
// yields none is dropped without failing the rest; the paths keep the list's order, duplicates
// included.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    // Only `text` is lowered, so `prefix` must be given in lower case.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// The path of one file: URI, or nothing when it names no local file.
std::optional<std::string> localPath(std::string_view uri)
{
    if (!startsWithNoCase(uri, "file:"))
        return std::nullopt;
    std::string_view rest = uri.substr(5);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        // The length test turns the prefix test into an exact match: "localhost2" is refused.
        if (!host.empty() && !(host.size() == 9 && startsWithNoCase(host, "localhost")))
            return std::nullopt;
        if (slash == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(slash);
    }
    if (!rest.starts_with('/'))
        return std::nullopt;
    // Cut before decoding: a bare "?" or "#" ends the path, while %3F and %23 stay part of the
    // name.
    const size_t end = rest.find_first_of("?#");
    rest = rest.substr(0, end);
    std::string path;
    path.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        // "%E3" becomes the single byte 14 * 16 + 3 = 227. A "%" without two hex digits after it
        // is kept as it stands.
        if (rest[i] == '%' && i + 2 < rest.size() && hexDigitValue(rest[i + 1]) >= 0 && hexDigitValue(rest[i + 2]) >= 0) {
            path += static_cast<char>(hexDigitValue(rest[i + 1]) * 16 + hexDigitValue(rest[i + 2]));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    // No file name holds a NUL; cutting the name there would open some other file.
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    return path;
}

} // namespace

std::vector<std::string> localFilesFromUriList(std::string_view uriList)
{
    std::vector<std::string> files;
    while (!uriList.empty()) {
        const size_t eol = uriList.find('\n');
        std::string_view line = uriList.substr(0, eol);
        // Advanced before the line is looked at, so the `continue` below cannot loop forever; a
        // last line without a line break empties the list.
        uriList = eol == std::string_view::npos ? std::string_view() : uriList.substr(eol + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.empty() || line.front() == '#')
            continue;
        if (std::optional<std::string> path = localPath(line))
            files.push_back(std::move(*path));
    }
    return files;
}

} // namespace pomira
