// Saves that cannot go through a rename, stopped at every step: the next open finds the old file or the new one.
#include "editor/file/DocumentFile.h"
#include "editor/file/InterruptedSaves.h"
#include "editor/text/TextDocument.h"
#include "platform/files/FilePath.h"
#include "tests/editor/TextFileTesting.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <fcntl.h>

namespace pomira {
namespace {

using namespace filetest;

// Rewrites the file at `path` in place (its inode and other names stay).
void rewriteInPlace(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// The names in `folder` that a save writes and that stay only while it runs (but those ending in
// `allowed`), one after the other.
std::string leftovers(const std::string& folder, const std::string& allowed = "")
{
    std::string found;
    for (const std::string& name : filesIn(folder))
        if ((name.ends_with(".redo") || name.ends_with(".redo-part") || name.ends_with(".tmp") ||
             name.ends_with(".saving")) &&
            (allowed.empty() || !name.ends_with(allowed)))
            found += name + " ";
    return found;
}

// Three files of the same old text: an ordinary one, saved through a rename; one with a second
// name and one in a folder that takes no new files, both saved in place.
struct SaveTargets {
    SharedDir shared;
    std::string single;
    std::string linked;
    std::string locked;
    explicit SaveTargets(const std::string& old)
    {
        single = shared.write("single.txt", old);
        linked = shared.write("linked.txt", old);
        EXPECT_EQ(::link(linked.c_str(), shared.dir.file("other-name.txt").c_str()), 0);
        ::mkdir(shared.dir.file("locked").c_str(), 0777);
        locked = shared.write("locked/doc.txt", old);
        ::chmod(shared.dir.file("locked").c_str(), 0555);
    }
    ~SaveTargets() { ::chmod(shared.dir.file("locked").c_str(), 0755); }
    const char* kindOf(const std::string& target) const
    {
        return target == single ? "ordinary file" : target == linked ? "file with a second name" : "file in a folder without room for new files";
    }
};

TEST(InterruptedSave, KilledAtAnyStepOfASaveTheNextOpenOrStartFindsOneWholeVersion)
{
    // The helper is killed right after its first step, its second, and so on until a save runs
    // to its end; each time the file is looked at, then opened (odd steps) or the program started
    // (even steps) as the program does it, and looked at again. The new text is longer than the
    // old one (its room is reserved first), then shorter (the file is cut at the end).
    const std::pair<size_t, size_t> sizes[] = {{24000, 40000}, {40000, 16000}};
    for (const auto& [oldSize, newSize] : sizes) {
        const std::string old = linesOf(oldSize, 'o');
        const std::string text = linesOf(newSize, 'n');
        SaveTargets targets(old);
        const std::string source = targets.shared.write("new.src", text);
        for (const std::string& target : {targets.single, targets.linked, targets.locked}) {
            SCOPED_TRACE(target);
            int kills = 0, tornAfterKill = 0, tornAfterOpen = 0;
            for (long k = 1;; ++k) {
                if (target == targets.single)
                    targets.shared.write("single.txt", old);
                else
                    rewriteInPlace(target, old);
                int status = 0;
                runHelper({"save-killed", target, source, std::to_string(k)}, &status);
                if (!WIFSIGNALED(status))
                    break; // the save went through without reaching a k-th step
                ASSERT_EQ(WTERMSIG(status), SIGKILL);
                ++kills;
                const auto whole = [&] {
                    const std::string now = test::TempDir::read(target);
                    return now == old || now == text;
                };
                const bool torn = !whole();
                tornAfterKill += torn;
                const std::string said = k % 2 ? runHelper({"load", target}) : runHelper({"start"});
                tornAfterOpen += !whole();
                // Completed, and said so, exactly when it was torn.
                EXPECT_EQ(said, torn ? "completed " + target + "\n" : "") << "step " << k;
                EXPECT_EQ(leftovers(FilePath::folderOf(target)), "") << "step " << k << ": beside the file";
                // An open leaves the notes of killed saves for the next start.
                EXPECT_EQ(leftovers(targets.shared.cacheFolder(), k % 2 ? ".saving" : ""), "")
                    << "step " << k << ": in the cache folder";
            }
            EXPECT_GT(kills, 15);
            EXPECT_EQ(tornAfterOpen, 0) << kills << " kills";
            if (target == targets.single) {
                EXPECT_EQ(tornAfterKill, 0) << "a rename leaves no file torn";
            }
            std::printf("%s, %zu bytes over %zu: %d kills, torn %d right after the kill, torn %d after the next open or start\n",
                        targets.kindOf(target), newSize, oldSize, kills, tornAfterKill, tornAfterOpen);
        }
    }
}

// Writes through ::write, all but the n-th call, which fails as a broken disk does.
WriteHooks failingWrite(int n)
{
    return {[calls = 0, n](int fd, const void* data, size_t size) mutable -> ssize_t {
                if (++calls == n) {
                    errno = EIO;
                    return -1;
                }
                return ::write(fd, data, std::min<size_t>(size, 1024));
            },
            {}};
}

TEST(InterruptedSave, AWriteErrorInTheMiddleOfAnInPlaceSaveIsMendedAtTheNextOpen)
{
    // As another user, so that the folder without room for new files refuses this one too.
    test::withoutRootRights([] {
        const std::string old = linesOf(20000, 'o');
        const std::string text = linesOf(30000, 'n');
        SaveTargets targets(old);
        TextDocument doc(utf8());
        doc.setText(text);
        for (const std::string& target : {targets.linked, targets.locked}) {
            SCOPED_TRACE(target);
            int failures = 0;
            for (int n = 1;; ++n) {
                rewriteInPlace(target, old);
                const std::string error = messageOf([&] { DocumentFile(doc, {}, failingWrite(n)).save(target); });
                const std::string now = test::TempDir::read(target);
                if (error.empty() && now == text && n > 100)
                    break; // no write failed any more
                if (!error.empty()) {
                    ++failures;
                    // A record that cannot be written fails the save before the file changes.
                    EXPECT_TRUE(error == writeMessage(target) || (error == createMessage(target) && now == old)) << error;
                }
                const bool completed = InterruptedSaves::completeFor(target);
                EXPECT_EQ(completed, now != old && now != text) << "write " << n;
                const std::string after = test::TempDir::read(target);
                EXPECT_TRUE(after == old || after == text) << "write " << n << ": " << after.size() << " bytes";
                EXPECT_EQ(leftovers(FilePath::folderOf(target)) + leftovers(targets.shared.cacheFolder(), ".saving"), "");
            }
            EXPECT_GE(failures, 30) << "one for every write of the file at least";
        }
    });
}

TEST(InterruptedSave, ARecordNeverTouchesAFileItDoesNotMatch)
{
    const std::string old = linesOf(20000, 'o');
    const std::string text = linesOf(30000, 'n');
    TextDocument doc(utf8());
    doc.setText(text);
    // Each case cuts a save of `linked` short (a write fails in the middle of the file), then
    // changes what lies there before the next open.
    const struct {
        const char* what;
        std::function<void(SaveTargets&)> change;
        bool recordStays;
    } cases[] = {
        {"replaced by another file", [](SaveTargets& t) {
             const std::string other = t.shared.write("other.txt", "another file");
             ::rename(other.c_str(), t.linked.c_str());
         }, false},
        {"rewritten in place by another program", [](SaveTargets& t) { rewriteInPlace(t.linked, linesOf(20000, 'x')); }, false},
        {"gone (a disk not mounted now)", [](SaveTargets& t) {
             ::unlink(t.linked.c_str());
             ::unlink(t.shared.dir.file("other-name.txt").c_str());
         }, true},
        {"its record cut short", [](SaveTargets& t) {
             for (const std::string& name : filesIn(t.shared.dir.path()))
                 if (name.ends_with(".redo")) {
                     EXPECT_EQ(::truncate(t.shared.dir.file(name).c_str(), 100), 0);
                 }
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveTargets targets(old);
        EXPECT_EQ(messageOf([&] { DocumentFile(doc, {}, failingWrite(60)).save(targets.linked); }),
                  writeMessage(targets.linked));
        ASSERT_NE(leftovers(targets.shared.dir.path(), ".saving"), "") << "a record of the cut save";
        c.change(targets);
        struct stat before{};
        const bool exists = ::stat(targets.linked.c_str(), &before) == 0;
        const std::string bytes = exists ? test::TempDir::read(targets.linked) : "";
        EXPECT_FALSE(InterruptedSaves::completeFor(targets.linked));
        EXPECT_TRUE(InterruptedSaves::completeAll().empty());
        struct stat after{};
        EXPECT_EQ(::stat(targets.linked.c_str(), &after) == 0, exists);
        if (exists) {
            EXPECT_EQ(test::TempDir::read(targets.linked), bytes);
            EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        }
        EXPECT_EQ(leftovers(targets.shared.dir.path()) != "", c.recordStays) << leftovers(targets.shared.dir.path());
    }
}

TEST(InterruptedSave, OnlyTheUsersOwnRecordsAreRead)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a record to another user needs root";
    const std::string old = linesOf(20000, 'o');
    const std::string text = linesOf(30000, 'n');
    TextDocument doc(utf8());
    doc.setText(text);
    SaveTargets targets(old);
    EXPECT_EQ(messageOf([&] { DocumentFile(doc, {}, failingWrite(60)).save(targets.linked); }), writeMessage(targets.linked));
    const std::string torn = test::TempDir::read(targets.linked);
    for (const std::string& name : filesIn(targets.shared.dir.path())) {
        if (name.ends_with(".redo")) {
            ASSERT_EQ(::chown(targets.shared.dir.file(name).c_str(), 65534, 65534), 0);
        }
    }
    EXPECT_FALSE(InterruptedSaves::completeFor(targets.linked));
    EXPECT_EQ(test::TempDir::read(targets.linked), torn);
    EXPECT_NE(leftovers(targets.shared.dir.path()), "") << "another user's record stays";
}

} // namespace
} // namespace pomira
