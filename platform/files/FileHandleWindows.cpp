// File handles on Windows: CreateFileW on the wide-character name, shared for reading, writing and
// deletion, not inheritable, behind a C runtime descriptor in binary mode.
#include "platform/files/FileHandle.h"

#include "platform/files/WinFileNames.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>

namespace pomira {

namespace {

HANDLE handleOf(int fd) { return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

FileHandle openWide(const std::string& path, DWORD access, DWORD disposition)
{
    // Other programs may read, write, rename and delete the file meanwhile, as on POSIX systems.
    const HANDLE h = ::CreateFileW(WinFileNames::toWide(path).c_str(), access,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        errno = WinFileNames::toErrno(::GetLastError());
        return {};
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY | (access & GENERIC_WRITE ? 0 : _O_RDONLY));
    if (fd < 0)
        ::CloseHandle(h);
    return FileHandle(fd);
}

// A byte far past any file's end: locking it marks the file as held without keeping anybody from
// its bytes (Windows' locks are mandatory for the ranges they cover).
constexpr DWORD LockOffsetHigh = 0x7FFFFFFF;
constexpr DWORD LockOffsetLow = 0xFFFFFFFE;

} // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

FileHandle FileHandle::openForReading(const std::string& path) { return openWide(path, GENERIC_READ, OPEN_EXISTING); }

FileHandle FileHandle::openForWriting(const std::string& path) { return openWide(path, GENERIC_WRITE, OPEN_EXISTING); }

FileHandle FileHandle::openForUpdate(const std::string& path)
{
    return openWide(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
}

// Windows gives new files the folder's permissions: the modes have no part there.
FileHandle FileHandle::openOrCreate(const std::string& path, unsigned)
{
    return openWide(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
}

FileHandle FileHandle::createNew(const std::string& path, unsigned)
{
    return openWide(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
}

// A folder's entries reach the disk with the files' own flushes on Windows: nothing to open.
FileHandle FileHandle::openFolder(const std::string&) { return {}; }

bool FileHandle::close()
{
    if (fd_ < 0)
        return true;
    return ::_close(release()) == 0;
}

bool FileHandle::writeAll(std::string_view bytes, const WriteHooks& hooks) const
{
    while (!bytes.empty()) {
        const size_t chunk = std::min<size_t>(bytes.size(), size_t(1) << 30);
        std::ptrdiff_t n = -1;
        if (hooks.write) {
            n = hooks.write(fd_, bytes.data(), chunk);
        } else {
            DWORD written = 0;
            if (::WriteFile(handleOf(fd_), bytes.data(), static_cast<DWORD>(chunk), &written, nullptr))
                n = written;
            else
                errno = WinFileNames::toErrno(::GetLastError());
        }
        const int error = errno;
        hooks.stepDone();
        errno = error;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::int64_t FileHandle::read(char* to, std::size_t n) const
{
    DWORD got = 0;
    if (!::ReadFile(handleOf(fd_), to, static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30)), &got, nullptr))
        return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return got;
}

std::int64_t FileHandle::readSome(char* to, std::size_t n, std::int64_t offset) const
{
    // A read at its own offset: several threads may read one file at once. (The handle's offset
    // moves, which no positional reader relies on.)
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!::ReadFile(handleOf(fd_), to, static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30)), &got, &at))
        return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return got;
}

bool FileHandle::tryLock() const
{
    OVERLAPPED at{};
    at.Offset = LockOffsetLow;
    at.OffsetHigh = LockOffsetHigh;
    return ::LockFileEx(handleOf(fd_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

bool FileHandle::flush(const WriteHooks& hooks) const
{
    const bool flushed = ::FlushFileBuffers(handleOf(fd_)) != 0;
    hooks.stepDone();
    return flushed;
}

void FileHandle::willRead(std::int64_t) const {}

bool FileHandle::seek(std::int64_t offset) const
{
    LARGE_INTEGER to;
    to.QuadPart = offset;
    return ::SetFilePointerEx(handleOf(fd_), to, nullptr, FILE_BEGIN) != 0;
}

bool FileHandle::resize(std::int64_t length) const
{
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = length;
    return ::SetFileInformationByHandle(handleOf(fd_), FileEndOfFileInfo, &end, sizeof end) != 0;
}

FileHandle::Reservation FileHandle::reserve(std::int64_t length) const
{
    // The room on disk without a change of the size; the file system may round it up.
    FILE_ALLOCATION_INFO room{};
    room.AllocationSize.QuadPart = length;
    if (::SetFileInformationByHandle(handleOf(fd_), FileAllocationInfo, &room, sizeof room))
        return Reservation::Reserved;
    const DWORD error = ::GetLastError();
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? Reservation::Failed : Reservation::Unsupported;
}

} // namespace pomira
