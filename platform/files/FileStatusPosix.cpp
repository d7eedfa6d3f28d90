// File status from fstat(2), stat(2) and lstat(2).
#include "platform/files/FileStatus.h"

#include "platform/files/FileHandle.h"

#include <sys/stat.h>

namespace pomira {

namespace {

FileStatus statusOf(const struct stat& st)
{
    FileStatus s;
    s.type = S_ISREG(st.st_mode)   ? FileStatus::Type::Regular
             : S_ISDIR(st.st_mode) ? FileStatus::Type::Folder
             : S_ISLNK(st.st_mode) ? FileStatus::Type::Link
                                   : FileStatus::Type::Other;
    s.size = st.st_size;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.links = st.st_nlink;
    s.readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    return s;
}

} // namespace

FileStatus FileStatus::of(const FileHandle& file)
{
    struct stat st{};
    return ::fstat(file.get(), &st) == 0 ? statusOf(st) : FileStatus{};
}

FileStatus FileStatus::ofPath(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? statusOf(st) : FileStatus{};
}

FileStatus FileStatus::ofLink(const std::string& path)
{
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0 ? statusOf(st) : FileStatus{};
}

} // namespace pomira
