// File handles over POSIX descriptors, all opened with O_CLOEXEC.
#include "platform/files/FileHandle.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace pomira {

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
    return FileHandle(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
}

FileHandle FileHandle::openForWriting(const std::string& path)
{
    return FileHandle(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
}

FileHandle FileHandle::openForUpdate(const std::string& path)
{
    return FileHandle(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
}

FileHandle FileHandle::openOrCreate(const std::string& path, unsigned mode)
{
    return FileHandle(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, mode));
}

FileHandle FileHandle::createNew(const std::string& path, unsigned mode)
{
    return FileHandle(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode));
}

FileHandle FileHandle::openFolder(const std::string& path)
{
    return FileHandle(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool FileHandle::close()
{
    if (fd_ < 0)
        return true;
    return ::close(release()) == 0;
}

bool FileHandle::writeAll(std::string_view bytes, const WriteHooks& hooks) const
{
    while (!bytes.empty()) {
        const size_t chunk = std::min<size_t>(bytes.size(), size_t(1) << 30);
        const ssize_t n = hooks.write ? hooks.write(fd_, bytes.data(), chunk) : ::write(fd_, bytes.data(), chunk);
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
    ssize_t r;
    do
        r = ::pread(fd, to, n, static_cast<off_t>(offset));
    while (r < 0 && errno == EINTR);
    return r;
}

int FileHandle::reserve(std::int64_t size) const
{
    int result;
    do
        result = ::fallocate(fd_, 0, 0, static_cast<off_t>(size));
    while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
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

bool FileHandle::tryLock() const { return ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }

bool FileHandle::isOwnedByUser() const
{
    struct stat st{};
    return ::fstat(fd_, &st) == 0 && st.st_uid == ::geteuid();
}

bool FileHandle::flush(const WriteHooks& hooks) const
{
    const bool flushed = ::fsync(fd_) == 0;
    hooks.stepDone();
    return flushed;
}

std::int64_t FileHandle::read(char* to, std::size_t n) const
{
    ssize_t r;
    do
        r = ::read(fd_, to, n);
    while (r < 0 && errno == EINTR);
    return r;
}

void FileHandle::willRead(std::int64_t length) const
{
#ifdef POSIX_FADV_WILLNEED
    ::posix_fadvise(fd_, 0, static_cast<off_t>(length), POSIX_FADV_WILLNEED);
#else
    static_cast<void>(length);
#endif
}

bool FileHandle::seek(std::int64_t offset) const
{
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

bool FileHandle::resize(std::int64_t length) const { return ::ftruncate(fd_, static_cast<off_t>(length)) == 0; }

} // namespace pomira
