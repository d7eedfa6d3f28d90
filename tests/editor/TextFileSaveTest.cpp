// Saving document files: saves that never lose the old file, in place or through a rename.
#include "editor/file/DocumentFile.h"
#include "editor/file/InterruptedSaves.h"
#include "editor/file/TextFileLoader.h"
#include "editor/text/TextDocument.h"
#include "tests/editor/TextFileTesting.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>

namespace pomira {
namespace {

using namespace filetest;

// Saves documents through DocumentFile, directly or by way of a helper program, and checks what is
// left on disk: bytes, mode, inode, link count and the exact list of names in the folder. A case
// lays out files in a temporary folder, makes a save succeed or fail, and compares the raised or
// printed message with the expected one. Permission cases go through the helper, because root
// ignores permission bits. Full disks come from write hooks handed to DocumentFile or from a small
// mounted disk. The last case kills a saving process over and over and accepts only a complete
// version of the file.
TEST(TextFileSave, FailedSavesKeepTheOldFileAndLeaveNothingBehind)
{
    SharedDir shared;
    const std::string source = shared.write("source.txt", "new text\r\n");
    // A read-only file in a writable folder.
    const std::string readOnly = shared.write("readonly.txt", "old", 0444);
    // Replacing a file by rename needs write permission on the folder only, so this save could
    // succeed in spite of mode 0444. Expecting the message shows that the file's own permission
    // counts too.
    EXPECT_EQ(runHelper({"save", readOnly, source}), createMessage(readOnly));
    EXPECT_EQ(test::TempDir::read(readOnly), "old");
    // A read-only file in a read-only folder, and a new file there.
    const std::string lockedDir = shared.dir.file("locked");
    ASSERT_EQ(::mkdir(lockedDir.c_str(), 0777), 0);
    const std::string inLocked = lockedDir + "/file.txt";
    // The file must go in before the folder is set to 0555 below. The folder gets 0755 again at
    // the end, since without root rights its entries could not be deleted otherwise.
    shared.write("locked/file.txt", "old", 0444);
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
    // The exact lists would show a temporary that one of the five refused saves had left, and the
    // second one also shows that new.txt was never created.
    EXPECT_EQ(filesIn(shared.dir.path()),
              (std::vector<std::string>{"folder", "locked", "readonly.txt", "source.txt"}));
    EXPECT_EQ(filesIn(lockedDir), std::vector<std::string>{"file.txt"});
}

// The folder's mode 0555 rules out a temporary beside the file, so the only way left is to write
// into the file itself, which 0666 permits. The new text has 5 bytes and the old one 24, so the
// file must also be cut, or 19 old bytes would stay behind the new ones.
TEST(TextFileSave, WritableFileInAReadOnlyFolderIsOverwrittenInPlace)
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

TEST(TextFileSave, FullDiskMidwayKeepsTheOldFile)
{
    test::TempDir dir;
    const std::string path = dir.write("doc.txt", "the old file\r\n");
    ::chmod(path.c_str(), 0640);
    TextDocument doc(utf8());
    DocumentFile file(doc);
    doc.setText(std::string(5000, 'x'));
    // The hooks belong to this short-lived DocumentFile alone. It shares the document with `file`,
    // which has no hooks, so the second save below writes the same 5000 bytes without the limit.
    EXPECT_EQ(messageOf([&] { DocumentFile(doc, {}, diskOf(1000)).save(path); }), writeMessage(path));
    EXPECT_EQ(test::TempDir::read(path), "the old file\r\n");
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"doc.txt"});

    file.save(path);
    EXPECT_EQ(test::TempDir::read(path), std::string(5000, 'x'));
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // A save by rename puts a new file in the old one's place, so the mode 0640 has to be carried
    // over to it. The mask 07777 drops the file type bits from st_mode.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"doc.txt"});
}

