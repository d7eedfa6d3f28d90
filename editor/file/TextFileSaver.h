// Writing a document file so that the old one stays whole until the new one is.
#pragma once

#include "platform/files/AtomicFile.h"
#include "platform/files/FileStamp.h"
#include "platform/files/WriteHooks.h"

#include <string>
#include <string_view>

namespace pomira {

class TextFileSaver {
public:
    // Its writes go through `hooks` (tests make them fail midway).
    explicit TextFileSaver(WriteHooks hooks = {}) : hooks_(std::move(hooks)) {}

    // Writes first + second to a new file beside `path`, flushes it and renames it over `path`
    // (through any symbolic links, which stay links), keeping the old file's permission bits.
    // Raises FileError (Create, or Write when the text could not be written or flushed); after a
    // failure the old file is unchanged and no new file is left behind. A writable file in a
    // folder that takes no new files, and a file with more than one hard link (so that every name
    // sees the new text), are overwritten in place instead, after a record of the new text was
    // flushed beside the file or in the cache folder (SaveRecord): a save cut short there leaves
    // the record, and the next open or start completes it (InterruptedSaves); the new length is
    // reserved first, so a full disk leaves the file unchanged. Without a place for the record
    // the save is refused (Create). Temporaries that killed saves of the file left beside it are
    // removed before the new one is written. Returns the stamp of the saved file.
    FileStamp save(const std::string& path, std::string_view first, std::string_view second) const;

    // The temporary a save of the file named `targetName` writes: "." + name + ".XXXXXX.tmp".
    static AtomicFile::TemporaryName temporaryName(const std::string& targetName);
    // Removes what killed saves of the file at `path` (its links followed) left beside it: only
    // regular files of the temporaries' name pattern that belong to the user.
    static void removeLeftovers(const std::string& path);

private:
    FileStamp saveInPlace(const std::string& path, const std::string& target, std::string_view first,
                          std::string_view second) const;

    WriteHooks hooks_;
};

} // namespace pomira
