// The emulated HKEY_CURRENT_USER hive over POSIX files.
#include "platform/RegistryHive.h"

#include "platform/RegFileFormat.h"

#include <QDateTime>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pomira {

namespace {

// Keeps a tree of registry keys in one file, with lookups and changes taking separate routes.
// Lookups go through current(), which hands out a shared tree and parses the file again only when
// its stamp differs from the cached one. createKey and setValue pass a callback to modify(), which
// holds an exclusive lock while it reads the file afresh, runs the callback on that private tree
// and replaces the file by a rename. A missing or unparsable file counts as an empty tree; an
// unparsable one is moved aside before the new file is written.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Gives up ownership, so the destructor will not close the number again. writeFile uses this
    // to check the result of close itself.
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// write() may take only part of the data: if 4096 of 10000 bytes go out, the loop continues with
// the remaining 5904.
bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool flockRetry(int fd, int operation)
{
    while (::flock(fd, operation) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

} // namespace

// A file replaced by rename shows up as a new inode, and ctime reveals an edit that kept the size
// and put mtime back.
bool RegistryHive::Stamp::operator==(const Stamp& o) const
{
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec
        && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
}

RegistryHive::RegistryHive(std::string filePath) : path_(std::move(filePath))
{
    const size_t slash = path_.rfind('/');
    // "/a/b.reg" gives "/a", "/b.reg" gives "/" and a bare "b.reg" gives ".".
    folder_ = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path_.substr(0, slash);
}

std::string RegistryHive::defaultPath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored like an unset one, so the path does not depend on the
    // working directory.
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : "") + "/.config";
    }
    return base + "/pomira/hkcu.reg";
}

RegistryHive& RegistryHive::currentUser()
{
    // Built on the first call, so later changes to the environment do not move the hive.
    static RegistryHive hive(defaultPath());
    return hive;
}

RegistryHive::Load RegistryHive::load(int fd, std::unique_ptr<RegistryKey>& root, QString* error) const
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return Load::Unreadable;
    if (!S_ISREG(st.st_mode) || st.st_size > MaxFileSize) {
        if (error != nullptr)
            *error = QStringLiteral("not a regular file or too large");
        return Load::Broken;
    }
    std::string bytes;
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    for (;;) {
        // Only a read of 0 bytes proves the end, so a full buffer always grows. A 100-byte file is
        // read, the buffer becomes 4196, the next read gives 0 and the size goes back to 100.
        if (got == bytes.size())
            bytes.resize(got + 4096);
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Load::Unreadable;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
        // Checked again because the file may have grown since fstat.
        if (got > static_cast<size_t>(MaxFileSize))
            return Load::Broken;
    }
    bytes.resize(got);
    auto parsed = RegFileFormat::parse(bytes);
    if (!parsed.ok()) {
        if (error != nullptr)
            *error = parsed.error;
        return Load::Broken;
    }
    root = std::move(parsed.root);
    return Load::Parsed;
}

std::shared_ptr<const RegistryKey> RegistryHive::current()
{
    // Non-blocking, so that a FIFO or device in the file's place cannot stall the program.
    FileDescriptor fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        cache_.reset();
        return std::make_shared<RegistryKey>();
    }
    // Taken before the content is read, so a change made during the read leaves an older stamp
    // behind and the next call parses again.
    const Stamp stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    if (cache_ && stamp == cacheStamp_)
        return cache_;
    std::unique_ptr<RegistryKey> root;
    // The empty tree is cached under this stamp too, so a file that does not parse is not tried
    // again until it changes.
    if (load(fd.get(), root, nullptr) != Load::Parsed)
        root = std::make_unique<RegistryKey>();
    cache_ = std::move(root);
    cacheStamp_ = stamp;
    return cache_;
}

bool RegistryHive::keyExists(QStringView path)
{
    return current()->find(path) != nullptr;
}

std::optional<RegValue> RegistryHive::queryValue(QStringView path, QStringView name)
{
    // Holding the shared pointer keeps `key` and `value` valid until the value has been copied
    // out.
    const auto root = current();
    const RegistryKey* key = root->find(path);
    if (key == nullptr)
        return std::nullopt;
    const RegValue* value = key->value(name);
    if (value == nullptr)
        return std::nullopt;
    return *value;
}

bool RegistryHive::createKey(QStringView path)
{
    if (!RegistryKey::splitPath(path))
        return false;
    // An existing key in a writable folder needs no lock: keys are never removed.
    if (current()->find(path) != nullptr && ::access(folder_.c_str(), W_OK) == 0)
        return true;
    return modify([&](RegistryKey& root, bool& write) {
        // Looked up again under the lock, since another process may have created the key
        // meanwhile; then nothing is written and the call still succeeds.
        write = root.find(path) == nullptr;
        return write ? root.create(path) != nullptr : true;
    });
}

