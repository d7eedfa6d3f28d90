// The loader: a count of the line breaks in pieces on a few threads, then the pieces read to their
// places; files that tell no size, or change meanwhile, are read once to their end.
#include "editor/file/TextFileLoader.h"

#include "editor/file/FileError.h"
#include "editor/file/PieceLoader.h"
#include "editor/file/TextFileSaver.h"
#include "editor/text/LineBreakScan.h"
#include "platform/files/FileHandle.h"
#include "platform/files/FileStatus.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pomira {

namespace {

using Pos = TextFileLoader::Pos;

FileError openError(const std::string& path) { return FileError(FileError::Kind::Open, path); }

// Room left behind a loaded text for the first insertions.
Pos gapReserve(Pos length) { return std::clamp<Pos>(length / 64, 64 << 10, 16 << 20); }

// Finds the line breaks of the raw bytes d[0, n): records where each line will start once every
// break is CR LF, and returns how many bytes that adds.
Pos scanBreaks(const char* d, Pos n, RawVector<std::uint32_t>& starts)
{
    Pos added = 0;
    Pos skip = -1;
    auto handle = [&](Pos q) {
        if (q == skip)
            return;
        if (d[q] == '\r' && q + 1 < n && d[q + 1] == '\n') {
            skip = q + 1;
            starts.push_back(static_cast<std::uint32_t>(q + 2 + added));
        } else {
            ++added;
            starts.push_back(static_cast<std::uint32_t>(q + 1 + added));
        }
    };
    for (Pos i = 0; i < n; i += 64) {
        std::uint64_t cr, lf;
        LineBreakScan::masks(d + i, std::min<Pos>(64, n - i), cr, lf);
        for (std::uint64_t m = cr | lf; m; m &= m - 1)
            handle(i + __builtin_ctzll(m));
    }
    return added;
}

// Turns the raw bytes d[0, n) into the text that `starts` describes, in place from the end
// (the buffer has room for n + added bytes).
void expandBreaks(char* d, Pos n, Pos added, const RawVector<std::uint32_t>& starts)
{
    Pos rawEnd = n;
    for (size_t i = starts.size() - 1; i >= 1 && added > 0; --i) {
        const Pos f = starts[i];
        const Pos r = f - added;
        std::memmove(d + f, d + r, static_cast<size_t>(rawEnd - r));
        const bool crlf = r >= 2 && d[r - 1] == '\n' && d[r - 2] == '\r';
        d[f - 2] = '\r';
        d[f - 1] = '\n';
        rawEnd = r - (crlf ? 2 : 1);
        if (!crlf)
            --added;
    }
}

} // namespace

// The whole file read to its end, for files whose size the system does not tell (the kernel's own
// files) or that changed while they were read in pieces.
TextFileLoader::Loaded TextFileLoader::loadSequentially(const FileHandle& file, const std::string& path, Pos maxLength)
{
    const FileStatus st = FileStatus::of(file);
    if (!st.exists() || st.size > maxLength || !file.seek(0))
        throw openError(path);
    const Pos size = st.size;
    const Pos reserve = gapReserve(size);
    Loaded out;
    try {
        out.bytes.allocate(size + reserve);
        out.lineStarts.reserve(static_cast<size_t>(size / 128 + 16));
        out.lineStarts.push_back(0);
    } catch (const std::bad_alloc&) {
        throw openError(path);
    }
    char* d = out.bytes.data();
    Pos done = 0;
    // Read to the end, not just the size fstat told: a file may have grown since, and the kernel's
    // own files (/proc, /sys) tell a size of 0 whatever they hold.
    for (;;) {
        if (done == out.bytes.capacity()) {
            if (done > maxLength)
                throw openError(path);
            try {
                out.bytes.grow(std::min<Pos>(done * 2 + reserve, maxLength + 1));
            } catch (const std::bad_alloc&) {
                throw openError(path);
            }
            d = out.bytes.data();
        }
        const std::int64_t n = file.read(d + done, static_cast<size_t>(out.bytes.capacity() - done));
        if (n < 0)
            throw openError(path);
        if (n == 0)
            break;
        done += n;
    }
    out.stamp = FileStamp::ofOpen(file.get());
    const Pos added = scanBreaks(d, done, out.lineStarts);
    if (done + added > maxLength)
        throw openError(path);
    if (added > 0) {
        try {
            out.bytes.grow(done + added + reserve);
        } catch (const std::bad_alloc&) {
            throw openError(path);
        }
        expandBreaks(out.bytes.data(), done, added, out.lineStarts);
    }
    out.bytes.setLength(done + added);
    return out;
}

TextFileLoader::Loaded TextFileLoader::load(const std::string& path, Pos maxLength, const Options& options)
{
    // Opening a FIFO does not wait for a writer; it is refused below anyway.
    const FileHandle file = FileHandle::openForReading(path);
    if (!file.isOpen())
        throw openError(path);
    const FileStatus st = FileStatus::of(file);
    if (!st.isRegular() || st.size > maxLength)
        throw openError(path);
    Loaded out = [&] {
        const Pos size = st.size;
        if (size == 0)
            return loadSequentially(file, path, maxLength);
        Loaded loaded;
        bool whole;
        try {
            // The reads of the whole file are queued at once, so that from a cold page cache the
            // pieces' threads find their pages coming in at the disk's full rate (a 1 GiB open
            // 0.37 s → 0.22 s here); with the file cached this costs nothing that can be measured.
            file.willRead(size);
            PieceLoader pieces(file.get(), size, options.pieceLength > 0 ? options.pieceLength : Options().pieceLength,
                               options.readLength > 0 ? options.readLength : Options().readLength);
            if (!pieces.count())
                return loadSequentially(file, path, maxLength);
            const Pos length = size + pieces.added();
            if (length > maxLength)
                throw openError(path);
            loaded.bytes.allocate(length + gapReserve(length));
            loaded.lineStarts.resize(static_cast<size_t>(pieces.breaks() + 1));
            whole = pieces.read(loaded.bytes.data(), loaded.lineStarts.data()) && !pieces.grew();
            loaded.bytes.setLength(length);
        } catch (const std::bad_alloc&) {
            throw openError(path);
        }
        if (!whole) {
            loaded = {};
            Loaded again = loadSequentially(file, path, maxLength);
            again.reread = true;
            return again;
        }
        loaded.stamp = FileStamp::ofOpen(file.get());
        return loaded;
    }();
    TextFileSaver::removeLeftovers(path);
    return out;
}

} // namespace pomira
