// Reading and writing a document file: line breaks become CR LF on load, and a save replaces the
// file only once the new one is whole on disk.
#pragma once

#include "editor/text/GapBuffer.h"
#include "editor/text/GapVector.h"

#include <sys/types.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace pomira {

class TextFile {
public:
    using Pos = std::int64_t;
    using WriteFunction = ssize_t (*)(int fd, const void* data, size_t size);

    // What a load or save found on disk, so that a change by another program can be told later.
    struct Stamp {
        bool known = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        std::int64_t mtimeSeconds = 0;
        std::int64_t mtimeNanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };

    struct Loaded {
        GapBuffer bytes;
        RawVector<std::uint32_t> lineStarts;
        Stamp stamp;
    };

    // The whole regular file at `path` with CR LF, LF and CR each made CR LF, and its line
    // starts. Raises "ﾌｧｲﾙ %s は開けません" for a missing, unreadable or non-regular file and
    // for one whose text would be longer than maxLength (found by counting the line breaks
    // before any memory is taken for the text). Temporaries that killed saves of the file left
    // beside it are removed.
    static Loaded load(const std::string& path, Pos maxLength);
    // Tests make a load read its file in pieces of `piece` bytes, each in reads of `read` bytes,
    // so that their ends fall everywhere; 0 puts the default back.
    static void setLoadPieces(Pos piece, Pos read);
    // How many loads found their file changed between counting and reading it, and read it again.
    static std::int64_t rereadCount();

    // Writes first + second to a new file beside `path`, flushes it and renames it over `path`
    // (through any symbolic links, which stay links), keeping the old file's permission bits.
    // Raises "ﾌｧｲﾙ %s を作成できません" or "ｽﾄﾘｰﾑへの書き込みに失敗しました"; after a failure the
    // old file is unchanged and no new file is left behind. A writable file in a folder that
    // takes no new files, and a file with more than one hard link (so that every name sees the
    // new text), are overwritten in place instead: the new length is reserved first, so a full
    // disk leaves the file unchanged; only a write error after that leaves it cut.
    // Temporaries that killed saves of the file left beside it are removed before the new one is
    // written. Returns the stamp of the saved file.
    static Stamp save(const std::string& path, std::string_view first, std::string_view second);

    // True when `stamp` is known and the file at `path` exists and differs from it. A missing
    // file has not changed: a save creates it again.
    static bool changedSince(const std::string& path, const Stamp& stamp);

    // Tests replace the system's write() to make a save fail midway; null puts it back.
    static void setWriteFunction(WriteFunction write);

    // Line starts of a text that already uses CR LF: 0, then the byte after each CR LF.
    static RawVector<std::uint32_t> lineStartsOf(std::string_view text);
    // Calls found(i) with the index i just after every CR LF of `text` whose LF is at `from` or later.
    template <typename Found>
    static void forEachLineStart(std::string_view text, size_t from, Found&& found)
    {
        const char* base = text.data();
        const char* p = base + from;
        const char* end = base + text.size();
        while (p < end) {
            const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
            if (!lf)
                break;
            const char* q = static_cast<const char*>(lf);
            if (q > base && q[-1] == '\r')
                found(static_cast<size_t>(q + 1 - base));
            p = q + 1;
        }
    }

    // The name pattern of the file a save writes before renaming it: "." + name + ".XXXXXX.tmp".
    static bool isSaveTemporary(std::string_view fileName, std::string_view targetName);

private:
    static Stamp saveInPlace(const std::string& path, const std::string& target, std::string_view first,
                            std::string_view second);
};

} // namespace pomira
