// What the system says of a file: its kind, size, identity, links and write protection.
#pragma once

#include <cstdint>
#include <string>

namespace pomira {

class FileHandle;

struct FileStatus {
    enum class Type { Missing, Regular, Folder, Link, Other };

    Type type = Type::Missing;
    std::int64_t size = 0;
    // The file itself, whatever name it is reached by (device and inode; on Windows the volume's
    // serial number and the file index).
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t links = 0;
    // Write-protected for everybody: no write permission bit at all, or Windows' read-only attribute.
    bool readOnly = false;

    bool exists() const { return type != Type::Missing; }
    bool isRegular() const { return type == Type::Regular; }
    bool sameFile(const FileStatus& other) const { return device == other.device && inode == other.inode; }

    // Of an open file; Missing when the system cannot tell.
    static FileStatus of(const FileHandle& file);
    // Of the file a name finally reaches, links followed.
    static FileStatus ofPath(const std::string& path);
    // Of the name itself: a symbolic link is a Link.
    static FileStatus ofLink(const std::string& path);
};

} // namespace pomira
