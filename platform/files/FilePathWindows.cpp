// Paths on Windows: "/" or "\" separates the components, the system resolves links and drives.
#include "platform/files/FilePath.h"

#include "platform/files/WideName.h"
#include "platform/files/WinErrno.h"

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace pomira {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

size_t lastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

// The final path of the open file, without the "\\?\" the system puts before it.
std::optional<std::string> finalPathOf(HANDLE file)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0)
            return std::nullopt;
        if (n < buffer.size())
            break;
        buffer.resize(n + 1);
    }
    std::string path = WideName::toUtf8(buffer.data());
    if (path.starts_with("\\\\?\\UNC\\"))
        return "\\\\" + path.substr(8);
    if (path.starts_with("\\\\?\\"))
        return path.substr(4);
    return path;
}

std::optional<std::string> resolved(const std::string& path)
{
    const HANDLE file = ::CreateFileW(WideName::of(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::optional<std::string> out = finalPathOf(file);
    ::CloseHandle(file);
    return out;
}

} // namespace

std::string FilePath::folderOf(const std::string& path)
{
    const size_t slash = lastSeparator(path);
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    // "C:\name" lies in the drive's root, not in the drive's current folder "C:".
    if (slash == 2 && path[1] == ':')
        return path.substr(0, 3);
    return path.substr(0, slash);
}

std::string FilePath::nameOf(const std::string& path)
{
    const size_t slash = lastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> FilePath::followLinks(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesW(WideName::of(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return path;
    // The system follows the whole chain; a loop or a dangling link opens nothing.
    return resolved(path);
}

bool FilePath::makeFolders(const std::string& path, unsigned)
{
    const auto isFolder = [](const std::string& p) {
        const DWORD attributes = ::GetFileAttributesW(WideName::of(p).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    };
    if (isFolder(path))
        return true;
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && !isSeparator(path[pos]))
            continue;
        const std::string part = path.substr(0, pos);
        if (part.ends_with(':') || isFolder(part))
            continue;
        if (!::CreateDirectoryW(WideName::of(part).c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return isFolder(path);
}

bool FilePath::renameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::MoveFileExW(WideName::of(from).c_str(), WideName::of(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return true;
    const DWORD error = ::GetLastError();
    errno = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? EEXIST : EACCES;
    return false;
}

bool FilePath::isWithin(const std::string& path, const std::string& folder)
{
    if (path == folder)
        return true;
    if (folder.empty() || path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0)
        return false;
    return isSeparator(folder.back()) || isSeparator(path[folder.size()]);
}

std::optional<std::string> FilePath::canonical(const std::string& path) { return resolved(path); }

std::string FilePath::absolute(const std::string& path)
{
    const std::wstring wide = WideName::of(path);
    const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return path;
    std::wstring full(n, L'\0');
    const DWORD written = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    if (written == 0 || written >= n)
        return path;
    // With "/" between the parts, as Qt's dialogs and drops give names.
    std::string absolute = WideName::toUtf8(full.c_str());
    std::replace(absolute.begin(), absolute.end(), '\\', '/');
    return absolute;
}

std::vector<std::string> FilePath::entries(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(WideName::of(folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string name = WideName::toUtf8(found.cFileName);
        if (name != "." && name != "..")
            names.push_back(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

bool FilePath::remove(const std::string& path)
{
    if (::DeleteFileW(WideName::of(path).c_str()))
        return true;
    errno = WinErrno::of(::GetLastError());
    return false;
}

bool FilePath::rename(const std::string& from, const std::string& to)
{
    if (::MoveFileExW(WideName::of(from).c_str(), WideName::of(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    errno = WinErrno::of(::GetLastError());
    return false;
}

bool FilePath::isWritable(const std::string& path)
{
    // The read-only attribute, then the file's own permissions (its ACL): an open for writing,
    // which changes nothing.
    const std::wstring wide = WideName::of(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY))
        return false;
    const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(file);
    return true;
}

std::string FilePath::cacheFolder()
{
    PWSTR local = nullptr;
    std::string folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local))) {
        folder = WideName::toUtf8(local) + "/Pomira/cache";
        std::replace(folder.begin(), folder.end(), '\\', '/');
    }
    ::CoTaskMemFree(local);
    return folder;
}

} // namespace pomira
