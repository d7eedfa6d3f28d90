// File names on Windows: the program's bytes are the UTF-8 of the wide-character names, so any
// name reaches the file system whole, and boxes show the system's separator.
#include "platform/desktop/DroppedFiles.h"
#include "platform/desktop/FileSystemName.h"

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

namespace pomira {
namespace {

TEST(WinFileSystemName, AnyNameBecomesUtf8WithForwardSlashes)
{
    const struct {
        QString shown;
        std::string bytes;
    } cases[] = {
        {QStringLiteral("C:\\Users\\山田\\メモ.txt"), "C:/Users/山田/メモ.txt"},
        // Outside CP932: a surrogate pair, a kanji of JIS X 0213 only, half-width kana.
        {QStringLiteral("C:/文書/𠮷野家の𩸽.txt"), "C:/文書/𠮷野家の𩸽.txt"},
        {QStringLiteral("\\\\server\\共有\\ﾒﾓ.txt"), "//server/共有/ﾒﾓ.txt"},
        {QString(), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileSystemPath(c.shown), c.bytes) << c.bytes;
        EXPECT_EQ(fileSystemDisplayName(c.bytes), QString(c.shown).replace(u'/', u'\\')) << c.bytes;
    }
}

TEST(WinFileSystemName, DisplayIsTheSameInEitherCodePage)
{
    // The names are never code-page bytes on Windows.
    const CodePage cp932(CodePage::Kind::Cp932);
    const CodePage utf8(CodePage::Kind::Utf8);
    const std::string name = "C:/表/ソ.txt"; // second bytes 0x5C in CP932
    EXPECT_EQ(fileSystemDisplayName(name, cp932), QStringLiteral("C:\\表\\ソ.txt"));
    EXPECT_EQ(fileSystemDisplayName(name, utf8), QStringLiteral("C:\\表\\ソ.txt"));
}

TEST(WinFileSystemName, DroppedFilesFromExplorerAreTheirWholeNames)
{
    // Explorer's drops reach Qt as file URLs, with the drive or the share in them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("C:/Users/山田/𠮷野家.txt")), QUrl(QStringLiteral("https://example.org/x")),
                  QUrl::fromLocalFile(QStringLiteral("//server/共有/ﾒﾓ.txt"))});
    EXPECT_EQ(droppedLocalFiles(data), (std::vector<std::string>{"C:/Users/山田/𠮷野家.txt", "//server/共有/ﾒﾓ.txt"}));
    QMimeData text;
    text.setText(QStringLiteral("C:/a.txt"));
    EXPECT_TRUE(droppedLocalFiles(text).empty());
}

} // namespace
} // namespace pomira
