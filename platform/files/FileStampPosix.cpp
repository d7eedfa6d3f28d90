// File stamps from stat(2).
#include "platform/files/FileStamp.h"

#include <sys/stat.h>

namespace pomira {

FileStamp FileStamp::of(const struct stat& st)
{
    FileStamp stamp;
    stamp.known = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtimeSeconds = st.st_mtim.tv_sec;
    stamp.mtimeNanoseconds = st.st_mtim.tv_nsec;
    return stamp;
}

FileStamp FileStamp::ofOpen(int fd)
{
    struct stat st{};
    return ::fstat(fd, &st) == 0 ? of(st) : FileStamp{};
}

FileStamp FileStamp::ofName(const std::string& path)
{
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0 ? of(st) : FileStamp{};
}

bool FileStamp::changedAt(const std::string& path) const
{
    struct stat st{};
    if (!known || ::stat(path.c_str(), &st) != 0)
        return false;
    return of(st) != *this;
}

} // namespace pomira
