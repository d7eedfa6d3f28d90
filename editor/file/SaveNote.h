// A note in the cache folder that a save of a file is under way, for the next start to look beside that file.
#pragma once

#include "platform/files/FileHandle.h"

#include <optional>
#include <string>
#include <utility>

namespace pomira {

// The next start finds what a save killed meanwhile left beside its file (a temporary, or a
// record of an in-place save) through the notes that no running save holds. A note is taken
// where the cache folder allows; a save goes on without one.
class SaveNote {
public:
    // A note that `target` (its links followed) is being saved, held while the object lives.
    static SaveNote take(const std::string& target, const std::string& cacheFolder);
    // Removes the note, unless keep() was called.
    ~SaveNote();
    SaveNote(SaveNote&& other) noexcept : file_(std::move(other.file_)), path_(std::exchange(other.path_, {})) {}
    SaveNote& operator=(SaveNote&&) = delete;
    SaveNote(const SaveNote&) = delete;
    SaveNote& operator=(const SaveNote&) = delete;

    // Leaves the note for the next start: what the save left beside the file stays there.
    void keep() { path_.clear(); }

    // The file that the note at `notePath` names, when no running save holds the note; the note
    // is then removed.
    static std::optional<std::string> takeOver(const std::string& notePath);
    static bool isNoteName(const std::string& fileName);

private:
    SaveNote(FileHandle file, std::string path) : file_(std::move(file)), path_(std::move(path)) {}

    FileHandle file_; // holds the lock
    std::string path_;
};

} // namespace pomira
