// The in-place write: fallocate (or the part past the old end written first), then the text, the cut, fsync.
#include "editor/file/InPlaceWriter.h"

#include "platform/files/FileHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pomira {

// Makes room on disk for the text first + second in the open file without touching what it holds
// (the file's offset is left anywhere). Where the file system cannot reserve space, the part of
// the text past the file's old end is written first instead, which takes the same room.
// `touched`: the file may no longer be its old self (a failed reservation could not be undone).
bool InPlaceWriter::reserve(const FileHandle& file, std::string_view first, std::string_view second,
                            const WriteHooks& hooks, bool& touched)
{
    const int fd = file.get();
    const auto length = static_cast<off_t>(first.size() + second.size());
    struct stat before{};
    if (::fstat(fd, &before) != 0)
        return false;
    if (length <= before.st_size)
        return true;
    int result;
    do
        result = ::fallocate(fd, 0, 0, length);
    while (result != 0 && errno == EINTR);
    const int error = errno;
    hooks.stepDone();
    if (result == 0)
        return true;
    if (error == EOPNOTSUPP || error == ENOSYS) {
        const auto oldEnd = static_cast<size_t>(before.st_size);
        if (oldEnd >= first.size()) {
            second.remove_prefix(oldEnd - first.size());
            first = {};
        } else {
            first.remove_prefix(oldEnd);
        }
        if (::lseek(fd, before.st_size, SEEK_SET) == before.st_size && file.writeAll(first, hooks) &&
            file.writeAll(second, hooks))
            return true;
    }
    // A failed reservation may have lengthened the file: give it back its own length.
    struct stat after{};
    if (::fstat(fd, &after) == 0 && after.st_size != before.st_size) {
        touched = ::ftruncate(fd, before.st_size) != 0;
        hooks.stepDone();
    }
    return false;
}

InPlaceWriter::Result InPlaceWriter::write(const FileHandle& file, std::string_view first, std::string_view second,
                                           const WriteHooks& hooks, FileStamp& stamp)
{
    bool touched = false;
    if (!reserve(file, first, second, hooks, touched))
        return touched ? Result::Failed : Result::NoRoom;
    const auto total = static_cast<off_t>(first.size() + second.size());
    bool written = ::lseek(file.get(), 0, SEEK_SET) == 0 && file.writeAll(first, hooks) && file.writeAll(second, hooks);
    if (written) {
        written = ::ftruncate(file.get(), total) == 0;
        hooks.stepDone();
    }
    struct stat st{};
    written = written && file.flush(hooks) && ::fstat(file.get(), &st) == 0;
    if (!written)
        return Result::Failed;
    stamp = FileStamp::of(st);
    return Result::Written;
}

} // namespace pomira
