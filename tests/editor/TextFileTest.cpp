// Loading and saving document files: line-break rules, refused files, saves that never lose the old file.
#include "editor/text/TextDocument.h"
#include "editor/file/TextFile.h"
#include "platform/Exception.h"
#include "tests/support/CrlfText.h"
#include "tests/support/TempDir.h"
#include "tests/support/WithoutRootRights.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <thread>

namespace pomira {
namespace {

// Loads and saves document files through TextDocument and TextFile and compares the resulting
// bytes, line starts, messages and folder contents with expected ones. Load cases derive their
// expectation from the raw bytes with crlfText and crlfLineStarts; save cases look at the folder
// before and after. Cases about permissions run a helper program without root rights, while full
// disks are imitated by a replaced write function or by a small mounted tmpfs. Piece lengths and
// the write function are static settings of TextFile, so a case that changes them must put them
// back before the next one runs.
const CodePage& utf8()
{
    static const CodePage codePage(CodePage::Kind::Utf8);
    return codePage;
}

// The expected messages are compared with text normalized to form KC, so they must be written in
// that form themselves, with full-width katakana.
std::string openMessage(const std::string& path) { return "ファイル " + path + " は開けません"; }
std::string createMessage(const std::string& path) { return "ファイル " + path + " を作成できません"; }
const std::string writeMessage = "ストリームへの書き込みに失敗しました";

// The message of the Exception that f raises, or "" when it raises none.
template <typename F>
std::string messageOf(F f)
{
    // Only Exception is caught; another type passes through and fails the test. An empty result
    // stands for success, so callers compare with "" when a save should go through.
    try {
        f();
    } catch (const Exception& e) {
        // Form KC turns half-width katakana into the full-width letters used in the expected
        // messages, so both spellings compare equal.
        return QString(e.message()).normalized(QString::NormalizationForm_KC).toStdString();
    }
    return "";
}

// Names starting with a dot are included, which is what makes leftover temporaries visible.
// readdir promises no order, hence the sort. A folder that cannot be opened gives the same empty
// list as an empty one.
std::vector<std::string> filesIn(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Loads read their files in pieces of the given lengths while it lives.
class LoadPieces {
public:
    // The lengths are static in TextFile and so apply to loads everywhere, not just to one
    // document. The destructor sets zeros instead of the former values, so an inner object would
    // end the setting of an outer one; copies are deleted because their destructors would do the
    // same.
    LoadPieces(TextPos piece, TextPos read) { TextFile::setLoadPieces(piece, read); }
    ~LoadPieces() { TextFile::setLoadPieces(0, 0); }
    LoadPieces(const LoadPieces&) = delete;
    LoadPieces& operator=(const LoadPieces&) = delete;
};

using test::crlfText;

// Gives the offset at which each line begins, counting CR LF pairs only. For "a\r\nb" the result
// is 0 and 3; "a\r\n" gives 0 and 3 as well, because a break at the end opens an empty last line.
// An empty text has the single start 0.
std::vector<std::uint32_t> crlfLineStarts(std::string_view text)
{
    std::vector<std::uint32_t> starts{0};
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\r' && text[i + 1] == '\n')
            starts.push_back(static_cast<std::uint32_t>(i + 2));
    return starts;
}

TEST(TextFile, LoadMakesEveryLineBreakCrLfAndKeepsAllOtherBytes)
{
    struct Case {
        std::string file;
        std::string text;
        TextPos lines;
    };
    // The entries with a NUL byte pass their length, since a string built from the bare literal
    // would end at the NUL.
    const std::vector<Case> cases = {
        {"", "", 1},
        {"a\r\nb", "a\r\nb", 2},
        {"a\nb\n", "a\r\nb\r\n", 3},
        {"a\rb", "a\r\nb", 2},
        {"a\r", "a\r\n", 2},                            // CR as the last byte
        {"\n\r\r\n\r", "\r\n\r\n\r\n\r\n", 5},          // LF CR, CR LF, CR
        {"a\r\r\nb\n\nc", "a\r\n\r\nb\r\n\r\nc", 5},    // mixed
        {std::string("a\0b\n", 4), std::string("a\0b\r\n", 5), 2}, // NUL is text
        {"\xEF\xBB\xBFx\n", "\xEF\xBB\xBFx\r\n", 2},    // a byte-order mark is text
        {"\x95\x5c\n\x83\r", "\x95\x5c\r\n\x83\r\n", 3},
    };
    test::TempDir dir;
    TextDocument doc(utf8());
    for (const Case& c : cases) {
        const std::string path = dir.write("f.txt", c.file);
        // Leaves the document modified and with something to undo, so the two checks after the
        // load show that loading resets both.
        doc.setText("old");
        doc.setSelText("x");
        doc.loadFromFile(path);
        EXPECT_EQ(doc.text(), c.text) << testing::PrintToString(c.file);
        EXPECT_EQ(doc.lineCount(), c.lines) << testing::PrintToString(c.file);
        EXPECT_FALSE(doc.modified());
        EXPECT_FALSE(doc.canUndo());
    }
}

TEST(TextFile, LoadFindsLineBreaksAcrossItsScanBlocks)
{
    // Breaks at every offset around the 64-byte blocks of the scan, CR LF split between blocks.
    std::string raw;
    std::mt19937 rng(7);
    for (int i = 0; i < 5000; ++i) {
        // Pieces of one to three bytes make the offsets drift, so breaks come to lie at varying
        // places in the blocks. The fixed seed gives the same bytes on each run.
        const char* piece[] = {"a", "\r\n", "\n", "\r", "bb", "\xE3\x81\x82"};
        raw += piece[rng() % 6];
    }
    // A lone CR followed by a lone LF makes a CR LF in `raw`: the expectation goes by the rule.
    const std::string expected = crlfText(raw);
    test::TempDir dir;
    TextDocument doc(utf8());
    doc.loadFromFile(dir.write("f.txt", raw));
    ASSERT_EQ(doc.text(), expected);
    TextPos lines = 1;
    for (size_t i = 0; i + 1 < expected.size(); ++i)
        if (expected[i] == '\r' && expected[i + 1] == '\n') {
            ASSERT_EQ(doc.lineStart(lines), static_cast<TextPos>(i + 2));
            ++lines;
        }
    EXPECT_EQ(doc.lineCount(), lines);
}

TEST(TextFile, RefusedFilesLeaveTheTextAlone)
{
    test::TempDir dir;
    const std::string missing = dir.file("missing.txt");
    const std::string fifo = dir.file("fifo");
    // A plain open of a FIFO for reading waits for a writer, and there is none here, so the load
    // has to refuse it without hanging.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string sparse = dir.file("sparse.txt");
    {
        const int fd = ::open(sparse.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // Extending the file this way sets a size one byte over the limit without writing that
        // much data.
        ASSERT_EQ(::ftruncate(fd, TextDocument::MaxLength + 1), 0);
        ::close(fd);
    }
    TextDocument doc(utf8());
    doc.setText("keep\r\nme");
    // The insertion goes in front of the text and makes the document modified and undoable. A
    // refused load must leave all of this as it was, including the undo step.
    doc.setSelText("!");
    for (const std::string& path : {missing, dir.path(), fifo, std::string("/dev/null"), std::string("/dev/zero"), sparse}) {
        EXPECT_EQ(messageOf([&] { doc.loadFromFile(path); }), openMessage(path)) << path;
        EXPECT_EQ(doc.text(), "!keep\r\nme");
        EXPECT_EQ(doc.lineCount(), 2);
        EXPECT_TRUE(doc.modified());
        EXPECT_TRUE(doc.canUndo());
    }
}

TEST(TextFile, LoadRefusesATextThatItsLineBreaksWouldMakeTooLong)
{
    // Within the limit as a file, beyond it once every LF is CR LF (here with a limit of 100
    // bytes; documents use 2^30).
    test::TempDir dir;
    // The file has 80 + 20 = 100 bytes and becomes 120 once its 20 LFs are pairs. A limit of 120
    // is just enough, 119 fails only because of the added CRs, and 99 is already below the size of
    // the file.
    const std::string path = dir.write("lf.txt", std::string(80, 'x') + std::string(20, '\n'));
    for (const TextPos piece : {0, 1, 7, 64}) {
        const LoadPieces loadPieces(piece, piece);
        EXPECT_EQ(TextFile::load(path, 120).bytes.length(), 120) << piece;
        EXPECT_EQ(messageOf([&] { TextFile::load(path, 119); }), openMessage(path)) << piece;
        EXPECT_EQ(messageOf([&] { TextFile::load(path, 99); }), openMessage(path)) << piece;
    }
}

TEST(TextFile, LoadInPiecesKeepsEveryByteWhereverThePiecesEnd)
{
    // Random files of line breaks of every kind, UTF-8 and CP932 characters and invalid bytes,
    // read in pieces and reads so short that their ends fall inside CR LF pairs and characters.
    const char* parts[] = {"a", "\r\n", "\n", "\r", "\xE3\x81\x82", "\x82\xA0", "\x95\x5c", "\xFF", "\x80",
                           "\0", "\xE3\x81", "bb"};
    // The lengths are listed separately because one part is a NUL byte, which strlen would count
    // as empty. They must stay in step with `parts`.
    const size_t partLengths[] = {1, 2, 1, 1, 3, 2, 2, 1, 1, 1, 2, 2};
    std::mt19937 rng(18);
    std::vector<std::string> files = {"", "\n", "\r", "\r\n", "x", std::string(300, '\n'), std::string(300, '\r')};
    for (int f = 0; f < 30; ++f) {
        // Half the files use CR LF only, so that whole pieces go without a lone break.
        const bool crlfOnly = f % 2 == 0;
        std::string raw;
        const int count = static_cast<int>(rng() % 400);
        for (int i = 0; i < count; ++i) {
            size_t k = rng() % std::size(parts);
            // Indexes 2 and 3 are the lone LF and the lone CR; both are swapped for the pair at
            // index 1.
            if (crlfOnly && (k == 2 || k == 3))
                k = 1;
            raw.append(parts[k], partLengths[k]);
        }
        files.push_back(raw);
    }
    // Each pair is a piece length and a read length. With 2 and 1 a piece is filled by two reads,
    // so a CR LF can be split between reads as well as between pieces.
    const std::pair<TextPos, TextPos> pieces[] = {{1, 1}, {2, 1}, {3, 2}, {5, 5}, {7, 3}, {64, 16}, {100, 64}, {0, 0}};
    test::TempDir dir;
    TextDocument doc(utf8());
    // The counter runs on through the whole process, so only its difference over this test says
    // something.
    const std::int64_t rereads = TextFile::rereadCount();
    for (const auto& [piece, read] : pieces) {
        const LoadPieces loadPieces(piece, read);
        for (const std::string& raw : files) {
            const std::string path = dir.write("f.txt", raw);
            const std::string expected = crlfText(raw);
            TextFile::Loaded loaded = TextFile::load(path, 1 << 20);
            // The buffer hands out its content as two parts, which have to be joined before they
            // can be compared.
            const auto [a, b] = loaded.bytes.pieces(0, loaded.bytes.length());
            ASSERT_EQ(std::string(a) + std::string(b), expected)
                << "pieces " << piece << "/" << read << " of " << testing::PrintToString(raw);
            ASSERT_EQ(std::vector<std::uint32_t>(loaded.lineStarts.begin(), loaded.lineStarts.end()), crlfLineStarts(expected))
                << "pieces " << piece << "/" << read << " of " << testing::PrintToString(raw);
            EXPECT_TRUE(loaded.stamp.known);
            // The text takes edits like any other: the gap reserved behind it.
            doc.loadFromFile(path);
            // Appending a break and a letter at the very end adds exactly one line, which the line
            // count below checks.
            doc.replace(doc.length(), 0, "\r\nz");
            ASSERT_EQ(doc.text(), expected + "\r\nz");
            ASSERT_EQ(doc.lineCount(), static_cast<TextPos>(crlfLineStarts(expected).size()) + 1);
        }
    }
    // Nothing was read again whole: the pieces agreed with their counts.
    EXPECT_EQ(TextFile::rereadCount(), rereads);
}

TEST(TextFile, FilesThatTellNoSizeAreReadToTheirEnd)
{
    // The kernel's own files give a size of 0 whatever they hold.
    const std::string path = "/proc/self/limits";
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The case depends on this: if the size were known, the load would not have to read on until
    // the end of the file.
    ASSERT_EQ(st.st_size, 0);
    const std::string expected = crlfText(test::TempDir::read(path));
    ASSERT_FALSE(expected.empty());
    const TextFile::Loaded loaded = TextFile::load(path, 1 << 24);
    const auto [a, b] = loaded.bytes.pieces(0, loaded.bytes.length());
    EXPECT_EQ(std::string(a) + std::string(b), expected);
    EXPECT_EQ(std::vector<std::uint32_t>(loaded.lineStarts.begin(), loaded.lineStarts.end()), crlfLineStarts(expected));
}

TEST(TextFile, LoadRefusesATooLongTextBeforeTakingMemoryForIt)
{
    // A sparse file of NUL bytes just within the limit whose eleven LFs would take the text
    // one byte past it once they are CR LF: refused after counting, the document kept, and
    // the gigabyte never taken.
    test::TempDir dir;
    const std::string path = dir.file("sparse-lf.txt");
    {
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // The limit less 10 bytes, plus 11 added CRs, comes to one byte over the limit. The size
        // of the file alone would not justify the refusal.
        const off_t size = TextDocument::MaxLength - 10;
        ASSERT_EQ(::ftruncate(fd, size), 0);
        // The LFs are spread over the file, the last one at size / 11 * 10 + 7, so the count must
        // go through nearly all of it. The offsets stay below the size, so the writes do not make
        // the file grow.
        for (int i = 0; i < 11; ++i)
            ASSERT_EQ(::pwrite(fd, "\n", 1, size / 11 * i + 7), 1);
        ::close(fd);
    }
    TextDocument doc(utf8());
    doc.setText("keep\r\nme");
    doc.setSelText("!");
    // Linux gives ru_maxrss in KiB, as a peak that never falls, so the difference is what the load
    // added to it. The bound 64 << 10 is 64 MiB, far below the gigabyte that the text would need.
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    EXPECT_EQ(messageOf([&] { doc.loadFromFile(path); }), openMessage(path));
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 << 10) << "KiB of peak memory taken by a refused load";
    EXPECT_EQ(doc.text(), "!keep\r\nme");
    EXPECT_EQ(doc.lineCount(), 2);
    EXPECT_TRUE(doc.modified());
    EXPECT_TRUE(doc.canUndo());
}

// Runs the file helper, as the unprivileged user "nobody" when the tests run as root (root
// ignores permission bits); returns what it printed.
std::string runHelper(const std::vector<std::string>& args, int* status = nullptr)
{
    // The first element is the program and the caller's arguments follow it.
    std::vector<std::string> argv{POMIRA_FILE_HELPER};
    argv.insert(argv.end(), args.begin(), args.end());
    const test::ProgramRun run = test::runWithoutRootRights(argv, false);
    if (status)
        *status = run.status;
    // Normalized just as in messageOf, so the same expected messages serve for the helper's output
    // and for exceptions.
    return QString::fromUtf8(run.printed).normalized(QString::NormalizationForm_KC).toStdString();
}

// A folder that the helper's user may use.
struct SharedDir {
    test::TempDir dir;
    // The helper may run as a user who does not own the folder, and a save needs write permission
    // there to make its temporary.
    SharedDir() { ::chmod(dir.path().c_str(), 0777); }
    std::string write(const std::string& name, std::string_view bytes, mode_t mode = 0666) const
    {
        // The mode is set after writing, since the umask would cut bits from a mode given at
        // creation, and a mode such as 0444 should not stand in the way of the content.
        const std::string p = dir.write(name, bytes);
        ::chmod(p.c_str(), mode);
        return p;
    }
};

// Mode 0000 denies reading to the owner as well, so the refusal comes whether the helper runs as
// the owner or as another user.
TEST(TextFile, UnreadableFileIsRefused)
{
    SharedDir shared;
    const std::string path = shared.write("secret.txt", "x", 0000);
    EXPECT_EQ(runHelper({"load", path}), openMessage(path));
}

TEST(TextFile, FailedSavesKeepTheOldFileAndLeaveNothingBehind)
{
    SharedDir shared;
    const std::string source = shared.write("source.txt", "new text\r\n");
    // A read-only file in a writable folder.
    const std::string readOnly = shared.write("readonly.txt", "old", 0444);
    // The folder is writable, so a rename could replace the file without regard to its mode. The
    // save must refuse because of the file's own permission bits.
    EXPECT_EQ(runHelper({"save", readOnly, source}), createMessage(readOnly));
    EXPECT_EQ(test::TempDir::read(readOnly), "old");
    // A read-only file in a read-only folder, and a new file there.
    const std::string lockedDir = shared.dir.file("locked");
    ASSERT_EQ(::mkdir(lockedDir.c_str(), 0777), 0);
    const std::string inLocked = lockedDir + "/file.txt";
    shared.write("locked/file.txt", "old", 0444);
    // Made as a path only; the file must never come into being, as the last list in this test
    // checks.
    const std::string newInLocked = lockedDir + "/new.txt";
    ::chmod(lockedDir.c_str(), 0555);
    EXPECT_EQ(runHelper({"save", inLocked, source}), createMessage(inLocked));
    EXPECT_EQ(test::TempDir::read(inLocked), "old");
    EXPECT_EQ(runHelper({"save", newInLocked, source}), createMessage(newInLocked));
    // A folder that does not exist, and a folder where the file should be.
    const std::string nowhere = shared.dir.file("no/such/folder.txt");
    EXPECT_EQ(runHelper({"save", nowhere, source}), createMessage(nowhere));
    const std::string folder = shared.dir.file("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    EXPECT_EQ(runHelper({"save", folder, source}), createMessage(folder));
    ::chmod(lockedDir.c_str(), 0755);
    EXPECT_EQ(filesIn(shared.dir.path()),
              (std::vector<std::string>{"folder", "locked", "readonly.txt", "source.txt"}));
    EXPECT_EQ(filesIn(lockedDir), std::vector<std::string>{"file.txt"});
}

// With mode 0555 the folder takes no temporary, while the file itself is open to writing. The text
// shrinks from 24 to 5 bytes, so a correct save also cuts the file to its new length.
TEST(TextFile, WritableFileInAReadOnlyFolderIsOverwrittenInPlace)
{
    SharedDir shared;
    const std::string source = shared.write("source.txt", "new\r\n");
    const std::string lockedDir = shared.dir.file("locked");
    ASSERT_EQ(::mkdir(lockedDir.c_str(), 0777), 0);
    const std::string longer = shared.write("locked/longer.txt", "a much longer old text\r\n", 0666);
    ::chmod(lockedDir.c_str(), 0555);
    EXPECT_EQ(runHelper({"save", longer, source}), "");
    EXPECT_EQ(test::TempDir::read(longer), "new\r\n");
    ::chmod(lockedDir.c_str(), 0755);
    EXPECT_EQ(filesIn(lockedDir), std::vector<std::string>{"longer.txt"});
}

ssize_t failingWrite(int fd, const void* data, size_t size)
{
    // A disk that fills up after 1000 bytes.
    static thread_local size_t written = 0;
    // An empty write succeeds even on the full disk. This check comes before the reset below, so a
    // call meant as a reset must pass a size other than 0.
    if (size == 0)
        return 0;
    // A negative descriptor never belongs to an open file, so it serves as the signal to start
    // counting from 0 again.
    if (fd < 0) {
        written = 0;
        return 0;
    }
    if (written >= 1000) {
        errno = ENOSPC;
        return -1;
    }
    // `written` is below 1000 here, so the subtraction cannot wrap. A single write of 5000 bytes
    // is cut to 1000 and reports that; the next call finds the disk full and fails with ENOSPC.
    const size_t n = std::min(size, 1000 - written);
    written += n;
    return ::write(fd, data, n);
}

TEST(TextFile, FullDiskMidwayKeepsTheOldFile)
{
    test::TempDir dir;
    const std::string path = dir.write("doc.txt", "the old file\r\n");
    ::chmod(path.c_str(), 0640);
    TextDocument doc(utf8());
    doc.setText(std::string(5000, 'x'));
    // The counter outlives a test, so it is set to 0 first; the size of 1 is needed to get past
    // the check for empty writes.
    failingWrite(-1, nullptr, 1);
    TextFile::setWriteFunction(&failingWrite);
    const std::string message = messageOf([&] { doc.saveToFile(path); });
    // Put back before the first check, so the later save and later tests write normally whatever
    // the checks say. messageOf has caught the save's Exception, so this line is reached.
    TextFile::setWriteFunction(nullptr);
    EXPECT_EQ(message, writeMessage);
    EXPECT_EQ(test::TempDir::read(path), "the old file\r\n");
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"doc.txt"});

    doc.saveToFile(path);
    EXPECT_EQ(test::TempDir::read(path), std::string(5000, 'x'));
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The save replaced the file by a new one, which must take over the old mode 0640 instead of a
    // default.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"doc.txt"});
}

// A small tmpfs mounted in a scratch folder for one test; only root may mount one.
class SmallDisk {
public:
    // Failure does not throw: it leaves mounted_ false and the cause in reason_, and the test
    // skips itself with that text.
    SmallDisk(const std::string& where, const char* size) : path_(where)
    {
        if (::geteuid() != 0) {
            reason_ = "mounting a tmpfs needs root";
            return;
        }
        const std::string options = std::string("size=") + size;
        // The folder must not exist yet, because an existing one makes mkdir fail and counts as a
        // failed mount. errno is read right after the failing call, before another one can change
        // it.
        if (::mkdir(path_.c_str(), 0755) != 0 || ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            reason_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        // The mode is changed after mounting, so it applies to the root of the tmpfs; set earlier,
        // it would affect only the folder hidden beneath it.
        mounted_ = true;
        ::chmod(path_.c_str(), 0777);
    }
    ~SmallDisk()
    {
        // Unmounts only what was mounted here. MNT_DETACH takes the disk out of the folder tree at
        // once, even if a file on it is still open.
        if (mounted_)
            ::umount2(path_.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& reason() const { return reason_; }

private:
    std::string path_;
    std::string reason_;
    bool mounted_ = false;
};

// Makes lines of 100 bytes, 98 letters and a CR LF, with the first break at offsets 98 and 99. The
// total is exactly `size`, and the loop's bound keeps a pair from being cut at the end. With no
// lone breaks, a load leaves the text and its length unchanged.
std::string linesOf(size_t size, char c)
{
    std::string text(size, c);
    for (size_t i = 98; i + 1 < size; i += 100) {
        text[i] = '\r';
        text[i + 1] = '\n';
    }
    return text;
}

TEST(TextFile, InPlaceSaveOnAFullDiskLeavesTheFileUnchanged)
{
    SharedDir shared;
    // Destroyed before `shared`, so the disk is unmounted before the folder around it goes.
    SmallDisk disk(shared.dir.file("disk"), "1m");
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason();
    // The disk holds 1048576 bytes and the two files take 680000, which leaves at most 368576. The
    // text of 1200000 exceeds the whole disk; the one of 400000 needs only 60000 more per file,
    // but has no room as a separate full copy.
    const std::string old = linesOf(340000, 'o');
    // A writable file in a folder that takes no new files (saved by a normal user), and a file
    // with two names.
    const std::string lockedDir = shared.dir.file("disk/locked");
    ASSERT_EQ(::mkdir(lockedDir.c_str(), 0777), 0);
    const std::string locked = shared.write("disk/locked/doc.txt", old, 0666);
    ::chmod(lockedDir.c_str(), 0555);
    const std::string linked = shared.write("disk/linked.txt", old, 0666);
    ASSERT_EQ(::link(linked.c_str(), shared.dir.file("disk/other-name.txt").c_str()), 0);

    const std::string tooLong = shared.write("too-long.src", linesOf(1200000, 'n'));
    const std::string fits = linesOf(400000, 'f');
    const std::string fitting = shared.write("fits.src", fits);
    for (const std::string& path : {locked, linked}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(runHelper({"save", path, tooLong}), writeMessage);
        // A bare comparison with the size as its message, since printing both texts on failure
        // would flood the log.
        EXPECT_TRUE(test::TempDir::read(path) == old) << test::TempDir::read(path).size() << " bytes";
    }
    // Both names lead to one file, so a failed save through the first must not show under the
    // second either.
    EXPECT_TRUE(test::TempDir::read(shared.dir.file("disk/other-name.txt")) == old);
    // With room enough the same saves go through, and both names of the linked file see them.
    for (const std::string& path : {locked, linked}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(runHelper({"save", path, fitting}), "");
        EXPECT_TRUE(test::TempDir::read(path) == fits);
    }
    EXPECT_TRUE(test::TempDir::read(shared.dir.file("disk/other-name.txt")) == fits);
    ::chmod(lockedDir.c_str(), 0755);
    EXPECT_EQ(filesIn(lockedDir), std::vector<std::string>{"doc.txt"});
    EXPECT_EQ(filesIn(shared.dir.file("disk")), (std::vector<std::string>{"linked.txt", "locked", "other-name.txt"}));
}

TEST(TextFile, LeftoversThatFillTheDiskGoBeforeTheNewTemporaryIsWritten)
{
    test::TempDir dir;
    SmallDisk disk(dir.file("disk"), "1m");
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason();
    const std::string path = dir.write("disk/doc.txt", linesOf(100000, 'o'));
    // With this leftover 900000 bytes are taken, and the new text of 300000 finds room only after
    // it has been removed. "K1lled" has the six characters that mark a temporary.
    dir.write("disk/.doc.txt.K1lled.tmp", linesOf(800000, 'k'));
    TextDocument doc(utf8());
    const std::string text = linesOf(300000, 'n');
    doc.setText(text);
    EXPECT_EQ(messageOf([&] { doc.saveToFile(path); }), "");
    EXPECT_TRUE(test::TempDir::read(path) == text);
    EXPECT_EQ(filesIn(dir.file("disk")), std::vector<std::string>{"doc.txt"});
}

// A rename would part the two names, so the linked file keeps its inode and its count of 2. The
// ordinary file gets a new inode, because its replacement is written while the old file still
// exists.
TEST(TextFile, FileWithSeveralNamesIsSavedInPlaceAndAnOrdinaryOneByRename)
{
    test::TempDir dir;
    const std::string first = dir.write("first.txt", "old text that is longer\r\n");
    const std::string second = dir.file("second.txt");
    ASSERT_EQ(::link(first.c_str(), second.c_str()), 0);
    const std::string single = dir.write("single.txt", "old");
    struct stat linkedBefore{}, singleBefore{};
    ASSERT_EQ(::stat(first.c_str(), &linkedBefore), 0);
    ASSERT_EQ(::stat(single.c_str(), &singleBefore), 0);
    TextDocument doc(utf8());
    doc.setText("new");
    doc.saveToFile(second);
    doc.saveToFile(single);
    EXPECT_EQ(test::TempDir::read(first), "new");
    EXPECT_EQ(test::TempDir::read(second), "new");
    struct stat linkedAfter{}, singleAfter{};
    ASSERT_EQ(::stat(first.c_str(), &linkedAfter), 0);
    ASSERT_EQ(::stat(single.c_str(), &singleAfter), 0);
    EXPECT_EQ(linkedAfter.st_ino, linkedBefore.st_ino);
    EXPECT_EQ(linkedAfter.st_nlink, 2u);
    EXPECT_NE(singleAfter.st_ino, singleBefore.st_ino);
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"first.txt", "second.txt", "single.txt"}));
}

TEST(TextFile, LeftoversOfKilledSavesGoWhenTheFileIsOpenedOrSaved)
{
    test::TempDir dir;
    const std::string path = dir.write("doc.txt", "text");
    // Leftovers are recognized by a dot, the file's name, a dot, six characters and ".tmp". "Ab3"
    // is too short, and the name without the leading dot does not fit.
    const std::string leftover = ".doc.txt.Ab3dEf.tmp";
    // Kept: another file's temporary, names of another shape, what is no regular file, and a
    // file of the pattern that belongs to another user.
    auto makeFiles = [&] {
        dir.write(leftover, "killed save");
        dir.write(".doc.txt.QwErTy.tmp", "another killed save");
        dir.write(".other.txt.Ab3dEf.tmp", "x");
        dir.write(".doc.txt.Ab3.tmp", "x");
        dir.write("doc.txt.Ab3dEf.tmp", "x");
        // Laid out again for each route: the folder and the link may be there already.
        ASSERT_TRUE(::mkdir(dir.file(".doc.txt.Folder.tmp").c_str(), 0755) == 0 || errno == EEXIST);
        // Followed to its end, this link looks like a regular file; it is kept only if the link
        // itself is examined.
        ASSERT_TRUE(::symlink("doc.txt", dir.file(".doc.txt.Linked.tmp").c_str()) == 0 || errno == EEXIST);
        if (::geteuid() == 0) {
            dir.write(".doc.txt.Nobody.tmp", "x");
            // Only root may give a file to another user, so this file exists, and is expected
            // among the kept ones, just in runs as root.
            ASSERT_EQ(::chown(dir.file(".doc.txt.Nobody.tmp").c_str(), 65534, 65534), 0);
        }
    };
    std::vector<std::string> kept{".doc.txt.Ab3.tmp",    ".doc.txt.Folder.tmp", ".doc.txt.Linked.tmp",
                                  ".other.txt.Ab3dEf.tmp", "doc.txt",             "doc.txt.Ab3dEf.tmp"};
    if (::geteuid() == 0)
        kept.push_back(".doc.txt.Nobody.tmp");
    std::sort(kept.begin(), kept.end());

    makeFiles();
    TextDocument doc(utf8());
    doc.loadFromFile(path);
    EXPECT_EQ(filesIn(dir.path()), kept);
    makeFiles();
    doc.saveToFile(path);
    EXPECT_EQ(filesIn(dir.path()), kept);
    // Opening through a symbolic link cleans beside the file it points to.
    makeFiles();
    ASSERT_EQ(::symlink("doc.txt", dir.file("alias.txt").c_str()), 0);
    // The search for leftovers has to go by the resolved name doc.txt; by the name alias.txt it
    // would find none of them.
    doc.loadFromFile(dir.file("alias.txt"));
    kept.push_back("alias.txt");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(filesIn(dir.path()), kept);
}

TEST(TextFile, ChangesByAnotherProgramShowInTheStamp)
{
    test::TempDir dir;
    const std::string path = dir.write("doc.txt", "text");
    TextDocument doc(utf8());
    EXPECT_FALSE(doc.fileChangedOnDisk(path)); // nothing loaded yet
    doc.loadFromFile(path);
    EXPECT_FALSE(doc.fileChangedOnDisk(path));
    // UTIME_OMIT leaves the access time alone, and the second entry fixes the modification time.
    // Cases can then alter size or identity while the time stays as loaded.
    const timespec later[2] = {{0, UTIME_OMIT}, {1700000000, 123456789}};
    // The cases need different parts of the stamp. "TEXT" has the same four bytes in length but a
    // newer time, the longer text keeps the time but not the size, and the renamed file matches in
    // both and differs as a file.
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"rewritten, same size", [&] { dir.write("doc.txt", "TEXT"); }},
        {"only its time, by a nanosecond", [&] {
             const timespec t[2] = {{0, UTIME_OMIT}, {1700000000, 123456790}};
             ::utimensat(AT_FDCWD, path.c_str(), t, 0);
         }},
        {"grown, same time", [&] {
             dir.write("doc.txt", "text and more");
             ::utimensat(AT_FDCWD, path.c_str(), later, 0);
         }},
        {"replaced by rename, same size and time", [&] {
             const std::string other = dir.write("other", "text");
             ::utimensat(AT_FDCWD, other.c_str(), later, 0);
             ::rename(other.c_str(), path.c_str());
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        dir.write("doc.txt", "text");
        ::utimensat(AT_FDCWD, path.c_str(), later, 0);
        // Loaded after the time has been set, so the stamp holds that fixed time and the change
        // that follows is the only difference.
        doc.loadFromFile(path);
        c.change();
        EXPECT_TRUE(doc.fileChangedOnDisk(path));
        // A save records the file anew.
        doc.saveToFile(path);
        EXPECT_FALSE(doc.fileChangedOnDisk(path));
    }
    // A file that is gone has not changed; a cleared document knows no file.
    ::unlink(path.c_str());
    // The document still holds the stamp of its last save; a missing file is nevertheless not
    // reported as changed.
    EXPECT_FALSE(doc.fileChangedOnDisk(path));
    doc.saveToFile(path);
    // Here clearing the document is enough to drop the stamp, so the rewrite that follows goes
    // unreported.
    doc.clear();
    dir.write("doc.txt", "changed");
    EXPECT_FALSE(doc.fileChangedOnDisk(path));
}

TEST(TextFile, SaveThroughASymbolicLinkKeepsTheLink)
{
    test::TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("real").c_str(), 0755), 0);
    const std::string target = dir.write("real/target.txt", "old");
    const std::string link = dir.file("link.txt");
    ASSERT_EQ(::symlink("real/target.txt", link.c_str()), 0);
    TextDocument doc(utf8());
    doc.setText("new");
    doc.saveToFile(link);
    struct stat st{};
    // lstat looks at the link itself, where stat would describe the file behind it.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(test::TempDir::read(target), "new");
    // The temporary belongs beside the real file, and the list shows that none stayed there.
    EXPECT_EQ(filesIn(dir.file("real")), std::vector<std::string>{"target.txt"});
    // A new file through a dangling link is made where the link points.
    ASSERT_EQ(::symlink("real/fresh.txt", dir.file("dangling").c_str()), 0);
    // A rename onto the dangling name itself would replace the link, and the read from
    // real/fresh.txt below would fail.
    doc.saveToFile(dir.file("dangling"));
    EXPECT_EQ(test::TempDir::read(dir.file("real/fresh.txt")), "new");
}

