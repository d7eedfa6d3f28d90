// Document files: read in pieces on a few threads after a pass that counts line breaks; saves through a flushed temporary and a rename.
#include "editor/file/TextFile.h"

#include "platform/Exception.h"
#include "platform/desktop/FileSystemName.h"
#include "platform/text/Format.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace pomira {

namespace {

TextFile::WriteFunction writeFunction = &::write;

// A load reads a file in pieces of this many bytes, each in reads of at most readLength.
constexpr TextFile::Pos DefaultPieceLength = 8 << 20;
constexpr TextFile::Pos DefaultReadLength = 256 << 10;
TextFile::Pos pieceLength = DefaultPieceLength;
TextFile::Pos readLength = DefaultReadLength;
std::atomic<std::int64_t> rereads{0};

QString openError(const std::string& path) { return formatMessage(u"ﾌｧｲﾙ %s は開けません", {fileSystemDisplayName(path)}); }
QString createError(const std::string& path) { return formatMessage(u"ﾌｧｲﾙ %s を作成できません", {fileSystemDisplayName(path)}); }
QString writeError() { return QStringLiteral("ｽﾄﾘｰﾑへの書き込みに失敗しました"); }

class FileCloser {
public:
    explicit FileCloser(int fd) : fd_(fd) {}
    ~FileCloser()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    int fd_;
};

// Bit i of cr (lf) is set when p[i] is CR (LF), for the n <= 64 bytes at p.
inline void lineBreakMasks(const char* p, TextFile::Pos n, std::uint64_t& cr, std::uint64_t& lf)
{
    char padded[64];
    if (n < 64) {
        std::memset(padded, 0, sizeof padded);
        std::memcpy(padded, p, static_cast<size_t>(n));
        p = padded;
    }
#ifdef __SSE2__
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    cr = lf = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        cr |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, crs)))) << (16 * k);
        lf |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lfs)))) << (16 * k);
    }
#else
    cr = lf = 0;
    for (int i = 0; i < 64; ++i) {
        cr |= std::uint64_t(p[i] == '\r') << i;
        lf |= std::uint64_t(p[i] == '\n') << i;
    }
#endif
}

// The CRs, LFs and CR LF pairs among the n bytes at p; `before` is the byte before them.
struct BreakCounts {
    TextFile::Pos crs = 0;
    TextFile::Pos lfs = 0;
    TextFile::Pos pairs = 0;
};
#if defined(__x86_64__) && defined(__GNUC__)
#define POMIRA_COUNT_AVX2 1
// The sum of the 32 byte counters of v.
__attribute__((target("avx2"))) inline TextFile::Pos byteTotal(__m256i v)
{
    const __m256i s = _mm256_sad_epu8(v, _mm256_setzero_si256());
    return static_cast<TextFile::Pos>(_mm256_extract_epi64(s, 0) + _mm256_extract_epi64(s, 1) +
                                      _mm256_extract_epi64(s, 2) + _mm256_extract_epi64(s, 3));
}

// As countBreaks from p[i] on, 32 bytes at a time, for processors that have AVX2.
__attribute__((target("avx2"))) BreakCounts countBreaksAvx2(const char* p, TextFile::Pos n, TextFile::Pos& i)
{
    BreakCounts c;
    const __m256i crs = _mm256_set1_epi8('\r');
    const __m256i lfs = _mm256_set1_epi8('\n');
    const __m256i zero = _mm256_setzero_si256();
    while (i + 32 <= n) {
        __m256i cr = zero, lf = zero, pair = zero;
        for (int k = 0; k < 255 && i + 32 <= n; ++k, i += 32) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
            const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i - 1));
            const __m256i isLf = _mm256_cmpeq_epi8(v, lfs);
            cr = _mm256_sub_epi8(cr, _mm256_cmpeq_epi8(v, crs));
            lf = _mm256_sub_epi8(lf, isLf);
            pair = _mm256_sub_epi8(pair, _mm256_and_si256(isLf, _mm256_cmpeq_epi8(w, crs)));
        }
        c.crs += byteTotal(cr);
        c.lfs += byteTotal(lf);
        c.pairs += byteTotal(pair);
    }
    return c;
}
#endif

