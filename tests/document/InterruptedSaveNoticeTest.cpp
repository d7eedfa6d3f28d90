// A save cut short in place is completed when its file is next opened, or at the next start, with one box each.
#include "document/InterruptedSaveNotices.h"
#include "editor/file/DocumentFile.h"
#include "editor/file/FileError.h"
#include "platform/files/FileHandle.h"
#include "platform/files/FileStatus.h"
#include "tests/document/DocumentFixture.h"
#include "tests/support/ShownNames.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace pomira::test {
namespace {

class InterruptedSaveNotice : public DocumentFixture {
protected:
    InterruptedSaveNotice()
    {
        // (Windows keeps the cache in the test prefix's own %LOCALAPPDATA%.)
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(cacheHome.path()));
        for (int i = 0; i < 3000; ++i)
            newText += "新しい行 " + std::to_string(i) + "\r\n";
    }
    ~InterruptedSaveNotice() override { qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(savedCache)); }

    // A file with a second name whose save in place failed at the 20th write into the file: part
    // new, part old.
    std::string cutShortSave(const std::string& name)
    {
        const std::string path = dir.write(name, std::string(40000, 'o'));
        std::error_code linked;
        std::filesystem::create_hard_link(TempDir::nativePath(path), TempDir::nativePath(path + ".other-name"), linked);
        EXPECT_FALSE(linked);
        const FileStatus file = FileStatus::ofPath(path);
        EXPECT_TRUE(file.exists());
        TextDocument text(edit.document().codePage());
        text.setText(newText);
        WriteHooks failing{[calls = 0, file](int fd, const void* data, size_t size) mutable -> std::ptrdiff_t {
            FileHandle borrowed(fd);
            const FileStatus written = FileStatus::of(borrowed);
            borrowed.release();
            if (written.sameFile(file) && ++calls == 20) {
                errno = EIO;
                return -1;
            }
            return ::write(fd, data, std::min<size_t>(size, 1024));
        }};
        EXPECT_THROW(DocumentFile(text, {}, failing).save(path), FileError);
        const std::string torn = TempDir::read(path);
        EXPECT_TRUE(torn != newText && torn != std::string(40000, 'o'));
        return path;
    }

    QString completedText(const std::string& path) const
    {
        return u"ﾌｧｲﾙ "_qs + test::shown(path) + u" の上書き保存が中断されていたため、保存を完了しました。"_qs;
    }

    std::string savedCache = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
    TempDir cacheHome;
    std::string newText;
};

TEST_F(InterruptedSaveNotice, OpeningTheFileCompletesItsSaveAndSaysSoOnce)
{
    const std::string path = cutShortSave("memo.txt");
    dialogs.answers.push_back(path);
    ASSERT_TRUE(run([&] { doc.open(); }));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, completedText(path));
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
    EXPECT_TRUE(TempDir::read(path) == newText);
    EXPECT_TRUE(edit.document().text() == newText);
    EXPECT_FALSE(edit.isModified());
    // Opened again, there is nothing left to complete.
    messages.shown.clear();
    doc.openDroppedFiles({path});
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(InterruptedSaveNotice, TheStartCompletesEverySaveTheCacheFolderKnows)
{
    // Both records lie beside their files; the notes in the cache folder lead the start there.
    const std::string first = cutShortSave("first.txt");
    const std::string second = cutShortSave("second.txt");
    completeInterruptedSaves(app);
    ASSERT_EQ(messages.shown.size(), 2u);
    std::vector<QString> texts{messages.shown[0].text, messages.shown[1].text};
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<QString>{completedText(first), completedText(second)}));
    EXPECT_TRUE(TempDir::read(first) == newText);
    EXPECT_TRUE(TempDir::read(second) == newText);
    messages.shown.clear();
    completeInterruptedSaves(app);
    EXPECT_TRUE(messages.shown.empty());
}

} // namespace
} // namespace pomira::test
