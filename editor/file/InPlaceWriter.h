// Overwriting an open file with a new text, room for it reserved first.
#pragma once

#include "platform/files/FileStamp.h"
#include "platform/files/WriteHooks.h"

#include <string_view>

namespace pomira {

class FileHandle;

class InPlaceWriter {
public:
    enum class Result {
        Written,
        NoRoom, // the disk had no room for the text; the file is as it was
        Failed, // a write, the cut at the end or the flush failed: the file may be part old, part new
    };

    // Writes first + second over the file from its start, cuts it to that length and flushes it;
    // the stamp of the written file in `stamp`. No byte of the old text is overwritten until the
    // disk has room for the whole new one.
    static Result write(const FileHandle& file, std::string_view first, std::string_view second,
                        const WriteHooks& hooks, FileStamp& stamp);

private:
    static bool reserve(const FileHandle& file, std::string_view first, std::string_view second,
                        const WriteHooks& hooks, bool& touched);
};

} // namespace pomira
