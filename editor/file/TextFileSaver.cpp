// The saver: a flushed temporary renamed over the file, or the file overwritten in place where a
// rename cannot keep what the user expects.
#include "editor/file/TextFileSaver.h"

#include "editor/file/FileError.h"
#include "editor/file/InPlaceWriter.h"
#include "editor/file/InterruptedSaves.h"
#include "editor/file/SaveNote.h"
#include "editor/file/SaveRecord.h"
#include "platform/files/FileHandle.h"
#include "platform/files/FilePath.h"
#include "platform/files/FileStatus.h"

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

FileStamp TextFileSaver::saveInPlace(const std::string& path, const std::string& target, std::string_view first,
                                     std::string_view second) const
{
    const FileHandle file = FileHandle::openForWriting(target);
    if (!file.isOpen())
        throw createError(path);
    // The new text is kept elsewhere before a byte of the file changes, so that a save cut short
    // can be completed; a record beside the file is found at the next start through the note.
    const std::string cache = InterruptedSaves::cacheFolder();
    SaveNote note = SaveNote::take(target, cache);
    SaveRecord record = SaveRecord::write(path, target, file, first, second, cache, hooks_);
    FileStamp stamp;
    switch (InPlaceWriter::write(file, first, second, hooks_, stamp)) {
    case InPlaceWriter::Result::Written:
        record.remove(hooks_);
        InterruptedSaves::dropRecordsOf(target, stamp.device, stamp.inode);
        return stamp;
    case InPlaceWriter::Result::NoRoom:
        record.remove(hooks_);
        break;
    case InPlaceWriter::Result::Failed:
        // Part old, part new: the record stays, and the next open or start completes the save.
        note.keep();
        break;
    }
    throw writeError(path);
}

FileStamp TextFileSaver::save(const std::string& path, std::string_view first, std::string_view second) const
{
    const auto resolved = path.empty() ? std::nullopt : FilePath::followLinks(path);
    if (!resolved)
        throw createError(path);
    const std::string& target = *resolved;
    const FileStatus st = FileStatus::ofPath(target);
    const bool exists = st.exists();
    if (exists && (!st.isRegular() || !FilePath::isWritable(target)))
        throw createError(path);
    // A save through a temporary would part the file from its other names.
    if (exists && st.links > 1)
        return saveInPlace(path, target, first, second);

    const AtomicFile::TemporaryName temporary = temporaryName(FilePath::nameOf(target));
    // What killed saves left takes room the new temporary may need.
    AtomicFile::removeLeftovers(FilePath::folderOf(target), temporary);
    const SaveNote note = SaveNote::take(target, InterruptedSaves::cacheFolder());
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
