// File handles over POSIX descriptors, all opened with O_CLOEXEC.
#include "platform/files/FileHandle.h"

#include <fcntl.h>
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
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool FileHandle::flush() const { return ::fsync(fd_) == 0; }

} // namespace pomira
