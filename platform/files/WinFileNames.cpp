// Converting file names between UTF-8 with "/" and UTF-16 with "\", and Win32 errors into errno values.
#include "platform/files/WinFileNames.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>

namespace pomira::WinFileNames {

// Turns the program's names into the form that Windows calls take and back, swapping the
// separators after the conversion, and sorts Win32 errors into a few errno values. A conversion
// that fails gives an empty string, with no other sign.
std::wstring toWide(const std::string& path)
{
    // One UTF-16 unit per UTF-8 byte is always enough, so no measuring call is needed: あ takes 3
    // bytes and 1 unit, a 4-byte character 2 units.
    std::wstring wide(path.size(), L'\0');
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(),
                                        static_cast<int>(wide.size()));
    wide.resize(static_cast<size_t>(std::max(n, 0)));
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return wide;
}

std::string fromWide(const std::wstring& path)
{
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(std::max(n, 0)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), bytes.data(), n, nullptr, nullptr);
    // In UTF-8 every byte of a multibyte character is 0x80 or above, so this cannot change part of
    // one.
    std::replace(bytes.begin(), bytes.end(), '\\', '/');
    return bytes;
}

int toErrno(unsigned long error)
{
    switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return ENOENT;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    default:
        return EIO;
    }
}

} // namespace pomira::WinFileNames