BreakCounts countBreaks(const char* p, TextFile::Pos n, char before)
{
    BreakCounts c;
    if (n <= 0)
        return c;
    c.crs += p[0] == '\r';
    c.lfs += p[0] == '\n';
    c.pairs += p[0] == '\n' && before == '\r';
    TextFile::Pos i = 1;
#ifdef POMIRA_COUNT_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        const BreakCounts v = countBreaksAvx2(p, n, i);
        c.crs += v.crs;
        c.lfs += v.lfs;
        c.pairs += v.pairs;
    }
#endif
#ifdef __SSE2__
    // Byte counters, summed up before any of them can pass 255.
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    auto total = [&](__m128i v) {
        const __m128i s = _mm_sad_epu8(v, zero);
        return static_cast<TextFile::Pos>(_mm_cvtsi128_si32(s) + _mm_cvtsi128_si32(_mm_srli_si128(s, 8)));
    };
    while (i + 16 <= n) {
        __m128i cr = zero, lf = zero, pair = zero;
        for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 1));
            const __m128i isLf = _mm_cmpeq_epi8(v, lfs);
            cr = _mm_sub_epi8(cr, _mm_cmpeq_epi8(v, crs));
            lf = _mm_sub_epi8(lf, isLf);
            pair = _mm_sub_epi8(pair, _mm_and_si128(isLf, _mm_cmpeq_epi8(w, crs)));
        }
        c.crs += total(cr);
        c.lfs += total(lf);
        c.pairs += total(pair);
    }
#endif
    for (; i < n; ++i) {
        c.crs += p[i] == '\r';
        c.lfs += p[i] == '\n';
        c.pairs += p[i] == '\n' && p[i - 1] == '\r';
    }
    return c;
}

// Room left behind a loaded text for the first insertions.
TextFile::Pos gapReserve(TextFile::Pos length) { return std::clamp<TextFile::Pos>(length / 64, 64 << 10, 16 << 20); }

// Finds the line breaks of the raw bytes d[0, n): records where each line will start once every
// break is CR LF, and returns how many bytes that adds.
TextFile::Pos scanBreaks(const char* d, TextFile::Pos n, RawVector<std::uint32_t>& starts)
{
    using Pos = TextFile::Pos;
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
        lineBreakMasks(d + i, std::min<Pos>(64, n - i), cr, lf);
        for (std::uint64_t m = cr | lf; m; m &= m - 1)
            handle(i + __builtin_ctzll(m));
    }
    return added;
}

// Turns the raw bytes d[0, n) into the text that `starts` describes, in place from the end
// (the buffer has room for n + added bytes).
void expandBreaks(char* d, TextFile::Pos n, TextFile::Pos added, const RawVector<std::uint32_t>& starts)
{
    using Pos = TextFile::Pos;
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

std::string directoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a save finally replaces: `path` with its symbolic links followed (it may not exist).
bool followLinks(std::string& path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st{};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<size_t>(n) >= link.size())
            return false;
        link.resize(static_cast<size_t>(n));
        path = link[0] == '/' ? link : directoryOf(path) + "/" + link;
    }
    return false; // a loop of links
}

