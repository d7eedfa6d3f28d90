// File status on Windows from GetFileInformationByHandle: the volume's serial number and the file
// index for its identity, the read-only attribute for its write protection.
#include "platform/files/FileStatus.h"

#include "platform/files/FileHandle.h"
#include "platform/files/WideName.h"

#include <windows.h>

#include <io.h>

namespace pomira {

namespace {

FileStatus statusOf(HANDLE h, bool link)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info))
        return {};
    FileStatus s;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        s.type = FileStatus::Type::Folder;
    else if (link && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        s.type = FileStatus::Type::Link;
    else
        s.type = ::GetFileType(h) == FILE_TYPE_DISK ? FileStatus::Type::Regular : FileStatus::Type::Other;
    s.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    s.device = info.dwVolumeSerialNumber;
    s.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    s.links = info.nNumberOfLinks;
    s.readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    return s;
}

FileStatus statusOfName(const std::string& path, DWORD flags)
{
    // Attributes only: a file that another program holds open can still be looked at.
    const HANDLE h = ::CreateFileW(WideName::of(path).c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    const FileStatus s = statusOf(h, (flags & FILE_FLAG_OPEN_REPARSE_POINT) != 0);
    ::CloseHandle(h);
    return s;
}

} // namespace

FileStatus FileStatus::of(const FileHandle& file)
{
    if (!file.isOpen())
        return {};
    return statusOf(reinterpret_cast<HANDLE>(::_get_osfhandle(file.get())), false);
}

FileStatus FileStatus::ofPath(const std::string& path) { return statusOfName(path, 0); }

FileStatus FileStatus::ofLink(const std::string& path) { return statusOfName(path, FILE_FLAG_OPEN_REPARSE_POINT); }

} // namespace pomira
