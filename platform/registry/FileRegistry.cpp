// The emulated HKEY_CURRENT_USER hive over POSIX files.
#include "platform/registry/FileRegistry.h"

#include "platform/registry/RegFileFormat.h"

#include <QDateTime>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pomira {

namespace {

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
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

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

bool FileRegistry::Stamp::operator==(const Stamp& o) const
{
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec
        && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
}

FileRegistry::FileRegistry(std::string filePath) : path_(std::move(filePath))
{
    const size_t slash = path_.rfind('/');
    folder_ = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path_.substr(0, slash);
}

std::string FileRegistry::defaultPath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : "") + "/.config";
    }
    return base + "/pomira/hkcu.reg";
}

FileRegistry& FileRegistry::currentUser()
{
    static FileRegistry hive(defaultPath());
    return hive;
}

FileRegistry::Load FileRegistry::load(int fd, std::unique_ptr<RegistryKey>& root, QString* error) const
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

bool FileRegistry::isNullDevice(const struct stat& st)
{
    // By device number, so that a copy of the node made with mknod counts as well.
    struct stat null {};
    return S_ISCHR(st.st_mode) && ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) && st.st_rdev == null.st_rdev;
}

FileRegistry::Change::~Change()
{
    if (lock >= 0)
        ::close(lock); // releases the lock
}

std::shared_ptr<const RegistryKey> FileRegistry::current()
{
    if (batch_ && batch_->usable)
        return std::shared_ptr<const RegistryKey>(batch_->root.get(), [](const RegistryKey*) {});
    // Only a regular file is opened: a device, FIFO or socket in its place is never read.
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        cache_.reset();
        return std::make_shared<RegistryKey>();
    }
    // Non-blocking, in case the file is swapped for a FIFO after the look above.
    FileDescriptor fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        cache_.reset();
        return std::make_shared<RegistryKey>();
    }
    const Stamp stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    if (cache_ && stamp == cacheStamp_)
        return cache_;
    std::unique_ptr<RegistryKey> root;
    cacheParsed_ = load(fd.get(), root, nullptr) == Load::Parsed;
    if (!cacheParsed_)
        root = std::make_unique<RegistryKey>();
    cache_ = std::move(root);
    cacheStamp_ = stamp;
    return cache_;
}

bool FileRegistry::keyExists(QStringView path)
{
    return current()->find(path) != nullptr;
}

std::optional<RegValue> FileRegistry::queryValue(QStringView path, QStringView name)
{
    const auto root = current();
    const RegistryKey* key = root->find(path);
    if (key == nullptr)
        return std::nullopt;
    const RegValue* value = key->value(name);
    if (value == nullptr)
        return std::nullopt;
    return *value;
}

bool FileRegistry::createKey(QStringView path)
{
    if (!RegistryKey::splitPath(path))
        return false;
    const auto change = [&](RegistryKey& root, bool& write) {
        write = root.find(path) == nullptr;
        return write ? root.create(path) != nullptr : true;
    };
    if (batch_) {
        bool write = false;
        if (!batch_->usable || !change(*batch_->root, write))
            return false;
        batch_->dirty |= write;
        return true;
    }
    // An existing key in a writable folder needs no lock: keys are never removed.
    if (current()->find(path) != nullptr && ::access(folder_.c_str(), W_OK) == 0)
        return true;
    return modify(change);
}

bool FileRegistry::setValue(QStringView path, QStringView name, const RegValue& value)
{
    if (!RegistryKey::isStorableName(name))
        return false;
    const auto change = [&](RegistryKey& root, bool& write) {
        RegistryKey* key = root.find(path);
        if (key == nullptr)
            return false;
        const RegValue* old = key->value(name);
        write = old == nullptr || !(*old == value);
        if (write)
            key->setValue(name.toString(), value);
        return true;
    };
    if (batch_) {
        bool write = false;
        if (!batch_->usable || !change(*batch_->root, write))
            return false;
        batch_->dirty |= write;
        return true;
    }
    return modify(change);
}

void FileRegistry::beginBatch()
{
    if (batchDepth_++ > 0)
        return;
    batch_ = std::make_unique<Change>();
    start(*batch_);
}

bool FileRegistry::commitBatch()
{
    if (batchDepth_ == 0)
        return false;
    if (--batchDepth_ > 0)
        return true;
    const std::unique_ptr<Change> change = std::move(batch_);
    return !change->dirty || finish(*change);
}

