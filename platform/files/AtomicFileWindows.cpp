// Atomic replacement on Windows: a temporary made with CREATE_NEW beside the file, flushed
// (FlushFileBuffers), then put in the file's place with ReplaceFileW, which keeps the replaced
// file's attributes, permissions and creation time, or MoveFileExW with MOVEFILE_WRITE_THROUGH.
#include "platform/files/AtomicFile.h"

#include "platform/files/FileHandle.h"
#include "platform/files/FilePath.h"
#include "platform/files/FileStatus.h"
#include "platform/files/WinFileNames.h"

#include <windows.h>

#include <cerrno>
#include <random>

namespace pomira {

namespace {

bool putInPlace(const std::string& temporary, const std::string& target, bool replacing)
{
    const std::wstring from = WinFileNames::toWide(temporary);
    const std::wstring to = WinFileNames::toWide(target);
    const DWORD attributes = replacing ? ::GetFileAttributesW(to.c_str()) : INVALID_FILE_ATTRIBUTES;
    bool placed = replacing && ::ReplaceFileW(to.c_str(), from.c_str(), nullptr,
                                              REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr);
    // A new file, or a file system that cannot replace (FAT): the plain move, written through.
    placed = placed || ::MoveFileExW(from.c_str(), to.c_str(), (replacing ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_WRITE_THROUGH);
    // The old file's attributes (hidden, archive...), also where the move or wine's ReplaceFileW
    // did not keep them.
    if (placed && attributes != INVALID_FILE_ATTRIBUTES && ::GetFileAttributesW(to.c_str()) != attributes)
        ::SetFileAttributesW(to.c_str(), attributes);
    return placed;
}

} // namespace

std::string AtomicFile::randomLetters()
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random; // the system's own generator (rand_s)
    std::string out;
    for (size_t i = 0; i < AtomicFile::TemporaryName::RandomLength; ++i)
        out += letters[random() % (sizeof letters - 1)];
    return out;
}

// Windows gives new files the folder's permissions: the modes have no part there.
AtomicFile::Outcome AtomicFile::replace(const std::string& target, std::initializer_list<std::string_view> pieces,
                                        const Options& options)
{
    Outcome outcome;
    const bool exists = FileStatus::ofPath(target).exists();
    std::string temporary;
    FileHandle file = createUnique(FilePath::folderOf(target), options.temporary, options.newMode, temporary);
    if (!file.isOpen()) {
        outcome.result = Result::CannotCreate;
        outcome.error = errno;
        return outcome;
    }
    // Held while it is written, so that no clean-up takes it for a killed writer's.
    file.tryLock();
    bool written = true;
    for (const std::string_view piece : pieces)
        written = written && file.writeAll(piece, options.hooks);
    written = written && file.flush(options.hooks);
    written = file.close() && written;
    const bool renamed = written && putInPlace(temporary, target, exists);
    options.hooks.stepDone();
    if (!renamed) {
        outcome.result = written ? Result::CannotRename : Result::WriteFailed;
        FilePath::remove(temporary);
        return outcome;
    }
    outcome.written = FileStatus::ofPath(target).stamp;
    return outcome;
}

void AtomicFile::removeLeftovers(const std::string& folder, const TemporaryName& name)
{
    for (const std::string& entry : FilePath::entries(folder))
        if (name.matches(entry))
            removeLeftover(folder + "/" + entry);
}

void AtomicFile::removeLeftover(const std::string& path)
{
    if (!FileStatus::ofLink(path).isRegular())
        return;
    // One that a running writer holds is still being written. Removed while open: Windows
    // removes it once this handle goes.
    const FileHandle file = FileHandle::openForReading(path);
    if (file.isOpen() && file.tryLock())
        FilePath::remove(path);
}

} // namespace pomira