// The part of the name that the temporary's name carries: short enough for any file system.
std::string temporaryStem(const std::string& name) { return name.substr(0, std::min<size_t>(name.size(), 200)); }

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const size_t chunk = std::min<size_t>(bytes.size(), size_t(1) << 30);
        const ssize_t n = writeFunction(fd, bytes.data(), chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Removes what killed saves of `name` left in `dir`: only regular files of the temporaries' name
// pattern that belong to the user.
void removeOldTemporaries(const std::string& dir, const std::string& name)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    const uid_t user = ::geteuid();
    while (const dirent* e = ::readdir(d)) {
        if (!TextFile::isSaveTemporary(e->d_name, name))
            continue;
        struct stat st{};
        if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_uid == user)
            ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

TextFile::Stamp stampOf(const struct stat& st)
{
    TextFile::Stamp stamp;
    stamp.known = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtimeSeconds = st.st_mtim.tv_sec;
    stamp.mtimeNanoseconds = st.st_mtim.tv_nsec;
    return stamp;
}

// Makes room on disk for the text first + second in the open file without touching what it holds
// (the fd's offset is left anywhere). Where the file system cannot reserve space, the part of the
// text past the file's old end is written first instead, which takes the same room.
bool reserve(int fd, std::string_view first, std::string_view second)
{
    const auto length = static_cast<off_t>(first.size() + second.size());
    struct stat before{};
    if (::fstat(fd, &before) != 0)
        return false;
    if (length <= before.st_size)
        return true;
    int result;
    do
        result = ::fallocate(fd, 0, 0, length);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return true;
    if (errno == EOPNOTSUPP || errno == ENOSYS) {
        const auto oldEnd = static_cast<size_t>(before.st_size);
        if (oldEnd >= first.size()) {
            second.remove_prefix(oldEnd - first.size());
            first = {};
        } else {
            first.remove_prefix(oldEnd);
        }
        if (::lseek(fd, before.st_size, SEEK_SET) == before.st_size && writeAll(fd, first) && writeAll(fd, second))
            return true;
    }
    // A failed reservation may have lengthened the file: give it back its own length.
    struct stat after{};
    if (::fstat(fd, &after) == 0 && after.st_size != before.st_size && ::ftruncate(fd, before.st_size) != 0) {
        // Nothing more can be done; the old text is still whole at the start of the file.
    }
    return false;
}

// The whole file read to its end, for files whose size fstat does not tell (the kernel's own
// files) or that changed while they were read in pieces.
TextFile::Loaded loadSequentially(int fd, const std::string& path, TextFile::Pos maxLength)
{
    using Pos = TextFile::Pos;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || st.st_size > maxLength || ::lseek(fd, 0, SEEK_SET) != 0)
        throw Exception(openError(path));
    const Pos size = st.st_size;
    const Pos reserve = gapReserve(size);
    TextFile::Loaded out;
    try {
        out.bytes.allocate(size + reserve);
        out.lineStarts.reserve(static_cast<size_t>(size / 128 + 16));
        out.lineStarts.push_back(0);
    } catch (const std::bad_alloc&) {
        throw Exception(openError(path));
    }
    char* d = out.bytes.data();
    Pos done = 0;
    // Read to the end, not just the size fstat told: a file may have grown since, and the kernel's
    // own files (/proc, /sys) tell a size of 0 whatever they hold.
    for (;;) {
        if (done == out.bytes.capacity()) {
            if (done > maxLength)
                throw Exception(openError(path));
            try {
                out.bytes.grow(std::min<Pos>(done * 2 + reserve, maxLength + 1));
            } catch (const std::bad_alloc&) {
                throw Exception(openError(path));
            }
            d = out.bytes.data();
        }
        const ssize_t n = ::read(fd, d + done, static_cast<size_t>(out.bytes.capacity() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Exception(openError(path));
        if (n == 0)
            break;
        done += n;
    }
    if (::fstat(fd, &st) == 0)
        out.stamp = stampOf(st);
    const Pos added = scanBreaks(d, done, out.lineStarts);
    if (done + added > maxLength)
        throw Exception(openError(path));
    if (added > 0) {
        try {
            out.bytes.grow(done + added + reserve);
        } catch (const std::bad_alloc&) {
            throw Exception(openError(path));
        }
        expandBreaks(out.bytes.data(), done, added, out.lineStarts);
    }
    out.bytes.setLength(done + added);
    return out;
}

// Reading a file in pieces on a few threads: a first pass counts each piece's line breaks (so
// that a text too long for the limit is refused before any memory is taken, and each piece knows
// where its text goes), a second reads each piece straight to its place, making its breaks CR LF
// on the way. Each thread touches only its own part of the new memory, so that the page faults
// of a large file are taken in parallel. A piece never ends between the CR and LF of a pair.
class PieceLoader {
public:
    using Pos = TextFile::Pos;

    PieceLoader(int fd, Pos size, Pos pieceLength, Pos readLength)
        : fd_(fd), size_(size), readLength_(std::max<Pos>(1, std::min({readLength, pieceLength, size})))
    {
        bounds_.push_back(0);
        for (Pos at = pieceLength; at < size; at += pieceLength) {
            char two[2];
            if (readAt(two, 2, at - 1) == 2 && two[0] == '\r' && two[1] == '\n')
                ++at;
            if (at < size)
                bounds_.push_back(at);
        }
        bounds_.push_back(size);
        pieces_.resize(bounds_.size() - 1);
    }

    // First pass. False when the file is shorter than its size or cannot be read.
    bool count()
    {
        if (!runPieces([this](size_t i, char* block) { return countPiece(i, block); }))
            return false;
        Pos line = 1;
        for (size_t k = 0; k < pieces_.size(); ++k) {
            pieces_[k].textStart = bounds_[k] + totalAdded_;
            pieces_[k].lineIndex = line;
            totalAdded_ += pieces_[k].added;
            line += pieces_[k].breaks;
        }
        totalBreaks_ = line - 1;
        return true;
    }
    Pos breaks() const { return totalBreaks_; }
    Pos added() const { return totalAdded_; }

    // Second pass into out (room for size + added bytes; starts has room for breaks + 1). False
    // when what it reads no longer agrees with the first pass: the file changed meanwhile.
    bool read(char* out, std::uint32_t* starts)
    {
        out_ = out;
        starts_ = starts;
        starts[0] = 0;
        return runPieces([this](size_t i, char* block) { return readPiece(i, block); });
    }

    // After both passes: true when the file has more bytes than its size told.
    bool grew() const
    {
        char c;
        return readAt(&c, 1, size_) != 0;
    }

private:
    struct Piece {
        Pos breaks = 0;
        Pos added = 0;
        Pos textStart = 0;  // where its text starts in the document
        Pos lineIndex = 0;  // the index of the line start its first break gives
    };

    // Reads up to n bytes at `at` (fewer only at the file's end); -1 on an error.
    Pos readAt(char* to, Pos n, Pos at) const
    {
        Pos done = 0;
        while (done < n) {
            const ssize_t r = ::pread(fd_, to + done, static_cast<size_t>(n - done), at + done);
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0)
                return -1;
            if (r == 0)
                break;
            done += r;
        }
        return done;
    }

    bool countPiece(size_t i, char* block)
    {
        BreakCounts total;
        char before = 0;
        for (Pos at = bounds_[i]; at < bounds_[i + 1];) {
            const Pos n = std::min(readLength_, bounds_[i + 1] - at);
            if (readAt(block, n, at) != n)
                return false;
            const BreakCounts c = countBreaks(block, n, before);
            total.crs += c.crs;
            total.lfs += c.lfs;
            total.pairs += c.pairs;
            before = block[n - 1];
            at += n;
        }
        pieces_[i].breaks = total.crs + total.lfs - total.pairs;
        pieces_[i].added = total.crs + total.lfs - 2 * total.pairs;
        return true;
    }

    // Each piece is read through `block` (a read straight into fresh memory takes its page faults
    // in the kernel's copy, which is slower): a piece without a lone CR or LF is copied whole and
    // only searched for its line starts, any other is copied with each break made CR LF.
    bool readPiece(size_t i, char* block)
    {
        const Piece& p = pieces_[i];
        char* const begin = out_ + p.textStart;
        char* const end = begin + (bounds_[i + 1] - bounds_[i]) + p.added;
        std::uint32_t* line = starts_ + p.lineIndex;
        std::uint32_t* const lineEnd = line + p.breaks;
        char* to = begin;
        bool prevCr = false;
        Pos crs = 0;
        for (Pos at = bounds_[i]; at < bounds_[i + 1];) {
            const Pos n = std::min(readLength_, bounds_[i + 1] - at);
            if (p.added == 0) {
                if (readAt(block, n, at) != n)
                    return false;
                std::memcpy(to, block, static_cast<size_t>(n));
                crs += countBreaks(block, n, 0).crs;
                for (Pos g = 0; g < n; g += 64) {
                    std::uint64_t cr, lf;
                    lineBreakMasks(block + g, std::min<Pos>(64, n - g), cr, lf);
                    for (; lf; lf &= lf - 1) {
                        char* const q = to + g + __builtin_ctzll(lf);
                        if (q == begin || q[-1] != '\r' || line == lineEnd)
                            return false;
                        *line++ = static_cast<std::uint32_t>(q + 1 - out_);
                    }
                }
                to += n;
            } else {
                if (readAt(block, n, at) != n)
                    return false;
                const char* s = block;
                const char* last = s; // the first byte not yet copied
                for (Pos g = 0; g < n; g += 64) {
                    std::uint64_t cr, lf;
                    lineBreakMasks(s + g, std::min<Pos>(64, n - g), cr, lf);
                    for (std::uint64_t m = cr | lf; m; m &= m - 1) {
                        const char* q = s + g + __builtin_ctzll(m);
                        const bool pairedLf = *q == '\n' && (q > s ? q[-1] == '\r' : prevCr);
                        const auto run = static_cast<size_t>(q - last);
                        if (end - to < static_cast<Pos>(run) + (pairedLf ? 0 : 2))
                            return false;
                        std::memcpy(to, last, run);
                        to += run;
                        last = q + 1;
                        if (pairedLf)
                            continue;
                        if (line == lineEnd)
                            return false;
                        to[0] = '\r';
                        to[1] = '\n';
                        to += 2;
                        *line++ = static_cast<std::uint32_t>(to - out_);
                    }
                }
                const auto run = static_cast<size_t>(s + n - last);
                if (end - to < static_cast<Pos>(run))
                    return false;
                std::memcpy(to, last, run);
                to += run;
                prevCr = s[n - 1] == '\r';
            }
            at += n;
        }
        if (p.added == 0 && crs != p.breaks)
            return false;
        return to == end && line == lineEnd;
    }

    // Runs work(piece, block) for every piece on up to MaxThreads threads; false when any failed.
    template <typename Work>
    bool runPieces(Work work)
    {
        constexpr size_t MaxThreads = 8;
        const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, std::min(MaxThreads, pieces_.size()));
        std::vector<std::unique_ptr<char[]>> blocks;
        for (size_t t = 0; t < threads; ++t)
            blocks.push_back(std::make_unique_for_overwrite<char[]>(static_cast<size_t>(readLength_)));
        std::atomic<size_t> next{0};
        std::atomic<bool> failed{false};
        auto run = [&](char* block) {
            for (size_t i; !failed.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < pieces_.size();)
                if (!work(i, block))
                    failed = true;
        };
        std::vector<std::thread> helpers;
        helpers.reserve(threads);
        for (size_t t = 1; t < threads; ++t) {
            try {
                helpers.emplace_back(run, blocks[t].get());
            } catch (const std::exception&) {
                break; // fewer threads: the pieces are shared out all the same
            }
        }
        run(blocks[0].get());
        for (std::thread& h : helpers)
            h.join();
        return !failed;
    }

    const int fd_;
    const Pos size_;
    const Pos readLength_;
    std::vector<Pos> bounds_;
    std::vector<Piece> pieces_;
    Pos totalBreaks_ = 0;
    Pos totalAdded_ = 0;
    char* out_ = nullptr;
    std::uint32_t* starts_ = nullptr;
};

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

