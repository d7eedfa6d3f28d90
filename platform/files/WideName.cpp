// UTF-8 and UTF-16 file names through MultiByteToWideChar and WideCharToMultiByte.
#include "platform/files/WideName.h"

#include <windows.h>

namespace pomira {

// Converts names in two passes, the first asking for the length and the second filling a string of
// that length.
std::wstring WideName::of(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    // The byte count is passed explicitly, so n counts no terminator.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

std::string WideName::toUtf8(const wchar_t* wide)
{
    // The -1 reads up to the terminator, which n then counts: "abc" gives 4, an empty string 1, a
    // failure 0.
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return {};
    std::string utf8(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), n, nullptr, nullptr);
    utf8.resize(static_cast<size_t>(n - 1));
    return utf8;
}

} // namespace pomira
