// Writing a document file so that the old one stays whole until the new one is.
#pragma once

#include "editor/file/FileStamp.h"

#include <sys/types.h>

#include <string>
#include <string_view>

namespace pomira {

class TextFileSaver {
public:
    using WriteFunction = ssize_t (*)(int fd, const void* data, size_t size);

    // Writes first + second to a new file beside `path`, flushes it and renames it over `path`
    // (through any symbolic links, which stay links), keeping the old file's permission bits.
    // Raises FileError (Create, or Write when the text could not be written or flushed); after a failure the
    // old file is unchanged and no new file is left behind. A writable file in a folder that
    // takes no new files, and a file with more than one hard link (so that every name sees the
    // new text), are overwritten in place instead: the new length is reserved first, so a full
    // disk leaves the file unchanged; only a write error after that leaves it cut.
    // Temporaries that killed saves of the file left beside it are removed before the new one is
    // written. Returns the stamp of the saved file.
    static FileStamp save(const std::string& path, std::string_view first, std::string_view second);

    // Tests replace the system's write() to make a save fail midway; null puts it back.
    static void setWriteFunction(WriteFunction write);

    // The name pattern of the file a save writes before renaming it: "." + name + ".XXXXXX.tmp".
    static bool isSaveTemporary(std::string_view fileName, std::string_view targetName);
    // Removes what killed saves of the file at `path` (its links followed) left beside it: only
    // regular files of the temporaries' name pattern that belong to the user.
    static void removeLeftovers(const std::string& path);

private:
    static FileStamp saveInPlace(const std::string& path, const std::string& target, std::string_view first,
                                 std::string_view second);
};

} // namespace pomira
