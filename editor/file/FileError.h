// A load or save that failed: what failed and the file it was about; the program words it for the user.
#pragma once

#include <stdexcept>
#include <string>

namespace pomira {

class FileError : public std::runtime_error {
public:
    enum class Kind {
        Open,   // the file cannot be read as a document
        Create, // the file, or what a save writes beside it, cannot be made
        Write,  // writing or flushing the text failed
    };

    FileError(Kind kind, const std::string& path);

    Kind kind() const { return kind_; }
    // The path as the caller gave it.
    const std::string& path() const { return path_; }

private:
    Kind kind_;
    std::string path_;
};

} // namespace pomira