TEST(TextFileSave, InPlaceSaveOnAFullDiskLeavesTheFileUnchanged)
{
    SharedDir shared;
    // Declared after the folder it sits in, so it is destroyed first.
    SmallDisk disk(shared.dir.file("disk"), "1m");
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason();
    // The sizes are chosen against the disk's 1048576 bytes. Two old files of 340000 leave at most
    // 368576 free, so a text of 1200000 can never fit. One of 400000 would not fit as an
    // additional copy either, but it fits when it takes the place of the old text: both files then
    // need 800000.
    const std::string old = linesOf(340000, 'o');
    // A writable file in a folder that takes no new files (saved by a normal user), and a file
    // with two names.
    const std::string lockedDir = shared.dir.file("disk/locked");
    ASSERT_EQ(::mkdir(lockedDir.c_str(), 0777), 0);
    const std::string locked = shared.write("disk/locked/doc.txt", old, 0666);
    ::chmod(lockedDir.c_str(), 0555);
    const std::string linked = shared.write("disk/linked.txt", old, 0666);
    // A rename would give the new text to one name and leave the old text under the other, so a
    // file with two names has to be written in place.
    ASSERT_EQ(::link(linked.c_str(), shared.dir.file("disk/other-name.txt").c_str()), 0);

    // The source texts lie outside the small disk, so they take none of its room.
    const std::string tooLong = shared.write("too-long.src", linesOf(1200000, 'n'));
    const std::string fits = linesOf(400000, 'f');
    const std::string fitting = shared.write("fits.src", fits);
    for (const std::string& path : {locked, linked}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(runHelper({"save", path, tooLong}), writeMessage(path));
        // Comparing inside EXPECT_TRUE keeps a failure from printing hundreds of thousands of
        // bytes; the size is reported instead.
        EXPECT_TRUE(test::TempDir::read(path) == old) << test::TempDir::read(path).size() << " bytes";
    }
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

// The old file and the leftover take 900000 of 1048576 bytes, which leaves at most 148576 for a
// new text of 300000. The save can succeed only if the leftover goes first; removing it afterwards
// would be too late.
TEST(TextFileSave, LeftoversThatFillTheDiskGoBeforeTheNewTemporaryIsWritten)
{
    test::TempDir dir;
    SmallDisk disk(dir.file("disk"), "1m");
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason();
    const std::string path = dir.write("disk/doc.txt", linesOf(100000, 'o'));
    dir.write("disk/.doc.txt.K1lled.tmp", linesOf(800000, 'k'));
    TextDocument doc(utf8());
    DocumentFile file(doc);
    const std::string text = linesOf(300000, 'n');
    doc.setText(text);
    EXPECT_EQ(messageOf([&] { file.save(path); }), "");
    EXPECT_TRUE(test::TempDir::read(path) == text);
    EXPECT_EQ(filesIn(dir.file("disk")), std::vector<std::string>{"doc.txt"});
}

TEST(TextFileSave, FileWithSeveralNamesIsSavedInPlaceAndAnOrdinaryOneByRename)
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
    DocumentFile file(doc);
    doc.setText("new");
    file.save(second);
    file.save(single);
    EXPECT_EQ(test::TempDir::read(first), "new");
    EXPECT_EQ(test::TempDir::read(second), "new");
    struct stat linkedAfter{}, singleAfter{};
    ASSERT_EQ(::stat(first.c_str(), &linkedAfter), 0);
    ASSERT_EQ(::stat(single.c_str(), &singleAfter), 0);
    // The same inode number shows that the bytes were written into the existing file, which is why
    // both names read the new text.
    EXPECT_EQ(linkedAfter.st_ino, linkedBefore.st_ino);
    EXPECT_EQ(linkedAfter.st_nlink, 2u);
    // The old file still exists while its replacement is written, so the two cannot share an inode
    // number. A different number therefore proves the rename.
    EXPECT_NE(singleAfter.st_ino, singleBefore.st_ino);
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"first.txt", "second.txt", "single.txt"}));
}

