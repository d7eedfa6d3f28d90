// File handles over POSIX descriptors, all opened with O_CLOEXEC.
#include "platform/files/FileHandle.h"

#include <fcntl.h>
#include <sys/file.h>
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

std::int64_t FileHandle::read(char* to, std::size_t n) const
{
    for (;;) {
        const ssize_t r = ::read(fd_, to, n);
        if (r < 0 && errno == EINTR)
            continue;
        return r;
    }
}

std::int64_t FileHandle::readSome(char* to, std::size_t n, std::int64_t offset) const
{
    for (;;) {
        const ssize_t r = ::pread(fd_, to, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR)
            continue;
        return r;
    }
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

FileHandle::Reservation FileHandle::reserve(std::int64_t length) const
{
    int result;
    do
        result = ::fallocate(fd_, 0, 0, static_cast<off_t>(length));
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return Reservation::Reserved;
    return errno == EOPNOTSUPP || errno == ENOSYS ? Reservation::Unsupported : Reservation::Failed;
}

bool FileHandle::tryLock() const { return ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }

bool FileHandle::flush(const WriteHooks& hooks) const
{
    const bool flushed = ::fsync(fd_) == 0;
    hooks.stepDone();
    return flushed;
}

} // namespace pomira