bool TextFile::changedSince(const std::string& path, const Stamp& stamp)
{
    struct stat st{};
    if (!stamp.known || ::stat(path.c_str(), &st) != 0)
        return false;
    return stampOf(st) != stamp;
}

void TextFile::setWriteFunction(WriteFunction write) { writeFunction = write ? write : &::write; }

bool TextFile::isSaveTemporary(std::string_view fileName, std::string_view targetName)
{
#if !defined(__clang__) // GCC 12 at -O3 sees an overlap in "." + string that cannot happen
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
    const std::string prefix = "." + temporaryStem(std::string(targetName)) + ".";
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    constexpr std::string_view suffix = ".tmp";
    return fileName.size() == prefix.size() + 6 + suffix.size() && fileName.substr(0, prefix.size()) == prefix &&
           fileName.substr(fileName.size() - suffix.size()) == suffix;
}

RawVector<std::uint32_t> TextFile::lineStartsOf(std::string_view text)
{
    RawVector<std::uint32_t> starts{0};
    forEachLineStart(text, 0, [&starts](size_t at) { starts.push_back(static_cast<std::uint32_t>(at)); });
    return starts;
}

void TextFile::setLoadPieces(Pos piece, Pos read)
{
    pieceLength = piece > 0 ? piece : DefaultPieceLength;
    readLength = read > 0 ? read : DefaultReadLength;
}