TEST(TextFileSave, LeftoversOfKilledSavesGoWhenTheFileIsOpenedOrSaved)
{
    test::TempDir dir;
    const std::string path = dir.write("doc.txt", "text");
    // The pattern of a temporary is a dot, the file's name, another dot, six characters and
    // ".tmp". The names ending in Folder, Linked and Nobody fit it too, so they are kept for their
    // type or owner and not for their shape.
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
        // The link leads to a regular file, so a check that follows links would take it for a
        // leftover. The type must be read from the link itself.
        ASSERT_TRUE(::symlink("doc.txt", dir.file(".doc.txt.Linked.tmp").c_str()) == 0 || errno == EEXIST);
        if (::geteuid() == 0) {
            dir.write(".doc.txt.Nobody.tmp", "x");
            ASSERT_EQ(::chown(dir.file(".doc.txt.Nobody.tmp").c_str(), 65534, 65534), 0);
        }
    };
    std::vector<std::string> kept{".doc.txt.Ab3.tmp",    ".doc.txt.Folder.tmp", ".doc.txt.Linked.tmp",
                                  ".other.txt.Ab3dEf.tmp", "doc.txt",             "doc.txt.Ab3dEf.tmp"};
    if (::geteuid() == 0)
        kept.push_back(".doc.txt.Nobody.tmp");
    std::sort(kept.begin(), kept.end());

    // An ASSERT that fails inside the lambda ends only the lambda, not the test. The list
    // comparison that follows would then report the missing files.
    makeFiles();
    TextDocument doc(utf8());
    DocumentFile file(doc);
    file.load(path);
    EXPECT_EQ(filesIn(dir.path()), kept);
    makeFiles();
    file.save(path);
    EXPECT_EQ(filesIn(dir.path()), kept);
    // Opening through a symbolic link cleans beside the file it points to.
    makeFiles();
    ASSERT_EQ(::symlink("doc.txt", dir.file("alias.txt").c_str()), 0);
    // The leftovers carry the name doc.txt, not alias.txt, so they are found only if the link is
    // resolved before the names are compared.
    file.load(dir.file("alias.txt"));
    kept.push_back("alias.txt");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(filesIn(dir.path()), kept);
}

TEST(TextFileSave, SavesWriteThroughDescriptorsClosedOnExecAndNewFilesTakeTheUmask)
{
    // Every descriptor a save writes through is closed on exec, so that a program started
    // meanwhile never holds the file open; a new file takes 0666 less the umask.
    test::TempDir dir;
    const std::string linked = dir.write("linked.txt", "old");
    ASSERT_EQ(::link(linked.c_str(), dir.file("other-name.txt").c_str()), 0);
    TextDocument doc(utf8());
    doc.setText("new text");
    int writes = 0;
    // The hook passes the bytes on to the real write, so the saves still produce their files.
    // Counting the calls guards against a save that bypasses the hook and would pass without a
    // descriptor being checked.
    WriteHooks checking{[&](int fd, const void* data, size_t size) -> ssize_t {
        ++writes;
        EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
        return ::write(fd, data, size);
    }};
    DocumentFile file(doc, {}, checking);
    // The umask belongs to the whole process, so it is put back after the loop. With 077 a new
    // file gets 0666 less 077, which is 0600.
    const mode_t before = ::umask(077);
    for (const std::string& path : {dir.file("new.txt"), linked}) {
        SCOPED_TRACE(path);
        writes = 0;
        file.save(path);
        EXPECT_GT(writes, 0);
        EXPECT_EQ(test::TempDir::read(path), "new text");
    }
    ::umask(before);
    struct stat st{};
    ASSERT_EQ(::stat(dir.file("new.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(linked.c_str(), &st), 0);
    // Two names left on the file show that the second path took the in-place route, so the loop
    // has covered both ways of writing.
    EXPECT_EQ(st.st_nlink, 2u);
}

TEST(TextFileSave, ChangesByAnotherProgramShowInTheStamp)
{
    test::TempDir dir;
    const std::string path = dir.write("doc.txt", "text");
    TextDocument doc(utf8());
    DocumentFile file(doc);
    EXPECT_FALSE(file.changedOnDisk(path)); // nothing loaded yet
    file.load(path);
    EXPECT_FALSE(file.changedOnDisk(path));
    // The first entry is the access time, which UTIME_OMIT leaves alone; the second sets the
    // modification time. A fixed time lets a case change the content and then restore exactly the
    // time that was loaded.
    const timespec later[2] = {{0, UTIME_OMIT}, {1700000000, 123456789}};
    // The cases separate the parts a stamp must notice: time with equal size, time by one
    // nanosecond (123456789 to 123456790), size with equal time, and another file with equal size
    // and time.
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
        file.load(path);
        c.change();
        EXPECT_TRUE(file.changedOnDisk(path));
        // A save records the file anew.
        file.save(path);
        EXPECT_FALSE(file.changedOnDisk(path));
    }
    // A file that is gone has not changed; a cleared document knows no file.
    ::unlink(path.c_str());
    // The stamp of the last save is still held here, so a missing file must be told apart from a
    // changed one.
    EXPECT_FALSE(file.changedOnDisk(path));
    file.save(path);
    doc.clear();
    // Without a recorded stamp there is nothing to compare with, so the rewrite below must not
    // count as a change.
    file.forget();
    dir.write("doc.txt", "changed");
    EXPECT_FALSE(file.changedOnDisk(path));
}

TEST(TextFileSave, SaveThroughASymbolicLinkKeepsTheLink)
{
    test::TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("real").c_str(), 0755), 0);
    const std::string target = dir.write("real/target.txt", "old");
    const std::string link = dir.file("link.txt");
    ASSERT_EQ(::symlink("real/target.txt", link.c_str()), 0);
    TextDocument doc(utf8());
    DocumentFile file(doc);
    doc.setText("new");
    file.save(link);
    struct stat st{};
    // lstat describes the link itself; stat would follow it and report a regular file even where
    // the link had survived.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(test::TempDir::read(target), "new");
    EXPECT_EQ(filesIn(dir.file("real")), std::vector<std::string>{"target.txt"});
    // A new file through a dangling link is made where the link points.
    ASSERT_EQ(::symlink("real/fresh.txt", dir.file("dangling").c_str()), 0);
    file.save(dir.file("dangling"));
    EXPECT_EQ(test::TempDir::read(dir.file("real/fresh.txt")), "new");
}

