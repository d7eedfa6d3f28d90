// Document files: a single read with one pass for line breaks; saves through a flushed temporary and a rename.
#include "editor/TextFile.h"

#include "platform/Exception.h"
#include "platform/FileSystemName.h"
#include "platform/Format.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace pomira {

namespace {

TextFile::WriteFunction writeFunction = &::write;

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

// Bit i is set when p[i] is CR or LF.
inline std::uint64_t breakMask(const char* p)
{
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    std::uint64_t m = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const int bits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        m |= static_cast<std::uint64_t>(static_cast<unsigned>(bits)) << (16 * k);
    }
    return m;
#else
    std::uint64_t m = 0;
    for (int i = 0; i < 64; ++i)
        if (p[i] == '\r' || p[i] == '\n')
            m |= std::uint64_t(1) << i;
    return m;
#endif
}

// Finds the line breaks of the raw bytes d[0, n): records where each line will start once every
// break is CR LF, and returns how many bytes that adds.
TextFile::Pos scanBreaks(const char* d, TextFile::Pos n, std::vector<std::uint32_t>& starts)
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
    Pos i = 0;
    for (; i + 64 <= n; i += 64) {
        std::uint64_t m = breakMask(d + i);
        while (m) {
            handle(i + __builtin_ctzll(m));
            m &= m - 1;
        }
    }
    for (; i < n; ++i)
        if (d[i] == '\r' || d[i] == '\n')
            handle(i);
    return added;
}

// Turns the raw bytes d[0, n) into the text that `starts` describes, in place from the end
// (the buffer has room for n + added bytes).
void expandBreaks(char* d, TextFile::Pos n, TextFile::Pos added, const std::vector<std::uint32_t>& starts)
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

std::vector<std::uint32_t> TextFile::lineStartsOf(std::string_view text)
{
    std::vector<std::uint32_t> starts{0};
    forEachLineStart(text, 0, [&starts](size_t at) { starts.push_back(static_cast<std::uint32_t>(at)); });
    return starts;
}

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
    const Pos size = st.st_size;
    const Pos reserve = std::clamp<Pos>(size / 64, 64 << 10, 16 << 20);
    Loaded out;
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