bool FileRegistry::ensureFolder() const
{
    // mkdir -p with private folders, as the configuration folder should be.
    struct stat st {};
    if (::stat(folder_.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    for (size_t pos = 1; pos <= folder_.size(); ++pos) {
        if (pos != folder_.size() && folder_[pos] != '/')
            continue;
        const std::string part = folder_.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return ::stat(folder_.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FileRegistry::writeTarget() const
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

namespace {

std::string folderOf(const std::string& file)
{
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
}

} // namespace

bool FileRegistry::keepBrokenAside(const std::string& target)
{
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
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
        if (::lstat(aside.c_str(), &st) == 0)
            continue;
        return ::rename(target.c_str(), aside.c_str()) == 0;
    }
    return false;
}

void FileRegistry::removeLeftovers(const std::string& target)
{
    const std::string folder = folderOf(target);
    const std::string prefix = target.substr(target.rfind('/') + 1) + ".tmp-";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // mkstemp's "XXXXXX": six characters.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string file = folder + "/" + name;
        struct stat st {};
        if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(file.c_str());
    }
    ::closedir(dir);
}

bool FileRegistry::writeFile(const std::string& target, const std::string& bytes, const struct stat* replaced)
{
    std::string temp = target + ".tmp-XXXXXX";
    FileDescriptor fd(::mkstemp(temp.data()));
    if (fd.get() < 0)
        return false;
    bool written = true;
    if (replaced != nullptr) {
        // The new file keeps the owner (when root writes another user's hive) and the mode of the old.
        struct stat own {};
        if (::fstat(fd.get(), &own) == 0 && (own.st_uid != replaced->st_uid || own.st_gid != replaced->st_gid)
            && ::geteuid() == 0)
            written = ::fchown(fd.get(), replaced->st_uid, replaced->st_gid) == 0;
        written = written && ::fchmod(fd.get(), replaced->st_mode & 07777) == 0;
    }
    written = written && writeAll(fd.get(), bytes.data(), bytes.size()) && ::fsync(fd.get()) == 0
        && ::close(fd.release()) == 0 && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!written) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself is durable only once the folder is; the file is in place either way.
    FileDescriptor folder(::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        ::fsync(folder.get());
    return true;
}

bool FileRegistry::writeNull(const std::string& target, const std::string& bytes)
{
    FileDescriptor fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    return fd.get() >= 0 && ::fstat(fd.get(), &st) == 0 && isNullDevice(st) && writeAll(fd.get(), bytes.data(), bytes.size());
}

bool FileRegistry::start(Change& change)
{
    change.root = std::make_unique<RegistryKey>();
    if (!ensureFolder())
        return false;
    const std::string lockPath = path_ + ".lock";
    change.lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (change.lock < 0 || !flockRetry(change.lock, LOCK_EX))
        return false;

    // What the hive path names now, its links followed. Only a regular file is opened.
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return false; // a link loop, a folder that may not be searched
    } else if (isNullDevice(st)) {
        change.kind = Target::Null;
    } else if (!S_ISREG(st.st_mode)) {
        return false; // a device, FIFO, socket or folder is left alone
    } else {
        FileDescriptor file(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
        struct stat opened {};
        if (file.get() < 0 || ::fstat(file.get(), &opened) != 0)
            return false;
        // The file that start-up read, unchanged since: a copy of that tree spares a parse.
        const Stamp stamp{opened.st_dev, opened.st_ino, opened.st_size, opened.st_mtim, opened.st_ctim};
        std::unique_ptr<RegistryKey> root;
        const Load loaded = cache_ && stamp == cacheStamp_ && S_ISREG(opened.st_mode) && cacheParsed_
            ? (root = cache_->clone(), Load::Parsed)
            : load(file.get(), root, nullptr);
        switch (loaded) {
        case Load::Parsed:
            change.root = std::move(root);
            break;
        case Load::Missing:
            break;
        case Load::Broken:
            // A regular file that was swapped for something else after the look above reads as
            // broken too; finish() keeps only a regular file aside.
            change.broken = true;
            break;
        case Load::Unreadable:
            return false; // never replace what could not be read
        }
    }

    change.target = writeTarget();
    if (change.kind == Target::File) {
        change.exists = ::stat(change.target.c_str(), &change.st) == 0;
        if (change.exists && (!S_ISREG(change.st.st_mode) || ::access(change.target.c_str(), W_OK) != 0))
            return false; // a file the user may not write is not replaced behind their back
        if (!change.exists && errno != ENOENT)
            return false;
        if (::access(folderOf(change.target).c_str(), W_OK) != 0)
            return false;
    }
    change.usable = true;
    return true;
}

bool FileRegistry::finish(Change& change)
{
    if (!change.usable)
        return false;
    const std::string bytes = RegFileFormat::serialize(*change.root);
    if (change.kind == Target::Null)
        return writeNull(change.target, bytes);
    cache_.reset();
    removeLeftovers(change.target);
    if (change.broken && !keepBrokenAside(change.target))
        return false;
    return writeFile(change.target, bytes, change.exists ? &change.st : nullptr);
}

bool FileRegistry::modify(const std::function<bool(RegistryKey& root, bool& write)>& change)
{
    Change locked;
    if (!start(locked))
        return false;
    bool write = false;
    if (!change(*locked.root, write))
        return false;
    return !write || finish(locked);
}

} // namespace pomira
