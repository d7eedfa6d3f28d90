// The parts of a file's path, and the file that a path finally names once its links are followed.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pomira {

class FilePath {
public:
    // The folder of `path`: "." for a bare name, "/" for a file in the root.
    static std::string folderOf(const std::string& path);
    // The last component of `path`.
    static std::string nameOf(const std::string& path);
    // `path` with every symbolic link along its last component followed, so that a write can
    // replace the file a link points to and leave the link as it is; the file need not exist.
    // Nothing for a loop of links or a link that cannot be read.
    static std::optional<std::string> followLinks(const std::string& path);
    // Makes the folder and the missing ones above it, each with `mode`; true when it is a folder now.
    static bool makeFolders(const std::string& path, unsigned mode);
    // Renames `from` to `to` unless `to` exists; false (errno EEXIST among others) when it did not.
    static bool renameWithoutReplacing(const std::string& from, const std::string& to);
    // True when `path` is `folder` or lies below it (both canonical).
    static bool isWithin(const std::string& path, const std::string& folder);
    // `path` from the root, relative to the current folder; `path` itself when that fails.
    static std::string absolute(const std::string& path);
    // The canonical form of an existing folder or file (no links, no "." or ".."), or nothing.
    static std::optional<std::string> canonical(const std::string& path);

    // The names in `folder` (without "." and ".."); none when it cannot be read.
    static std::vector<std::string> entries(const std::string& folder);
    // Removes the name `path` (a file or a link, not a folder).
    static bool remove(const std::string& path);
    // Gives the file `from` the name `to`, replacing a file of that name.
    static bool rename(const std::string& from, const std::string& to);
    // This user may write the existing file `path`.
    static bool isWritable(const std::string& path);
    // The program's folder for what it keeps between runs but may lose (saves' redo records):
    // $XDG_CACHE_HOME/pomira or ~/.cache/pomira, on Windows %LOCALAPPDATA%/Pomira/cache; empty
    // when the system names none.
    static std::string cacheFolder();
};

} // namespace pomira
