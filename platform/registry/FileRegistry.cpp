// The emulated HKEY_CURRENT_USER hive over POSIX files.
#include "platform/registry/FileRegistry.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/FileHandle.h"
#include "platform/files/FilePath.h"
#include "platform/registry/RegFileFormat.h"

#include <QDateTime>

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pomira {

namespace {

// The name pattern of the temporary a write makes beside the hive: "hkcu.reg.tmp-XXXXXX".
AtomicFile::TemporaryName temporaryNameFor(const std::string& target) { return {FilePath::nameOf(target) + ".tmp-", ""}; }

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

FileRegistry::FileRegistry(std::string filePath) : path_(std::move(filePath)), folder_(FilePath::folderOf(path_)) {}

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

std::shared_ptr<const RegistryKey> FileRegistry::current()
{
    if (batch_ && batch_->usable)
        return std::shared_ptr<const RegistryKey>(batch_->root.get(), [](const RegistryKey*) {});
    // Only a regular file is opened: a device, FIFO or socket in its place is never read.
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || leadsOutside()) {
        cache_.reset();
        return std::make_shared<RegistryKey>();
    }
    // Non-blocking, in case the file is swapped for a FIFO after the look above.
    const FileHandle fd = FileHandle::openForReading(path_);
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
    // Private folders, as the configuration folder should be.
    return FilePath::makeFolders(folder_, 0700);
}

std::string FileRegistry::writeTarget() const { return FilePath::followLinks(path_).value_or(path_); }

bool FileRegistry::leadsOutside() const
{
    struct stat st {};
    if (::lstat(path_.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return false;
    const auto folder = FilePath::canonical(folder_);
    const auto targetFolder = FilePath::canonical(FilePath::folderOf(writeTarget()));
    return !folder || !targetFolder || !FilePath::isWithin(*targetFolder, *folder);
}

std::optional<std::string> FileRegistry::keepBrokenAside(const std::string& target)
{
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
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
        if (::rename(target.c_str(), aside.c_str()) != 0)
            return std::nullopt;
        return aside;
    }
    return std::nullopt;
}

std::vector<std::string> FileRegistry::takeKeptAside() { return std::exchange(keptAside_, {}); }

bool FileRegistry::writeFile(const std::string& target, const std::string& bytes)
{
    // A new hive is private; a rewritten one keeps its mode, and its owner when root writes it.
    return AtomicFile::replace(target, {bytes}, {temporaryNameFor(target), 0600, AtomicFile::Owner::KeepWhenRoot, {}})
               .result == AtomicFile::Result::Replaced;
}

bool FileRegistry::writeNull(const std::string& target, const std::string& bytes)
{
    const FileHandle fd = FileHandle::openForWriting(target);
    struct stat st {};
    return fd.isOpen() && ::fstat(fd.get(), &st) == 0 && isNullDevice(st) && fd.writeAll(bytes);
}

bool FileRegistry::start(Change& change)
{
    change.root = std::make_unique<RegistryKey>();
    if (!ensureFolder())
        return false;
    const std::string lockPath = path_ + ".lock";
    change.lock = FileHandle::openOrCreate(lockPath, 0600);
    if (!change.lock.isOpen() || !flockRetry(change.lock.get(), LOCK_EX))
        return false;

    // What the hive path names now, its links followed. Only a regular file is opened.
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        if (errno != ENOENT || leadsOutside())
            return false; // a link loop, a folder that may not be searched, a link to nothing elsewhere
    } else if (isNullDevice(st)) {
        change.kind = Target::Null;
    } else if (!S_ISREG(st.st_mode) || leadsOutside()) {
        // A device, FIFO, socket or folder, or a file of the user's elsewhere that the hive links
        // to, is left alone.
        return false;
    } else {
        const FileHandle file = FileHandle::openForReading(path_);
        struct stat opened {};
        if (!file.isOpen() || ::fstat(file.get(), &opened) != 0)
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
        if (::access(FilePath::folderOf(change.target).c_str(), W_OK) != 0)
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
    // Only the lock holder may remove them: no other writer is between its create and rename.
    AtomicFile::removeLeftovers(FilePath::folderOf(change.target), temporaryNameFor(change.target));
    if (change.broken) {
        const std::optional<std::string> aside = keepBrokenAside(change.target);
        if (!aside)
            return false;
        keptAside_.push_back(*aside);
    }
    return writeFile(change.target, bytes);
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
