// An open file of the system's, closed when the handle goes; never inherited by programs it starts.
#pragma once

#include "platform/files/WriteHooks.h"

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
    // Flushes the file's data and size to the disk.
    bool flush() const;

private:
    int fd_ = -1;
};

} // namespace pomira
