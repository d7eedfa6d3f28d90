// Fuzz target for dropped URI lists: every name found is an absolute path without NUL, and the
// names written back as a URI list read back exactly.
#include "platform/desktop/UriList.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string encode(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (const char c : path) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || c == '/' || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const auto files = pomira::localFilesFromUriList(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string list = "# written back\r\n";
    for (const std::string& path : files) {
        if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos)
            std::abort();
        list += encode(path) + "\r\n";
    }
    if (pomira::localFilesFromUriList(list) != files)
        std::abort();
    return 0;
}
