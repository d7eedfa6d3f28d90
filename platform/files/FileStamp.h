// What a load or save found on disk, so that a change by another program can be told later.
#pragma once

#include <cstdint>
#include <string>

struct stat;

namespace pomira {

struct FileStamp {
    bool known = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeSeconds = 0;
    std::int64_t mtimeNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;

#ifndef _WIN32
    // Windows' stat has 32-bit sizes and no file index: stamps there come from the open file or the name.
    static FileStamp of(const struct stat& st);
#endif
    // The open file's stamp; not known on an error.
    static FileStamp ofOpen(int fd);
    // The stamp of what `path` names, a link itself rather than what it points to.
    static FileStamp ofName(const std::string& path);
    // True when this stamp is known and the file at `path` exists and differs from it. A missing
    // file has not changed: a save creates it again.
    bool changedAt(const std::string& path) const;
};

} // namespace pomira