std::int64_t TextFile::rereadCount() { return rereads; }

TextFile::Loaded TextFile::load(const std::string& path, Pos maxLength)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw Exception(openError(path));
    FileCloser closer(fd);
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxLength)
        throw Exception(openError(path));
    Loaded out = [&] {
        const Pos size = st.st_size;
        if (size == 0)
            return loadSequentially(fd, path, maxLength);
        Loaded loaded;
        bool whole;
        try {
            PieceLoader pieces(fd, size, pieceLength, readLength);
            if (!pieces.count())
                return loadSequentially(fd, path, maxLength);
            const Pos length = size + pieces.added();
            if (length > maxLength)
                throw Exception(openError(path));
            loaded.bytes.allocate(length + gapReserve(length));
            loaded.lineStarts.resize(static_cast<size_t>(pieces.breaks() + 1));
            whole = pieces.read(loaded.bytes.data(), loaded.lineStarts.data()) && !pieces.grew();
            loaded.bytes.setLength(length);
        } catch (const std::bad_alloc&) {
            throw Exception(openError(path));
        }
        if (!whole) {
            loaded = {};
            ++rereads;
            return loadSequentially(fd, path, maxLength);
        }
        if (::fstat(fd, &st) == 0)
            loaded.stamp = stampOf(st);
        return loaded;
    }();
    std::string target = path;
    if (followLinks(target))
        removeOldTemporaries(directoryOf(target), nameOf(target));
    return out;
}

