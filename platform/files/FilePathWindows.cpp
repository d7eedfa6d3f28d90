// Paths on Windows: "/" or "\" separate the parts, a drive ("C:") or a share ("//server/share")
// starts an absolute one; the wide-character calls do the rest. Links are not followed: a name
// with several links is told by its link count.
#include "platform/files/FilePath.h"

#include "platform/files/FileStatus.h"
#include "platform/files/WinFileNames.h"

#include <windows.h>

#include <shlobj.h>

namespace pomira {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

size_t lastSeparator(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash;
}

// "C:/" and "//server/share/": what a path starts with that is no folder of its own to make.
size_t rootLength(const std::string& path)
{
    if (path.size() >= 2 && path[1] == ':')
        return path.size() >= 3 && isSeparator(path[2]) ? 3 : 2;
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        size_t at = path.find_first_of("/\\", 2);
        at = at == std::string::npos ? path.size() : path.find_first_of("/\\", at + 1);
        return at == std::string::npos ? path.size() : at + 1;
    }
    return path.empty() || !isSeparator(path[0]) ? 0 : 1;
}

std::string fullName(const std::string& path)
{
    const std::wstring wide = WinFileNames::toWide(path);
    const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return {};
    std::wstring full(n, L'\0');
    const DWORD written = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    if (written == 0 || written >= n)
        return {};
    full.resize(written);
    return WinFileNames::fromWide(full);
}

} // namespace

std::string FilePath::folderOf(const std::string& path)
{
    const size_t slash = lastSeparator(path);
    if (slash == std::string::npos)
        return ".";
    const size_t root = rootLength(path);
    return slash < root ? path.substr(0, root) : path.substr(0, slash);
}

std::string FilePath::nameOf(const std::string& path)
{
    const size_t slash = lastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> FilePath::followLinks(const std::string& path) { return path; }

bool FilePath::makeFolders(const std::string& path, unsigned)
{
    for (size_t pos = rootLength(path); pos <= path.size(); ++pos) {
        if (pos != path.size() && !isSeparator(path[pos]))
            continue;
        const std::string part = path.substr(0, pos);
        if (!part.empty() && !::CreateDirectoryW(WinFileNames::toWide(part).c_str(), nullptr) &&
            ::GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return FileStatus::ofPath(path).type == FileStatus::Type::Folder;
}

bool FilePath::isWithin(const std::string& path, const std::string& folder)
{
    if (path == folder)
        return true;
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    return path.starts_with(prefix);
}

std::string FilePath::absolute(const std::string& path)
{
    const std::string full = fullName(path);
    return full.empty() ? path : full;
}

std::optional<std::string> FilePath::canonical(const std::string& path)
{
    const std::string full = fullName(path);
    if (full.empty() || !FileStatus::ofPath(full).exists())
        return std::nullopt;
    return full;
}

std::vector<std::string> FilePath::entries(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(WinFileNames::toWide(folder + "/*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string name = WinFileNames::fromWide(found.cFileName);
        if (name != "." && name != "..")
            names.push_back(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

bool FilePath::remove(const std::string& path) { return ::DeleteFileW(WinFileNames::toWide(path).c_str()) != 0; }

bool FilePath::rename(const std::string& from, const std::string& to)
{
    return ::MoveFileExW(WinFileNames::toWide(from).c_str(), WinFileNames::toWide(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool FilePath::renameNoReplace(const std::string& from, const std::string& to)
{
    return ::MoveFileExW(WinFileNames::toWide(from).c_str(), WinFileNames::toWide(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

bool FilePath::isWritable(const std::string& path)
{
    // The read-only attribute, then the file's own permissions (its ACL): an open for writing,
    // which changes nothing.
    const std::wstring wide = WinFileNames::toWide(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY))
        return false;
    const HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(h);
    return true;
}

std::string FilePath::cacheFolder()
{
    PWSTR local = nullptr;
    std::string folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)))
        folder = WinFileNames::fromWide(local) + "/Pomira/cache";
    ::CoTaskMemFree(local);
    return folder;
}

} // namespace pomira
