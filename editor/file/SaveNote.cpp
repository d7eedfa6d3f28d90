// Save notes: "XXXXXX.saving" files that hold the saved file's path, locked while the save runs.
#include "editor/file/SaveNote.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/FilePath.h"

namespace pomira {

namespace {
// A save writes its target's path into a newly made, locked file, and the destructor deletes that
// file; a later start reads and deletes notes whose lock it can get. An empty path_ means there is
// no note to delete, which is how failures in take() and a call of keep() are expressed.
const AtomicFile::TemporaryName noteName{"", ".saving"};
} // namespace

SaveNote SaveNote::take(const std::string& target, const std::string& cacheFolder)
{
    std::string path;
    if (cacheFolder.empty() || !FilePath::makeFolders(cacheFolder, 0700))
        return SaveNote({}, {});
    FileHandle file = AtomicFile::createUnique(cacheFolder, noteName, 0600, path);
    if (!file.isOpen())
        return SaveNote({}, {});
    if (!file.tryLock() || !file.writeAll(target)) {
        FilePath::remove(path);
        return SaveNote({}, {});
    }
    return SaveNote(std::move(file), path);
}

SaveNote::~SaveNote()
{
    if (!path_.empty())
        FilePath::remove(path_);
}

bool SaveNote::isNoteName(const std::string& fileName) { return noteName.matches(fileName); }

std::optional<std::string> SaveNote::takeOver(const std::string& notePath)
{
    const FileHandle note = FileHandle::openForReading(notePath);
    if (!note.isOpen() || !note.tryLock())
        return std::nullopt;
    const std::optional<std::string> target = note.readAll(1 << 16);
    // The note goes while its lock is still held and before its content is judged, so an empty one
    // is cleared away too.
    FilePath::remove(notePath);
    if (!target || target->empty())
        return std::nullopt;
    return target;
}

} // namespace pomira
