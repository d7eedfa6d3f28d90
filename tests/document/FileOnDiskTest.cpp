// The open document's file on disk: huge, linked, protected, deleted or changed behind the program's back.
#include "tests/support/MainWindowFixture.h"
#include "tests/support/WithoutRootRights.h"

#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace pomira::test {
namespace {

// The size of the huge single line in MB: POMIRA_HUGE_LINE_MB, else 100 (16 under the sanitizers,
// which make every byte several times dearer).
size_t hugeLineBytes()
{
    // atoi returns 0 for text that does not start with a number, so an unset, non-numeric, zero or
    // negative value falls through to the defaults below. The shift turns MB into bytes: 16
    // becomes 16 × 1048576 = 16777216.
    if (const char* mb = std::getenv("POMIRA_HUGE_LINE_MB"); mb && std::atoi(mb) > 0)
        return static_cast<size_t>(std::atoi(mb)) << 20;
#if defined(__SANITIZE_ADDRESS__)
    return size_t(16) << 20;
#else
    return size_t(100) << 20;
#endif
}

TEST(FileOnDisk, AHugeSingleLineOpensShowsAndSavesBack)
{
    TempDir dir;
    std::string line;
    line.reserve(hugeLineBytes());
    const std::string piece = "縦書きの長い行、Long line 123\t";
    while (line.size() + piece.size() <= hugeLineBytes())
        line += piece;
    const std::string path = dir.write("huge.txt", line);

    MainWindowFixture f;
    f.create({path});
    EXPECT_TRUE(f.messages.shown.empty());
    ASSERT_EQ(f.form->editor()->document().length(), static_cast<TextPos>(line.size()));
    EXPECT_EQ(f.form->editor()->document().lineCount(), 1);
    EXPECT_TRUE(f.paints());
    // Wrapping lays the line out in many columns; the end of the line can be shown.
    f.form->findChild<QAction*>("wordWrapAction")->trigger();
    f.form->editor()->setSelectionStart(static_cast<TextPos>(line.size()));
    EXPECT_TRUE(f.paints());
    f.form->findChild<QAction*>("wordWrapAction")->trigger();

    f.form->findChild<QAction*>("saveAction")->trigger();
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_TRUE(TempDir::read(path) == line) << "the saved file differs";
}

TEST(FileOnDisk, SavingThroughASymbolicLinkWritesTheTargetAndKeepsTheLink)
{
    TempDir dir;
    const std::string target = dir.write("target.txt", "old\n");
    const std::string link = dir.file("link.txt");
    ASSERT_EQ(::symlink("target.txt", link.c_str()), 0);
    MainWindowFixture f;
    f.create({link});
    EXPECT_EQ(f.form->fileName(), link);
    f.form->editor()->setSelectionStart(f.form->editor()->document().length());
    f.form->editor()->replaceSelection("new");
    f.form->findChild<QAction*>("saveAction")->trigger();
    EXPECT_TRUE(f.messages.shown.empty());
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(TempDir::read(target), "old\r\nnew");
}

TEST(FileOnDisk, AFileDeletedWhileOpenIsWrittenAgainOnSave)
{
    TempDir dir;
    const std::string path = dir.write("gone.txt", "text");
    MainWindowFixture f;
    f.create({path});
    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_TRUE(f.paints());
    f.form->editor()->replaceSelection(">");
    f.form->findChild<QAction*>("saveAction")->trigger();
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_EQ(TempDir::read(path), ">text");
    EXPECT_FALSE(f.form->editor()->isModified());
}

TEST(FileOnDisk, AFileChangedOnDiskWhileOpenIsOverwrittenOnlyOnceTheUserSaysYes)
{
    TempDir dir;
    const std::string path = dir.write("changed.txt", "line one\nline two\n");
    MainWindowFixture f;
    f.create({path});
    // Another program shortens it, then replaces it altogether.
    ASSERT_EQ(::truncate(path.c_str(), 3), 0);
    EXPECT_TRUE(f.paints());
    dir.write("changed.txt", std::string(10000, 'z'));
    EXPECT_TRUE(f.paints());
    f.form->editor()->setSelectionStart(f.form->editor()->document().length());
    f.form->editor()->replaceSelection("three");
    f.messages.answers = {MessageAnswer::Yes};
    f.form->findChild<QAction*>("saveAction")->trigger();
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(TempDir::read(path), "line one\r\nline two\r\nthree");
}

TEST(FileOnDisk, AReadOnlyFileOpensButIsNotOverwritten)
{
    TempDir dir;
    const std::string path = dir.write("ro.txt", "keep\n");
    ::chmod(path.c_str(), 0444);
    MainWindowFixture f;
    f.create({path});
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_EQ(f.text(), "keep\r\n");
    f.form->editor()->replaceSelection("x");
    f.form->findChild<QAction*>("saveAction")->trigger();
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].text, QStringLiteral("ﾌｧｲﾙ ") + QString::fromStdString(path) +
                                            QStringLiteral(" を作成できません."));
    EXPECT_EQ(TempDir::read(path), "keep\n");
    EXPECT_TRUE(f.form->editor()->isModified());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

TEST(FileOnDisk, AReadOnlyFolderStillSavesAWritableFileInPlace)
{
    withoutRootRights([] {
        TempDir dir;
        // The record of the new text goes to the user's cache folder, which this user must own.
        TempDir cache;
        const std::string savedCache = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
        ::setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
        const std::string path = dir.write("in-ro.txt", "keep");
        MainWindowFixture f;
        f.create({path});
        ::chmod(dir.path().c_str(), 0555);
        f.form->editor()->replaceSelection("x");
        f.form->findChild<QAction*>("saveAction")->trigger();
        ::chmod(dir.path().c_str(), 0755);
        EXPECT_TRUE(f.messages.shown.empty());
        EXPECT_EQ(TempDir::read(path), "xkeep");
        EXPECT_FALSE(f.form->editor()->isModified());
        ::setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
    });
}

} // namespace
} // namespace pomira::test
