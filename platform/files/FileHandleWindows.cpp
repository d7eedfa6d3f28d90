// File handles on Windows: CreateFileW on the wide name, shared for reading, writing and deletion
// as POSIX files are, never inherited, behind a C runtime descriptor in binary mode.
#include "platform/files/FileHandle.h"

#include "platform/files/WideName.h"
#include "platform/files/WinErrno.h"

#include <windows.h>

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace pomira {

namespace {

// `mode` keeps only its write bits: a new file without any is made read-only.
int openWide(const std::string& path, DWORD access, DWORD disposition, unsigned mode = 0666)
{
    // Other programs may read, write, rename and delete the file meanwhile: a save can put a new
    // file in place, and a lock file be removed, while it is open.
    const HANDLE file = ::CreateFileW(WideName::of(path).c_str(), access,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                                      (mode & 0222) != 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errno = WinErrno::of(::GetLastError());
        return -1;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY | (access & GENERIC_WRITE ? 0 : _O_RDONLY));
    if (fd < 0)
        ::CloseHandle(file);
    return fd;
}

HANDLE handleOf(int fd) { return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// The process's user, or the owner its new files get (the Administrators group when elevated).
bool isProcessOwner(PSID owner)
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    bool found = false;
    for (const TOKEN_INFORMATION_CLASS kind : {TokenUser, TokenOwner}) {
        DWORD size = 0;
        ::GetTokenInformation(token, kind, nullptr, 0, &size);
        std::vector<std::uint64_t> buffer(size / sizeof(std::uint64_t) + 1); // aligned for the pointers in it
        if (size == 0 || !::GetTokenInformation(token, kind, buffer.data(), size, &size))
            continue;
        const PSID sid = kind == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid
                                           : reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
        if (::EqualSid(sid, owner)) {
            found = true;
            break;
        }
    }
    ::CloseHandle(token);
    return found;
}

} // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

FileHandle FileHandle::openForReading(const std::string& path)
{
    return FileHandle(openWide(path, GENERIC_READ, OPEN_EXISTING));
}

FileHandle FileHandle::openForWriting(const std::string& path)
{
    return FileHandle(openWide(path, GENERIC_WRITE, OPEN_EXISTING));
}

FileHandle FileHandle::openForUpdate(const std::string& path)
{
    return FileHandle(openWide(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING));
}

FileHandle FileHandle::openOrCreate(const std::string& path, unsigned mode)
{
    return FileHandle(openWide(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, mode));
}

FileHandle FileHandle::createNew(const std::string& path, unsigned mode)
{
    return FileHandle(openWide(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, mode));
}

FileHandle FileHandle::openFolder(const std::string& path)
{
    // The C runtime opens no folders: the system's handle is wrapped instead.
    const HANDLE folder = ::CreateFileW(WideName::of(path).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        errno = ENOENT;
        return {};
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(folder), _O_RDONLY);
    if (fd < 0)
        ::CloseHandle(folder);
    return FileHandle(fd);
}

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
        const std::ptrdiff_t n = hooks.write ? hooks.write(fd_, bytes.data(), chunk)
                                             : ::_write(fd_, bytes.data(), static_cast<unsigned>(chunk));
        const int error = errno;
        hooks.stepDone();
        errno = error;
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool FileHandle::readAt(char* to, std::size_t n, std::int64_t offset) const
{
    std::size_t done = 0;
    while (done < n) {
        const std::int64_t r = readSomeAt(fd_, to + done, n - done, offset + static_cast<std::int64_t>(done));
        if (r <= 0)
            return false;
        done += static_cast<std::size_t>(r);
    }
    return true;
}

std::int64_t FileHandle::readSomeAt(int fd, char* to, std::size_t n, std::int64_t offset)
{
    const HANDLE file = handleOf(fd);
    if (file == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    // A read at an offset moves a synchronous handle's offset; the writes that follow expect it kept.
    LARGE_INTEGER kept{};
    const bool seekable = ::SetFilePointerEx(file, LARGE_INTEGER{}, &kept, FILE_CURRENT) != 0;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    DWORD got = 0;
    const BOOL read = ::ReadFile(file, to, static_cast<DWORD>(std::min<std::size_t>(n, std::size_t(1) << 30)), &got, &at);
    const DWORD error = read ? 0 : ::GetLastError();
    if (seekable)
        ::SetFilePointerEx(file, kept, nullptr, FILE_BEGIN);
    if (read || error == ERROR_HANDLE_EOF)
        return read ? static_cast<std::int64_t>(got) : 0;
    errno = error == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return -1;
}

int FileHandle::reserve(std::int64_t size) const
{
    const HANDLE file = handleOf(fd_);
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = size;
    if (file == INVALID_HANDLE_VALUE ||
        !::SetFileInformationByHandle(file, FileAllocationInfo, &allocation, sizeof allocation))
        return EOPNOTSUPP;
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    if (!::SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end))
        return ::GetLastError() == ERROR_DISK_FULL ? ENOSPC : EIO;
    return 0;
}

std::optional<std::string> FileHandle::readAll(std::size_t limit) const
{
    std::string bytes;
    char buffer[4096];
    for (std::int64_t at = 0;;) {
        const std::int64_t r = readSomeAt(fd_, buffer, sizeof buffer, at);
        if (r < 0)
            return std::nullopt;
        if (r == 0)
            return bytes;
        if (bytes.size() + static_cast<std::size_t>(r) > limit)
            return std::nullopt;
        bytes.append(buffer, static_cast<std::size_t>(r));
        at += r;
    }
}

bool FileHandle::tryLock() const
{
    // Windows locks forbid reading what they cover: a byte far past any end stands for the file.
    OVERLAPPED at{};
    at.Offset = 0xFFFFFFFEu;
    at.OffsetHigh = 0x7FFFFFFFu;
    return ::LockFileEx(handleOf(fd_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

bool FileHandle::isOwnedByUser() const
{
    const HANDLE file = handleOf(fd_);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // A volume without security (FAT, exFAT) records no owner: every user's files look alike there.
    DWORD flags = 0;
    if (::GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
        (flags & FILE_PERSISTENT_ACLS) == 0)
        return true;
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                          &descriptor) != ERROR_SUCCESS)
        return false;
    const bool own = owner != nullptr && isProcessOwner(owner);
    ::LocalFree(descriptor);
    return own;
}

bool FileHandle::flush(const WriteHooks& hooks) const
{
    const bool flushed = ::_commit(fd_) == 0;
    hooks.stepDone();
    return flushed;
}

std::int64_t FileHandle::read(char* to, std::size_t n) const
{
    DWORD got = 0;
    if (!::ReadFile(handleOf(fd_), to, static_cast<DWORD>(std::min<std::size_t>(n, std::size_t(1) << 30)), &got, nullptr)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE)
            return 0;
        errno = WinErrno::of(error);
        return -1;
    }
    return got;
}

// Windows reads ahead of a sequential reader by itself.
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

} // namespace pomira