TEST(TextFile, OpenAndSaveGiveBackTheSameBytesApartFromLineBreaks)
{
    std::string raw;
    // CR and LF are left out because on their own they would be turned into pairs and the bytes
    // could not come back unchanged. The other 254 values must survive, valid in the code page or
    // not.
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            raw += static_cast<char>(b);
    raw += "\r\n\x95\x5c\xEF\xBB\xBF";
    raw += std::string(3, '\0');
    test::TempDir dir;
    const std::string path = dir.write("all.bin", raw);
    // The code page may affect how bytes are read as characters, but not what is stored. The first
    // round leaves the file equal to `raw`, so the second starts from the same bytes.
    for (const CodePage::Kind kind : {CodePage::Kind::Utf8, CodePage::Kind::Cp932}) {
        const CodePage codePage(kind);
        TextDocument doc(codePage);
        doc.loadFromFile(path);
        doc.saveToFile(path);
        EXPECT_EQ(test::TempDir::read(path), raw);
    }
    dir.write("lf.txt", "a\nb\rc");
    TextDocument doc(utf8());
    doc.loadFromFile(dir.file("lf.txt"));
    doc.saveToFile(dir.file("lf.txt"));
    // The breaks changed by loading are what gets saved: the original lone LF and lone CR do not
    // come back.
    EXPECT_EQ(test::TempDir::read(dir.file("lf.txt")), "a\r\nb\r\nc");
}

