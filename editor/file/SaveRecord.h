// The redo record of a save that overwrites its file in place, kept until the file is whole again.
#pragma once

#include "platform/files/AtomicFile.h"
#include "platform/files/FileHandle.h"
#include "platform/files/WriteHooks.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pomira {

// The whole new text and what tells its file apart from any other (device, inode, the old size
// and a hash of every 512 bytes of the old text), written and flushed before a byte of the file
// changes. A save cut short by a kill or a power cut leaves the file part new, part old; the
// record lets the next open or start complete it, and never touches a file it does not match.
class SaveRecord {
public:
    // The file a record was written for.
    struct Target {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::string path;     // as the save found it, its links followed
        std::string userPath; // as the user named it
    };

    // Writes the record of saving first + second over `file` (open for writing; at `target`,
    // which the user named `path`): beside it when its folder takes new files, else in
    // `cacheFolder`. No other program completes the record while the object holds it. Raises
    // FileError (Create, path) when no place takes the record.
    static SaveRecord write(const std::string& path, const std::string& target, const FileHandle& file,
                            std::string_view first, std::string_view second, const std::string& cacheFolder,
                            const WriteHooks& hooks);

    SaveRecord(SaveRecord&&) noexcept = default;
    SaveRecord& operator=(SaveRecord&&) noexcept = default;

    const std::string& path() const { return path_; }
    // The save is whole on disk: the record goes.
    void remove(const WriteHooks& hooks);

    enum class Outcome {
        Completed,  // the file was cut short; it holds the new text now
        Whole,      // the file held the old or the new text whole already
        NotItsFile, // the file is another, or holds what neither the save nor its cut leaves
        InUse,      // a running save holds the record, or it is gone
        Unreachable, // the file cannot be opened or written now; the record stays for a later try
        Broken,     // not a whole record of this user's (a power cut while it was written)
    };
    // Looks at the record at `recordPath` and completes its save when its file, looked for at
    // `file` (empty: where the save found it), is cut short. The record goes, unless the outcome
    // is InUse or Unreachable. `target`: what the record says, when it could be read.
    static Outcome complete(const std::string& recordPath, const std::string& file, const WriteHooks& hooks,
                            Target* target);

    // What the head of the record at `recordPath` says, when it is a record of this user's.
    static std::optional<Target> targetOf(const std::string& recordPath);

    // A record beside a file: "." + name + ".XXXXXX.redo" (".redo-part" while it is written); in
    // the cache folder: "XXXXXX.redo".
    static AtomicFile::TemporaryName besideName(const std::string& targetName, bool part);
    static AtomicFile::TemporaryName cacheName(bool part);
    static bool isRecordName(std::string_view fileName) { return fileName.ends_with(".redo"); }
    static bool isPartName(std::string_view fileName) { return fileName.ends_with(".redo-part"); }

private:
    SaveRecord(FileHandle file, std::string path) : file_(std::move(file)), path_(std::move(path)) {}

    FileHandle file_; // holds the lock
    std::string path_;
};

} // namespace pomira
