// The saver: a flushed temporary renamed over the file, or the file overwritten in place where a
// rename cannot keep what the user expects.
#include "editor/file/TextFileSaver.h"

#include "editor/file/FileError.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace pomira {

namespace {

TextFileSaver::WriteFunction writeFunction = &::write;

FileError createError(const std::string& path) { return FileError(FileError::Kind::Create, path); }
FileError writeError(const std::string& path) { return FileError(FileError::Kind::Write, path); }

std::string directoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a save finally replaces: `path` with its symbolic links followed (it may not exist).
bool followLinks(std::string& path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st{};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<size_t>(n) >= link.size())
            return false;
        link.resize(static_cast<size_t>(n));
        path = link[0] == '/' ? link : directoryOf(path) + "/" + link;
    }
    return false; // a loop of links
}

// The part of the name that the temporary's name carries: short enough for any file system.
std::string temporaryStem(const std::string& name) { return name.substr(0, std::min<size_t>(name.size(), 200)); }

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const size_t chunk = std::min<size_t>(bytes.size(), size_t(1) << 30);
        const ssize_t n = writeFunction(fd, bytes.data(), chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Removes what killed saves of `name` left in `dir`: only regular files of the temporaries' name
// pattern that belong to the user.
void removeOldTemporaries(const std::string& dir, const std::string& name)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    const uid_t user = ::geteuid();
    while (const dirent* e = ::readdir(d)) {
        if (!TextFileSaver::isSaveTemporary(e->d_name, name))
            continue;
        struct stat st{};
        if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_uid == user)
            ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

// Makes room on disk for the text first + second in the open file without touching what it holds
// (the fd's offset is left anywhere). Where the file system cannot reserve space, the part of the
// text past the file's old end is written first instead, which takes the same room.
bool reserve(int fd, std::string_view first, std::string_view second)
{
    const auto length = static_cast<off_t>(first.size() + second.size());
    struct stat before{};
    if (::fstat(fd, &before) != 0)
        return false;
    if (length <= before.st_size)
        return true;
    int result;
    do
        result = ::fallocate(fd, 0, 0, length);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return true;
    if (errno == EOPNOTSUPP || errno == ENOSYS) {
        const auto oldEnd = static_cast<size_t>(before.st_size);
        if (oldEnd >= first.size()) {
            second.remove_prefix(oldEnd - first.size());
            first = {};
        } else {
            first.remove_prefix(oldEnd);
        }
        if (::lseek(fd, before.st_size, SEEK_SET) == before.st_size && writeAll(fd, first) && writeAll(fd, second))
            return true;
    }
    // A failed reservation may have lengthened the file: give it back its own length.
    struct stat after{};
    if (::fstat(fd, &after) == 0 && after.st_size != before.st_size && ::ftruncate(fd, before.st_size) != 0) {
        // Nothing more can be done; the old text is still whole at the start of the file.
    }
    return false;
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

void TextFileSaver::setWriteFunction(WriteFunction write) { writeFunction = write ? write : &::write; }

bool TextFileSaver::isSaveTemporary(std::string_view fileName, std::string_view targetName)
{
#if !defined(__clang__) // GCC 12 at -O3 sees an overlap in "." + string that cannot happen
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
    const std::string prefix = "." + temporaryStem(std::string(targetName)) + ".";
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    constexpr std::string_view suffix = ".tmp";
    return fileName.size() == prefix.size() + 6 + suffix.size() && fileName.substr(0, prefix.size()) == prefix &&
           fileName.substr(fileName.size() - suffix.size()) == suffix;
}

void TextFileSaver::removeLeftovers(const std::string& path)
{
    std::string target = path;
    if (followLinks(target))
        removeOldTemporaries(directoryOf(target), nameOf(target));
}

FileStamp TextFileSaver::saveInPlace(const std::string& path, const std::string& target, std::string_view first,
                                      std::string_view second)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw createError(path);
    const auto total = static_cast<off_t>(first.size() + second.size());
    // No byte of the old text is overwritten until the disk has room for the whole new one.
    if (!reserve(fd, first, second)) {
        ::close(fd);
        throw writeError(path);
    }
    struct stat st{};
    const bool written = ::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, first) && writeAll(fd, second) &&
                         ::ftruncate(fd, total) == 0 && ::fsync(fd) == 0 && ::fstat(fd, &st) == 0;
    if (::close(fd) != 0 || !written)
        throw writeError(path);
    return FileStamp::of(st);
}

FileStamp TextFileSaver::save(const std::string& path, std::string_view first, std::string_view second)
{
    std::string target = path;
    if (path.empty() || !followLinks(target))
        throw createError(path);
    struct stat st{};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0))
        throw createError(path);
    // A save through a temporary would part the file from its other names.
    if (exists && st.st_nlink > 1)
        return saveInPlace(path, target, first, second);

    const std::string dir = directoryOf(target);
    const std::string name = nameOf(target);
    // What killed saves left takes room the new temporary may need.
    removeOldTemporaries(dir, name);
    std::string temporary = dir + "/." + temporaryStem(name) + ".XXXXXX.tmp";
    const int fd = ::mkostemps(temporary.data(), 4, O_CLOEXEC);
    if (fd < 0) {
        // A writable file in a folder that takes no new files can still be saved, only not
        // through a temporary: overwrite it in place.
        if (exists && (errno == EACCES || errno == EPERM))
            return saveInPlace(path, target, first, second);
        throw createError(path);
    }
    auto fail = [&](const FileError& error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw error;
    };
    if (exists) {
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Only the owner's group may be kept by someone else; the bits below still are.
        }
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        ::fchmod(fd, 0666 & ~currentUmask());
    }
    struct stat written{};
    if (!writeAll(fd, first) || !writeAll(fd, second) || ::fsync(fd) != 0 || ::fstat(fd, &written) != 0)
        fail(writeError(path));
    if (::close(fd) != 0) {
        ::unlink(temporary.c_str());
        throw writeError(path);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        throw createError(path);
    }
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return FileStamp::of(written);
}

} // namespace pomira