TEST(TextFile, KilledInTheMiddleOfSavesTheFileIsAlwaysOneWholeVersion)
{
    // A helper saves two versions by turns; it is killed at random moments. 4 MB documents
    // (not 50 MB) keep 200 kills well under half a minute: each kill costs a start and two loads.
    constexpr size_t Size = 4 << 20;
    test::TempDir dir;
    // Different letters and lengths, 4194304 and 4190208 bytes, make a cut or mixed file unequal
    // to both versions. The breaks are pairs already, so the helper's loads do not alter the text.
    std::string a(Size, 'a'), b(Size - 4096, 'b');
    for (size_t i = 100; i + 1 < b.size(); i += 100) {
        a[i] = b[i] = '\r';
        a[i + 1] = b[i + 1] = '\n';
    }
    const std::string pathA = dir.write("a.src", a);
    const std::string pathB = dir.write("b.src", b);
    const std::string target = dir.write("doc.txt", a);
    // The fixed seed repeats the series of delays; where a kill falls within a save still depends
    // on timing.
    std::mt19937 rng(2024);
    int kills = 0, sawA = 0, sawB = 0;
    for (; kills < 200; ++kills) {
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t pid = ::fork();
        // In the child, standard output becomes the pipe before the helper replaces the process.
        // _exit is reached only when exec fails, and it skips the destructors, which would
        // otherwise act on the parent's folder.
        if (pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::execl(POMIRA_FILE_HELPER, POMIRA_FILE_HELPER, "save-loop", target.c_str(), pathA.c_str(), pathB.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(4);
        }
        ::close(out[1]);
        char ready[6] = {};
        // Waits for the helper's first six bytes, so the delay does not count its start. Since the
        // parent's write end is closed, a helper that ends early makes the read return 0 instead
        // of blocking.
        ASSERT_EQ(::read(out[0], ready, 6), 6);
        ::close(out[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 60000));
        ::kill(pid, SIGKILL);
        // Collecting the killed child comes before reading the target: no process is then writing
        // to it, and no zombies pile up over 200 rounds.
        int st = 0;
        ::waitpid(pid, &st, 0);
        const std::string now = test::TempDir::read(target);
        if (now == a)
            ++sawA;
        else if (now == b)
            ++sawB;
        else
            FAIL() << "after kill " << kills << " the file has " << now.size() << " bytes of neither version";
    }
    // Seeing both versions shows that the helper really was replacing the file; a helper that
    // saved nothing would leave version a every time.
    EXPECT_GT(sawA, 0);
    EXPECT_GT(sawB, 0);
    RecordProperty("kills", kills);
    std::printf("%d kills: %d times the first version, %d times the second\n", kills, sawA, sawB);
    TextDocument doc(utf8());
    doc.loadFromFile(pathA);
    // A complete save at the end removes what killed saves have left beside the target, so the
    // list holds the three known files only.
    doc.saveToFile(target);
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"a.src", "b.src", "doc.txt"}));
}

} // namespace
} // namespace pomira
