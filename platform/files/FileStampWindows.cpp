// File stamps from GetFileInformationByHandle: volume, file index, size, last write.
#include "platform/files/FileStamp.h"

#include "platform/files/WideName.h"

#include <windows.h>

#include <io.h>

namespace pomira {

namespace {

FileStamp stampOf(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (file == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(file, &info))
        return {};
    FileStamp stamp;
    stamp.known = true;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
    stamp.mtimeSeconds = static_cast<std::int64_t>(ticks / 10000000u);
    stamp.mtimeNanoseconds = static_cast<std::int64_t>(ticks % 10000000u) * 100;
    return stamp;
}

} // namespace

FileStamp FileStamp::ofOpen(int fd) { return stampOf(reinterpret_cast<HANDLE>(::_get_osfhandle(fd))); }

FileStamp FileStamp::ofName(const std::string& path)
{
    const HANDLE file = ::CreateFileW(WideName::of(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                      nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    const FileStamp stamp = stampOf(file);
    ::CloseHandle(file);
    return stamp;
}

bool FileStamp::changedAt(const std::string& path) const
{
    if (!known)
        return false;
    const HANDLE file = ::CreateFileW(WideName::of(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const FileStamp now = stampOf(file);
    ::CloseHandle(file);
    return now.known && now != *this;
}

} // namespace pomira