bool RegistryHive::setValue(QStringView path, QStringView name, const RegValue& value)
{
    if (!RegistryKey::isStorableName(name))
        return false;
    return modify([&](RegistryKey& root, bool& write) {
        // A missing key is an error here; it has to be made with createKey first.
        RegistryKey* key = root.find(path);
        if (key == nullptr)
            return false;
        const RegValue* old = key->value(name);
        // Setting an equal value leaves the file untouched, so cached trees stay current.
        write = old == nullptr || !(*old == value);
        if (write)
            key->setValue(name.toString(), value);
        return true;
    });
}

bool RegistryHive::ensureFolder() const
{
    // mkdir -p with private folders, as the configuration folder should be.
    struct stat st {};
    if (::stat(folder_.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    // For "/a/b" this makes "/a", then "/a/b". EEXIST is no failure, as most parents exist
    // already.
    for (size_t pos = 1; pos <= folder_.size(); ++pos) {
        if (pos != folder_.size() && folder_[pos] != '/')
            continue;
        const std::string part = folder_.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also the answer for a plain file of that name, so the result must be checked to be
    // a folder.
    return ::stat(folder_.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Renaming onto a symbolic link would replace the link itself, so the file it points to is written
// instead.
std::string RegistryHive::writeTarget() const
{
    struct stat st {};
    if (::lstat(path_.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path_;
    char* resolved = ::realpath(path_.c_str(), nullptr);
    if (resolved == nullptr)
        return path_;
    std::string target(resolved);
    std::free(resolved);
    return target;
}

bool RegistryHive::keepBrokenAside(const std::string& target)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // rename() would silently overwrite an earlier copy, so a taken name gets "-1", then "-2" and
    // so on.
    for (int n = 0; n < 1000; ++n) {
        std::string aside = target + ".broken-" + stamp.toStdString();
        if (n > 0) {
#if !defined(__clang__) // GCC 12 at -O3 sees an overlap in "-" + to_string() that cannot happen
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
            aside += "-" + std::to_string(n);
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        }
        struct stat st {};
        if (::lstat(aside.c_str(), &st) == 0)
            continue;
        return ::rename(target.c_str(), aside.c_str()) == 0;
    }
    return false;
}

bool RegistryHive::writeFile(const std::string& target, const std::string& bytes)
{
    // The temporary file sits beside the target because rename cannot cross file systems. fsync
    // comes before the rename, so the name never passes to data that is not yet stored.
    std::string temp = target + ".tmp-XXXXXX";
    FileDescriptor fd(::mkstemp(temp.data()));
    if (fd.get() < 0)
        return false;
    const bool written = writeAll(fd.get(), bytes.data(), bytes.size()) && ::fsync(fd.get()) == 0
        && ::close(fd.release()) == 0 && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!written)
        ::unlink(temp.c_str());
    return written;
}

// `change` returns false to give up, and sets `write` only when the tree has to be saved.
bool RegistryHive::modify(const std::function<bool(RegistryKey& root, bool& write)>& change)
{
    if (!ensureFolder())
        return false;
    // The lock needs a file of its own: each save gives the hive file a new inode, and a lock on
    // the old one would not hold back a process opening the new one.
    const std::string lockPath = path_ + ".lock";
    FileDescriptor lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.get() < 0 || !flockRetry(lock.get(), LOCK_EX))
        return false;
    // The lock is released when `lock` closes.

    std::unique_ptr<RegistryKey> root;
    bool broken = false;
    FileDescriptor file(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) {
        if (errno != ENOENT)
            return false;
    } else {
        switch (load(file.get(), root, nullptr)) {
        case Load::Parsed:
        case Load::Missing:
            break;
        case Load::Broken:
            broken = true;
            break;
        case Load::Unreadable:
            return false; // never replace what could not be read
        }
    }
    if (!root)
        root = std::make_unique<RegistryKey>();

    bool write = false;
    if (!change(*root, write))
        return false;
    if (!write)
        return true;
    const std::string target = writeTarget();
    const size_t slash = target.rfind('/');
    const std::string targetFolder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    // Tested before the broken file is moved, so a read-only folder leaves it in place.
    if (::access(targetFolder.c_str(), W_OK) != 0)
        return false;
    if (broken && !keepBrokenAside(target))
        return false;
    cache_.reset();
    return writeFile(target, RegFileFormat::serialize(*root));
}

} // namespace pomira