TEST(TextFileSave, KilledInTheMiddleOfSavesTheFileIsAlwaysOneWholeVersion)
{
    // A helper saves two versions by turns; it is killed at random moments. 4 MB documents
    // (not 50 MB) keep 200 kills well under half a minute: each kill costs a start and two loads.
    constexpr size_t Size = 4 << 20;
    test::TempDir dir;
    // The notes of the killed saves go to a cache folder of the test's own.
    const test::TempDir cacheHome;
    // Set before the first fork, because the helper inherits its environment from this process.
    const ScopedEnvironment cache("XDG_CACHE_HOME", cacheHome.path());
    // The versions differ in letter and in length, 4194304 against 4190208 bytes, so a mixture or
    // a cut file equals neither. Their breaks are CR LF pairs at the same offsets, which loading
    // leaves as they are.
    std::string a(Size, 'a'), b(Size - 4096, 'b');
    for (size_t i = 100; i + 1 < b.size(); i += 100) {
        a[i] = b[i] = '\r';
        a[i + 1] = b[i + 1] = '\n';
    }
    const std::string pathA = dir.write("a.src", a);
    const std::string pathB = dir.write("b.src", b);
    const std::string target = dir.write("doc.txt", a);
    std::mt19937 rng(2024);
    int kills = 0, sawA = 0, sawB = 0;
    for (; kills < 200; ++kills) {
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t pid = ::fork();
        // The child sends its standard output into the pipe and becomes the helper. If exec fails,
        // _exit ends it without running the test's own cleanup in a second process.
        if (pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::execl(POMIRA_FILE_HELPER, POMIRA_FILE_HELPER, "save-loop", target.c_str(), pathA.c_str(), pathB.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(4);
        }
        ::close(out[1]);
        char ready[6] = {};
        // Six bytes from the helper mark the start of the random wait of up to 59999 microseconds.
        // The parent has closed its own write end, so a helper that dies early gives end of file
        // and a failed assertion rather than a hang.
        ASSERT_EQ(::read(out[0], ready, 6), 6);
        ::close(out[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 60000));
        ::kill(pid, SIGKILL);
        // The target is read only after waitpid has confirmed the end of the helper, so no write
        // can still be under way.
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
    EXPECT_GT(sawA, 0);
    EXPECT_GT(sawB, 0);
    RecordProperty("kills", kills);
    std::printf("%d kills: %d times the first version, %d times the second\n", kills, sawA, sawB);
    TextDocument doc(utf8());
    DocumentFile file(doc);
    file.load(pathA);
    // This save runs to its end and has to clear away temporaries left by the killed ones, which
    // the exact list then confirms.
    file.save(target);
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"a.src", "b.src", "doc.txt"}));
    // The next start finds nothing to complete and removes the notes the killed saves left.
    EXPECT_TRUE(InterruptedSaves::completeAll().empty());
    EXPECT_EQ(filesIn(cacheHome.file("pomira")), std::vector<std::string>{});
}

} // namespace
} // namespace pomira
