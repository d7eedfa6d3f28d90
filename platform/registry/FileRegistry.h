// HKEY_CURRENT_USER kept in one text file, safe against other running copies and broken files.
#pragma once

#include "platform/files/FileHandle.h"
#include "platform/registry/RegistryService.h"
#include "platform/registry/RegistryKey.h"

#include <QString>

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/types.h>

namespace pomira {

// Every change takes an exclusive flock on "<file>.lock", re-reads the file, applies itself and
// replaces the file atomically (temporary file in the same folder, fsync, rename, the folder's
// fsync): copies of the program never lose each other's values and a reader never sees half a
// file. A regular file that does not parse reads as an empty hive and is renamed to
// "<file>.broken-<time>" before the next change writes a new one. The null device in the file's
// place (a link to /dev/null) reads as empty and takes the writes; anything else that is not a
// regular file (device, FIFO, socket, folder), a file the user may not write, and a file outside
// the hive's folder that the hive links to (one of the user's own: it is never renamed) is never
// touched: it reads as empty and refuses every change. A link within the folder stays a link.
class FileRegistry : public RegistryService {
public:
    explicit FileRegistry(std::string filePath);

    // $XDG_CONFIG_HOME/pomira/hkcu.reg, or ~/.config/pomira/hkcu.reg when that is unset or empty.
    static std::string defaultPath();
    // The hive at defaultPath(), made on first use.
    static FileRegistry& currentUser();

    const std::string& filePath() const { return path_; }

    bool keyExists(QStringView path) override;
    bool createKey(QStringView path) override;
    std::optional<RegValue> queryValue(QStringView path, QStringView name) override;
    bool setValue(QStringView path, QStringView name, const RegValue& value) override;
    // The batch holds the lock and the hive read once; its changes are written once by commit.
    void beginBatch() override;
    bool commitBatch() override;
    std::vector<std::string> takeKeptAside() override;

    // Files larger than this are not read; they count as broken.
    static constexpr off_t MaxFileSize = 16 * 1024 * 1024;

private:
    enum class Load { Missing, Parsed, Broken, Unreadable };
    // What a write replaces: a new or regular file, or the null device.
    enum class Target { File, Null };
    // One locked read-modify-write.
    struct Change {
        FileHandle lock; // held while the change lives
        std::unique_ptr<RegistryKey> root;
        bool broken = false;
        bool usable = false; // locked, read and writable
        bool dirty = false;
        std::string target;
        Target kind = Target::File;
        bool exists = false;
        struct stat st {};
        Change() = default;
        Change(const Change&) = delete;
        Change& operator=(const Change&) = delete;
    };
    struct Stamp {
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = -1;
        timespec mtime{};
        timespec ctime{};
        bool operator==(const Stamp& o) const;
    };

    // The hive as it is on disk now (empty when missing, broken or unreadable); cached by stamp.
    std::shared_ptr<const RegistryKey> current();
    Load load(int fd, std::unique_ptr<RegistryKey>& root, QString* error) const;
    // Runs `change` on a fresh copy under the lock and writes the result when it returns true
    // and `write` is set. False when the folder, the lock, the file or the write fails.
    bool modify(const std::function<bool(RegistryKey& root, bool& write)>& change);
    // Takes the lock and reads the hive; false (the change unusable) when it cannot be written.
    bool start(Change& change);
    bool finish(Change& change);
    bool ensureFolder() const;
    // The file that a write replaces: the hive path with its symbolic links followed (it need not
    // exist), so a linked hive stays linked.
    std::string writeTarget() const;
    // True when the hive path is a link to somewhere outside its folder.
    bool leadsOutside() const;
    // Renames a broken hive out of the way; its new name.
    static std::optional<std::string> keepBrokenAside(const std::string& target);
    static bool writeFile(const std::string& target, const std::string& bytes);
    static bool writeNull(const std::string& target, const std::string& bytes);
    static bool isNullDevice(const struct stat& st);

    std::string path_;
    std::string folder_;
    std::shared_ptr<const RegistryKey> cache_;
    Stamp cacheStamp_;
    bool cacheParsed_ = false; // false: the cache is the empty stand-in for a broken file
    std::unique_ptr<Change> batch_;
    int batchDepth_ = 0;
    std::vector<std::string> keptAside_;
};

} // namespace pomira
