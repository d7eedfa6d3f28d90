// Atomic replacement on POSIX systems: O_EXCL temporaries with random names, fsync, rename(2).
#include "platform/files/AtomicFile.h"

#include "platform/files/FileHandle.h"
#include "platform/files/FilePath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace pomira {

namespace {

constexpr size_t RandomLength = 6;

std::string randomLetters()
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[RandomLength];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        std::uint64_t x = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(::getpid()) << 32);
        for (unsigned char& b : bytes) {
            x = x * 6364136223846793005u + 1442695040888963407u;
            b = static_cast<unsigned char>(x >> 56);
        }
    }
    std::string out;
    for (const unsigned char b : bytes)
        out += letters[b % (sizeof letters - 1)];
    return out;
}

// The owner, group and mode of the file the temporary replaces.
bool takeOver(const FileHandle& file, const struct stat& replaced, AtomicFile::Owner owner)
{
    struct stat own{};
    if (::fstat(file.get(), &own) != 0)
        return false;
    if (own.st_uid != replaced.st_uid || own.st_gid != replaced.st_gid) {
        if (owner == AtomicFile::Owner::TryToKeep) {
            if (::fchown(file.get(), replaced.st_uid, replaced.st_gid) != 0) {
                // Only the owner's group may be kept by someone else; the bits below still are.
            }
        } else if (::geteuid() == 0 && ::fchown(file.get(), replaced.st_uid, replaced.st_gid) != 0) {
            return false;
        }
    }
    return ::fchmod(file.get(), replaced.st_mode & 07777) == 0;
}

} // namespace

FileHandle AtomicFile::createUnique(const std::string& folder, const TemporaryName& name, unsigned mode, std::string& path)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder + "/" + name.prefix + randomLetters() + name.suffix;
        FileHandle file = FileHandle::createNew(path, mode);
        if (file.isOpen() || errno != EEXIST)
            return file;
    }
    return {};
}

bool AtomicFile::TemporaryName::matches(std::string_view fileName) const
{
    return fileName.size() == prefix.size() + RandomLength + suffix.size() && fileName.substr(0, prefix.size()) == prefix &&
           fileName.substr(fileName.size() - suffix.size()) == suffix;
}

AtomicFile::Outcome AtomicFile::replace(const std::string& target, std::initializer_list<std::string_view> pieces,
                                        const Options& options)
{
    Outcome outcome;
    struct stat replaced{};
    const bool exists = ::stat(target.c_str(), &replaced) == 0;
    const std::string folder = FilePath::folderOf(target);
    std::string temporary;
    // A replacing file is private until it takes the old file's bits, so that nobody the old file
    // kept out can open it meanwhile.
    FileHandle file = createUnique(folder, options.temporary, exists ? 0600 : options.newMode, temporary);
    if (!file.isOpen()) {
        outcome.result = Result::CannotCreate;
        outcome.error = errno;
        return outcome;
    }
    // Held while it is written, so that no clean-up takes it for a killed writer's.
    file.tryLock();
    bool written = !exists || takeOver(file, replaced, options.owner);
    for (const std::string_view piece : pieces)
        written = written && file.writeAll(piece, options.hooks);
    struct stat st{};
    written = written && file.flush(options.hooks) && ::fstat(file.get(), &st) == 0;
    written = file.close() && written;
    const bool renamed = written && ::rename(temporary.c_str(), target.c_str()) == 0;
    options.hooks.stepDone();
    if (!renamed) {
        outcome.result = written ? Result::CannotRename : Result::WriteFailed;
        ::unlink(temporary.c_str());
        return outcome;
    }
    outcome.written = FileStamp::of(st);
    // The rename itself lasts only once the folder is flushed; the file is in place either way.
    if (const FileHandle dir = FileHandle::openFolder(folder); dir.isOpen())
        dir.flush(options.hooks);
    return outcome;
}

void AtomicFile::removeLeftovers(const std::string& folder, const TemporaryName& name)
{
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return;
    std::vector<std::string> matching;
    while (const dirent* e = ::readdir(d))
        if (name.matches(e->d_name))
            matching.emplace_back(e->d_name);
    ::closedir(d);
    for (const std::string& file : matching)
        removeLeftover(folder + "/" + file);
}

void AtomicFile::removeLeftover(const std::string& path)
{
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return;
    // One that a running writer holds is still being written.
    const FileHandle file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (!file.isOpen() || file.tryLock())
        ::unlink(path.c_str());
}

} // namespace pomira
