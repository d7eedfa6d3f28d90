// The file behind a document: its text loaded from it and saved to it, and what the disk held then.
#pragma once

#include "platform/files/FileStamp.h"
#include "platform/files/WriteHooks.h"
#include "editor/file/TextFileLoader.h"
#include "editor/file/TextFileSaver.h"

#include <string>

namespace pomira {

class TextDocument;

class DocumentFile {
public:
    // Loads read as `loading` says; saves write through `writing`.
    explicit DocumentFile(TextDocument& document, const TextFileLoader::Options& loading = {}, WriteHooks writing = {});

    // Loads the whole file; CR LF, LF and CR each become CR LF; NUL bytes and a byte-order mark
    // are text. The flag is cleared and the undo history emptied. On failure (no such file, not a
    // regular file, unreadable, text longer than TextDocument::MaxLength) raises FileError
    // (Open) and leaves the text untouched.
    void load(const std::string& path);
    // Writes the whole text unchanged to a new file beside `path`, flushes it and renames it over
    // `path`, so that the old file stays whole until the new one is (see TextFileSaver::save).
    // Raises FileError (Create or Write).
    void save(const std::string& path);
    // True when the file at `path` exists and is no longer what the last load or save found or
    // left there (device, inode, size, modification time): another program has changed or
    // replaced it. False when nothing was loaded or saved since the last forget().
    bool changedOnDisk(const std::string& path) const;
    // The document no longer comes from a file (it was emptied).
    void forget() { stamp_ = {}; }

private:
    TextDocument& document_;
    TextFileLoader::Options loading_;
    TextFileSaver saver_;
    FileStamp stamp_;
};

} // namespace pomira
