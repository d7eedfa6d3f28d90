// The saver: a flushed temporary renamed over the file, or the file overwritten in place where a
// rename cannot keep what the user expects.
#include "editor/file/TextFileSaver.h"

#include "editor/file/FileError.h"
#include "platform/files/FileHandle.h"
#include "platform/files/FilePath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace pomira {

namespace {

FileError createError(const std::string& path) { return FileError(FileError::Kind::Create, path); }
FileError writeError(const std::string& path) { return FileError(FileError::Kind::Write, path); }

} // namespace

AtomicFile::TemporaryName TextFileSaver::temporaryName(const std::string& targetName)
{
    // The part of the name that the temporary's name carries: short enough for any file system.
    std::string prefix = ".";
    prefix.append(targetName, 0, std::min<size_t>(targetName.size(), 200));
    prefix += '.';
    return {prefix, ".tmp"};
}

void TextFileSaver::removeLeftovers(const std::string& path)
{
    if (const auto target = FilePath::followLinks(path))
        AtomicFile::removeLeftovers(FilePath::folderOf(*target), temporaryName(FilePath::nameOf(*target)));
}

// Makes room on disk for the text first + second in the open file without touching what it holds
// (the file's offset is left anywhere). Where the file system cannot reserve space, the part of
// the text past the file's old end is written first instead, which takes the same room.
bool TextFileSaver::reserve(const FileHandle& file, std::string_view first, std::string_view second) const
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
    if (result == 0)
        return true;
    if (errno == EOPNOTSUPP || errno == ENOSYS) {
        const auto oldEnd = static_cast<size_t>(before.st_size);
        if (oldEnd >= first.size()) {
            second.remove_prefix(oldEnd - first.size());
            first = {};
        } else {
            first.remove_prefix(oldEnd);
        }
        if (::lseek(fd, before.st_size, SEEK_SET) == before.st_size && file.writeAll(first, hooks_) &&
            file.writeAll(second, hooks_))
            return true;
    }
    // A failed reservation may have lengthened the file: give it back its own length.
    struct stat after{};
    if (::fstat(fd, &after) == 0 && after.st_size != before.st_size && ::ftruncate(fd, before.st_size) != 0) {
        // Nothing more can be done; the old text is still whole at the start of the file.
    }
    return false;
}

FileStamp TextFileSaver::saveInPlace(const std::string& path, const std::string& target, std::string_view first,
                                     std::string_view second) const
{
    FileHandle file = FileHandle::openForWriting(target);
    if (!file.isOpen())
        throw createError(path);
    const auto total = static_cast<off_t>(first.size() + second.size());
    // No byte of the old text is overwritten until the disk has room for the whole new one.
    if (!reserve(file, first, second))
        throw writeError(path);
    struct stat st{};
    const bool written = ::lseek(file.get(), 0, SEEK_SET) == 0 && file.writeAll(first, hooks_) &&
                         file.writeAll(second, hooks_) && ::ftruncate(file.get(), total) == 0 && file.flush() &&
                         ::fstat(file.get(), &st) == 0;
    if (!file.close() || !written)
        throw writeError(path);
    return FileStamp::of(st);
}

FileStamp TextFileSaver::save(const std::string& path, std::string_view first, std::string_view second) const
{
    const auto resolved = path.empty() ? std::nullopt : FilePath::followLinks(path);
    if (!resolved)
        throw createError(path);
    const std::string& target = *resolved;
    struct stat st{};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0))
        throw createError(path);
    // A save through a temporary would part the file from its other names.
    if (exists && st.st_nlink > 1)
        return saveInPlace(path, target, first, second);

    const AtomicFile::TemporaryName temporary = temporaryName(FilePath::nameOf(target));
    // What killed saves left takes room the new temporary may need.
    AtomicFile::removeLeftovers(FilePath::folderOf(target), temporary);
    const AtomicFile::Outcome outcome =
        AtomicFile::replace(target, {first, second}, {temporary, 0666, AtomicFile::Owner::TryToKeep, hooks_});
    switch (outcome.result) {
    case AtomicFile::Result::Replaced:
        return outcome.written;
    case AtomicFile::Result::CannotCreate:
        // A writable file in a folder that takes no new files can still be saved, only not
        // through a temporary: overwrite it in place.
        if (exists && (outcome.error == EACCES || outcome.error == EPERM))
            return saveInPlace(path, target, first, second);
        throw createError(path);
    case AtomicFile::Result::WriteFailed:
        throw writeError(path);
    case AtomicFile::Result::CannotRename:
        break;
    }
    throw createError(path);
}

} // namespace pomira
