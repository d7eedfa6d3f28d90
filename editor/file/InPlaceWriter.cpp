// The in-place write: fallocate (or the part past the old end written first), then the text, the cut, the flush.
#include "editor/file/InPlaceWriter.h"

#include "platform/files/FileHandle.h"
#include "platform/files/FileStatus.h"

#include <cerrno>

namespace pomira {

// Makes room on disk for the text first + second in the open file without touching what it holds
// (the file's offset is left anywhere). Where the file system cannot reserve space, the part of
// the text past the file's old end is written first instead, which takes the same room.
// `touched`: the file may no longer be its old self (a failed reservation could not be undone).
bool InPlaceWriter::reserve(const FileHandle& file, std::string_view first, std::string_view second,
                            const WriteHooks& hooks, bool& touched)
{
    const auto length = static_cast<std::int64_t>(first.size() + second.size());
    const FileStatus before = FileStatus::of(file);
    if (!before.exists())
        return false;
    if (length <= before.size)
        return true;
    const int error = file.reserve(length);
    hooks.stepDone();
    if (error == 0)
        return true;
    if (error == EOPNOTSUPP || error == ENOSYS) {
        const auto oldEnd = static_cast<size_t>(before.size);
        if (oldEnd >= first.size()) {
            second.remove_prefix(oldEnd - first.size());
            first = {};
        } else {
            first.remove_prefix(oldEnd);
        }
        if (file.seek(before.size) && file.writeAll(first, hooks) && file.writeAll(second, hooks))
            return true;
    }
    // A failed reservation may have lengthened the file: give it back its own length.
    const FileStatus after = FileStatus::of(file);
    if (after.exists() && after.size != before.size) {
        touched = !file.resize(before.size);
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
    const auto total = static_cast<std::int64_t>(first.size() + second.size());
    bool written = file.seek(0) && file.writeAll(first, hooks) && file.writeAll(second, hooks);
    if (written) {
        written = file.resize(total);
        hooks.stepDone();
    }
    written = written && file.flush(hooks);
    if (written)
        stamp = FileStamp::ofOpen(file.get());
    if (!written || !stamp.known)
        return Result::Failed;
    return Result::Written;
}

} // namespace pomira
