// Reading a document file whole: its line breaks become CR LF, and its line starts are found on the way.
#pragma once

#include "platform/files/FileStamp.h"
#include "editor/text/GapBuffer.h"
#include "editor/text/GapVector.h"

#include <cstdint>
#include <string>

namespace pomira {

class FileHandle;

class TextFileLoader {
public:
    using Pos = std::int64_t;

    // How a load reads its file: in pieces of pieceLength bytes, each in reads of readLength bytes.
    // Tests make them short so that their ends fall everywhere.
    struct Options {
        Pos pieceLength = 8 << 20;
        Pos readLength = 256 << 10;
    };

    struct Loaded {
        GapBuffer bytes;
        RawVector<std::uint32_t> lineStarts;
        FileStamp stamp;
        // The file changed between counting and reading it, and was read again to its end.
        bool reread = false;
    };

    // The whole regular file at `path` with CR LF, LF and CR each made CR LF, and its line
    // starts. Raises FileError (Open) for a missing, unreadable or non-regular file and
    // for one whose text would be longer than maxLength (found by counting the line breaks
    // before any memory is taken for the text). Temporaries that killed saves of the file left
    // beside it are removed.
    static Loaded load(const std::string& path, Pos maxLength, const Options& options);
    static Loaded load(const std::string& path, Pos maxLength) { return load(path, maxLength, Options()); }

private:
    static Loaded loadSequentially(const FileHandle& file, const std::string& path, Pos maxLength);
};

} // namespace pomira
