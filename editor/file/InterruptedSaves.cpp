// Interrupted saves: the cache folder, the notes in it and the records beside files, looked at in turn.
#include "editor/file/InterruptedSaves.h"

#include "editor/file/SaveNote.h"
#include "editor/file/SaveRecord.h"
#include "editor/file/TextFileSaver.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FilePath.h"
#include "platform/files/FileStatus.h"

#include <functional>

namespace pomira {

namespace {

// Calls f(name, path) for every entry of `folder`.
void forEachEntry(const std::string& folder, const std::function<void(const std::string&, const std::string&)>& f)
{
    for (const std::string& name : FilePath::entries(folder))
        f(name, folder + "/" + name);
}

// An inode number is unique only within one file system, so the device must match too. The pair
// finds a file under whichever name a record was made.
bool sameFile(const SaveRecord::Target& target, std::uint64_t device, std::uint64_t inode)
{
    return target.device == device && target.inode == inode;
}

// The records in `folder` of the file (device, inode): completed when `complete`, else dropped.
// Records half written by killed saves go as well.
bool handleRecords(const std::string& folder, std::uint64_t device, std::uint64_t inode, const std::string& file,
                   bool complete, const WriteHooks& hooks)
{
    bool completed = false;
    forEachEntry(folder, [&](const std::string& name, const std::string& path) {
        // Part files are tested first and their target is not read, so those of other files go
        // through removeLeftover too.
        if (SaveRecord::isPartName(name)) {
            AtomicFile::removeLeftover(path);
            return;
        }
        if (!SaveRecord::isRecordName(name))
            return;
        const auto target = SaveRecord::targetOf(path);
        // The cache folder can hold records of many files: one that names another file, or whose
        // target cannot be read, stays where it is.
        if (!target || !sameFile(*target, device, inode))
            return;
        // `|=` does not short-circuit, so each matching record is completed even after an earlier
        // one was. When dropping, a record goes only if its lock can be had, so one that a running
        // save holds stays; `record` is still open while the path is removed.
        if (complete)
            completed |= SaveRecord::complete(path, file, hooks, nullptr) == SaveRecord::Outcome::Completed;
        else if (const FileHandle record = FileHandle::openForReading(path); record.isOpen() && record.tryLock())
            FilePath::remove(path);
    });
    return completed;
}

} // namespace

std::string InterruptedSaves::cacheFolder() { return FilePath::cacheFolder(); }

std::vector<std::string> InterruptedSaves::completeAll(const WriteHooks& hooks)
{
    std::vector<std::string> completed;
    const std::string cache = cacheFolder();
    // Records beside files are found through the notes in the cache folder, so without that folder
    // there is nothing to go by.
    if (cache.empty())
        return completed;
    forEachEntry(cache, [&](const std::string& name, const std::string& path) {
        if (SaveRecord::isPartName(name)) {
            AtomicFile::removeLeftover(path);
        } else if (SaveRecord::isRecordName(name)) {
            // No file is passed here, so the name to report comes back through `target`.
            SaveRecord::Target target;
            if (SaveRecord::complete(path, {}, hooks, &target) == SaveRecord::Outcome::Completed)
                completed.push_back(target.userPath);
        } else if (SaveNote::isNoteName(name)) {
            // A note that cannot be taken over is passed by; the return leaves only the lambda,
            // and the next entry follows.
            const std::optional<std::string> file = SaveNote::takeOver(path);
            if (!file)
                return;
            TextFileSaver::removeLeftovers(*file);
            // The note's folder is the user's own, so only names made for this very file are
            // touched there: `part` matches half-written records, `record` finished ones.
            const AtomicFile::TemporaryName part = SaveRecord::besideName(FilePath::nameOf(*file), true);
            const AtomicFile::TemporaryName record = SaveRecord::besideName(FilePath::nameOf(*file), false);
            forEachEntry(FilePath::folderOf(*file), [&](const std::string& entry, const std::string& entryPath) {
                if (part.matches(entry)) {
                    AtomicFile::removeLeftover(entryPath);
                } else if (record.matches(entry)) {
                    SaveRecord::Target target;
                    if (SaveRecord::complete(entryPath, {}, hooks, &target) == SaveRecord::Outcome::Completed)
                        completed.push_back(target.userPath);
                }
            });
        }
    });
    return completed;
}

bool InterruptedSaves::completeFor(const std::string& path, const WriteHooks& hooks)
{
    // Records lie beside the real file, so a link is followed before its folder is taken.
    const auto target = FilePath::followLinks(path);
    if (!target)
        return false;
    const FileStatus st = FileStatus::ofPath(*target);
    if (!st.isRegular())
        return false;
    // Beside the file, under any of its names, and in the cache folder.
    bool completed = handleRecords(FilePath::folderOf(*target), st.device, st.inode, *target, true, hooks);
    // The cache folder is searched even when a record beside the file was completed, since either
    // place may hold one.
    if (const std::string cache = cacheFolder(); !cache.empty())
        completed |= handleRecords(cache, st.device, st.inode, *target, true, hooks);
    return completed;
}

void InterruptedSaves::dropRecordsOf(const std::string& target, std::uint64_t device, std::uint64_t inode)
{
    // With `complete` false the result is always false, so it is ignored.
    handleRecords(FilePath::folderOf(target), device, inode, target, false, {});
    if (const std::string cache = cacheFolder(); !cache.empty())
        handleRecords(cache, device, inode, target, false, {});
}

} // namespace pomira
