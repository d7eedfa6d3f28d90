// An open file of the system's, closed when the handle goes; never inherited by programs it starts.
#pragma once

#include "platform/files/WriteHooks.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pomira {

class FileHandle {
public:
    FileHandle() = default;
    // Takes an open descriptor.
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() { close(); }
    FileHandle(FileHandle&& other) noexcept : fd_(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // An existing file for reading; a FIFO or device does not wait for the other end.
    static FileHandle openForReading(const std::string& path);
    // An existing file for writing in place.
    static FileHandle openForWriting(const std::string& path);
    // An existing file for reading and writing in place.
    static FileHandle openForUpdate(const std::string& path);
    // A file for reading and writing, made with `mode` less the process's umask when missing.
    static FileHandle openOrCreate(const std::string& path, unsigned mode);
    // A file that must not exist yet, made with `mode` less the process's umask.
    static FileHandle createNew(const std::string& path, unsigned mode);
    // A folder, to flush its entries.
    static FileHandle openFolder(const std::string& path);

    bool isOpen() const { return fd_ >= 0; }
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // False when the system reports an error on closing (the last writes may be lost).
    bool close();

    // Writes all of `bytes` at the current offset, through hooks.write when it is set.
    bool writeAll(std::string_view bytes, const WriteHooks& hooks = {}) const;
    // Reads at most n bytes at the current offset: how many it read, 0 at the end, -1 on an error.
    std::int64_t read(char* to, std::size_t n) const;
    // Reads n bytes at `offset`; false on an error or when the file ends before them.
    bool readAt(char* to, std::size_t n, std::int64_t offset) const;
    // One read of at most n bytes of `fd` at `offset`, leaving the file's offset as it was: the
    // count read, 0 at the end, -1 on an error (errno tells which).
    static std::int64_t readSomeAt(int fd, char* to, std::size_t n, std::int64_t offset);
    // Makes the file at least `size` bytes long with its space taken on disk: 0, or the errno
    // (EOPNOTSUPP where the file system cannot reserve space).
    int reserve(std::int64_t size) const;
    // The whole file from its start, at most `limit` bytes; nothing on an error or a longer file.
    std::optional<std::string> readAll(std::size_t limit) const;
    // Takes the file's exclusive advisory lock if nobody holds it; it goes with the handle.
    bool tryLock() const;
    // True when the file is this user's own (on Windows: owned by the user, or by the owner the
    // process gives its new files; always on a volume that records no owners).
    bool isOwnedByUser() const;
    // Flushes the file's data and size to the disk.
    bool flush(const WriteHooks& hooks = {}) const;
    // Tells the system that the first `length` bytes are about to be read (POSIX_FADV_WILLNEED).
    void willRead(std::int64_t length) const;
    // Moves the offset to `offset` from the start.
    bool seek(std::int64_t offset) const;
    // Cuts or lengthens (with zeros) the file to `length` bytes.
    bool resize(std::int64_t length) const;

private:
    int fd_ = -1;
};

} // namespace pomira
