// Atomic replacement on Windows: exclusive temporaries with random names, _commit, ReplaceFileW.
#include "platform/files/AtomicFile.h"

#include "platform/files/FileHandle.h"
#include "platform/files/FilePath.h"
#include "platform/files/WideName.h"

#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace pomira {

namespace {

constexpr size_t RandomLength = 6;

std::string randomLetters()
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::uint64_t x = 0;
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    x ^= static_cast<std::uint64_t>(counter.QuadPart) ^ (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^
         (static_cast<std::uint64_t>(::GetCurrentThreadId()) << 16);
    std::string out;
    for (size_t i = 0; i < RandomLength; ++i) {
        x = x * 6364136223846793005u + 1442695040888963407u;
        out += letters[(x >> 33) % (sizeof letters - 1)];
    }
    return out;
}

// ReplaceFileW keeps the replaced file's attributes, security and creation time; a new file, or a
// file system that cannot replace (FAT), takes the plain move, written through.
bool putInPlace(const std::wstring& temporary, const std::wstring& target, bool replacing)
{
    const DWORD attributes = replacing ? ::GetFileAttributesW(target.c_str()) : INVALID_FILE_ATTRIBUTES;
    bool placed = replacing && ::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                              REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr);
    placed = placed || ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    // The old file's attributes (hidden, archive...) also where the move, or wine's ReplaceFileW,
    // did not keep them.
    if (placed && attributes != INVALID_FILE_ATTRIBUTES && ::GetFileAttributesW(target.c_str()) != attributes)
        ::SetFileAttributesW(target.c_str(), attributes);
    return placed;
}

bool isRegularFile(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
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
    const std::wstring wideTarget = WideName::of(target);
    const bool exists = ::GetFileAttributesW(wideTarget.c_str()) != INVALID_FILE_ATTRIBUTES;
    std::string temporary;
    // ReplaceFileW gives the new file the old one's attributes and security; the owner stays the
    // replacing user's on Windows either way.
    FileHandle file = createUnique(FilePath::folderOf(target), options.temporary, exists ? 0600 : options.newMode, temporary);
    if (!file.isOpen()) {
        outcome.result = Result::CannotCreate;
        outcome.error = errno;
        return outcome;
    }
    file.tryLock();
    bool written = true;
    for (const std::string_view piece : pieces)
        written = written && file.writeAll(piece, options.hooks);
    written = written && file.flush(options.hooks);
    written = file.close() && written;
    const std::wstring wideTemporary = WideName::of(temporary);
    const bool renamed = written && putInPlace(wideTemporary, wideTarget, exists);
    options.hooks.stepDone();
    if (!renamed) {
        outcome.result = written ? Result::CannotRename : Result::WriteFailed;
        ::DeleteFileW(wideTemporary.c_str());
        return outcome;
    }
    // The stamp of the file in place, as a later look at the target sees it.
    if (const FileHandle replaced = FileHandle::openForReading(target); replaced.isOpen())
        outcome.written = FileStamp::ofOpen(replaced.get());
    return outcome;
}

void AtomicFile::removeLeftovers(const std::string& folder, const TemporaryName& name)
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(WideName::of(folder + "/*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    std::vector<std::string> matching;
    do {
        std::string fileName = WideName::toUtf8(found.cFileName);
        if (name.matches(fileName))
            matching.push_back(std::move(fileName));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    for (const std::string& file : matching)
        removeLeftover(folder + "/" + file);
}

void AtomicFile::removeLeftover(const std::string& path)
{
    const std::wstring wide = WideName::of(path);
    if (!isRegularFile(::GetFileAttributesW(wide.c_str())))
        return;
    // One that a running writer holds is still being written; a file open here cannot be deleted.
    FileHandle file = FileHandle::openForReading(path);
    const bool abandoned = !file.isOpen() || file.tryLock();
    file.close();
    if (abandoned)
        ::DeleteFileW(wide.c_str());
}

} // namespace pomira