TextFile::Stamp TextFile::saveInPlace(const std::string& path, const std::string& target, std::string_view first,
                                      std::string_view second)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw Exception(createError(path));
    const auto total = static_cast<off_t>(first.size() + second.size());
    // No byte of the old text is overwritten until the disk has room for the whole new one.
    if (!reserve(fd, first, second)) {
        ::close(fd);
        throw Exception(writeError());
    }
    struct stat st{};
    const bool written = ::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, first) && writeAll(fd, second) &&
                         ::ftruncate(fd, total) == 0 && ::fsync(fd) == 0 && ::fstat(fd, &st) == 0;
    if (::close(fd) != 0 || !written)
        throw Exception(writeError());
    return stampOf(st);
}

TextFile::Stamp TextFile::save(const std::string& path, std::string_view first, std::string_view second)
{
    std::string target = path;
    if (path.empty() || !followLinks(target))
        throw Exception(createError(path));
    struct stat st{};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0))
        throw Exception(createError(path));
    // A save through a temporary would part the file from its other names.
    if (exists && st.st_nlink > 1)
        return saveInPlace(path, target, first, second);

    const std::string dir = directoryOf(target);
    const std::string name = nameOf(target);
    // What killed saves left takes room the new temporary may need.
    removeOldTemporaries(dir, name);
    std::string temporary = dir + "/." + temporaryStem(name) + ".XXXXXX.tmp";
    const int fd = ::mkostemps(temporary.data(), 4, O_CLOEXEC);
    if (fd < 0) {
        // A writable file in a folder that takes no new files can still be saved, only not
        // through a temporary: overwrite it in place.
        if (exists && (errno == EACCES || errno == EPERM))
            return saveInPlace(path, target, first, second);
        throw Exception(createError(path));
    }
    auto fail = [&](const QString& message) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw Exception(message);
    };
    if (exists) {
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Only the owner's group may be kept by someone else; the bits below still are.
        }
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        ::fchmod(fd, 0666 & ~currentUmask());
    }
    struct stat written{};
    if (!writeAll(fd, first) || !writeAll(fd, second) || ::fsync(fd) != 0 || ::fstat(fd, &written) != 0)
        fail(writeError());
    if (::close(fd) != 0) {
        ::unlink(temporary.c_str());
        throw Exception(writeError());
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        throw Exception(createError(path));
    }
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return stampOf(written);
}

} // namespace pomira
