// Local file names out of dropped URI lists, byte for byte.
#include "platform/desktop/DroppedFiles.h"
#include "platform/desktop/FileSystemName.h"
#include "platform/desktop/UriList.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

namespace pomira {
namespace {

TEST(DroppedFiles, UriListCases)
{
    using Files = std::vector<std::string>;
    struct Case {
        const char* what;
        std::string uriList;
        Files files;
    };
    // The expected names are bytes, not text: %82%A0%ff must give 82 A0 FF although that is not
    // valid UTF-8. Escapes are decoded once, so %25c becomes %c and is not read again. Entries
    // that name no local file are dropped without stopping the ones after them, as /ok and /c
    // show.
    const Case cases[] = {
        {"one file, CR LF", "file:///home/kana/memo.txt\r\n", {"/home/kana/memo.txt"}},
        {"several, LF alone, no final break", "file:///a\nfile:///b", {"/a", "/b"}},
        {"percent escapes give the bytes", "file:///tmp/%E6%97%A5%E6%9C%AC%20%E3%83%A1%E3%83%A2.txt",
         {"/tmp/日本 メモ.txt"}},
        {"bytes that are not UTF-8 survive", "file:///tmp/%82%A0%ff.txt", {"/tmp/\x82\xa0\xff.txt"}},
        {"an escaped slash and percent", "file:///a%2Fb%25c", {"/a/b%c"}},
        {"a broken escape stays as typed", "file:///a%zz%4", {"/a%zz%4"}},
        {"localhost is this machine", "FILE://LocalHost/etc/hosts", {"/etc/hosts"}},
        {"other hosts and schemes are no local files",
         "file://server/share/a.txt\r\nhttp://example.org/a.txt\r\nsmb://x/y\r\nfile:///ok", {"/ok"}},
        {"comments and blank lines", "# from the file manager\r\n\r\n  file:///x  \r\n", {"/x"}},
        {"query and fragment are not part of the name", "file:///a.txt?x=1\nfile:///b.txt#top", {"/a.txt", "/b.txt"}},
        {"a name with a NUL names no file", "file:///a%00b\nfile:///c", {"/c"}},
        {"nothing usable", "file://\nfile:\nfile:relative\n%\n", {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(localFilesFromUriList(c.uriList), c.files) << c.what;
}

TEST(DroppedFiles, FromMimeDataPrefersTheRawList)
{
    QMimeData data;
    // The byte FF cannot occur in UTF-8, so a name that went through a QString would lose it.
    // Getting it back shows that the raw list was read.
    data.setData(QStringLiteral("text/uri-list"), QByteArray("file:///tmp/%FF.txt\r\nfile:///tmp/b.txt\r\n"));
    EXPECT_EQ(droppedLocalFiles(data), (std::vector<std::string>{"/tmp/\xff.txt", "/tmp/b.txt"}));

    QMimeData urls;
    urls.setUrls({QUrl(QStringLiteral("https://example.org/x")), QUrl::fromLocalFile(QStringLiteral("/tmp/縦.txt"))});
    EXPECT_EQ(droppedLocalFiles(urls), (std::vector<std::string>{"/tmp/縦.txt"}));

    QMimeData text;
    // Plain text that looks like a path is not taken for a dropped file.
    text.setText(QStringLiteral("/tmp/a.txt"));
    EXPECT_TRUE(droppedLocalFiles(text).empty());
}

TEST(FileSystemName, ANameQtCannotShowIsFoundAgainInItsFolder)
{
    test::TempDir dir;
    const std::string odd = dir.write("\xff\xfe-memo.txt", "x");
    const QString shown = QFile::decodeName(QByteArray::fromStdString(odd));
    // Makes sure the case is a real one: the bytes FF FE have become replacement marks, so the
    // shown name alone no longer tells them. fileSystemPath can only get them back by finding the
    // entry in the folder that is shown the same way.
    ASSERT_TRUE(shown.contains(QChar(0xFFFD)));
    EXPECT_EQ(fileSystemPath(shown), odd);

    // A new name is encoded plainly; an ordinary one is left alone.
    EXPECT_EQ(fileSystemPath(QString::fromStdString(dir.file("新しい.txt"))), dir.file("新しい.txt"));
    // No such file was written, so there is nothing to match and the shown name is encoded as it
    // stands, with its replacement mark in place of the byte FA.
    const QString unknown = QFile::decodeName(QByteArray::fromStdString(dir.file("\xfa-none")));
    EXPECT_EQ(fileSystemPath(unknown), QFile::encodeName(unknown).toStdString());
}

TEST(FileSystemName, DisplayNamesForDialogs)
{
    EXPECT_EQ(fileSystemDisplayName("/tmp/日本.txt"), u"/tmp/日本.txt");
    EXPECT_EQ(fileSystemDisplayName(""), u"");
}

TEST(FileSystemName, DisplayNamesAreUtf8FirstInEitherCodePage)
{
    // The code page matters only for bytes that are not valid UTF-8. So 日本語名 reads the same in
    // both, while 95 5C is a stray byte and a backslash in UTF-8 but the single character 表 in
    // CP932.
    const CodePage utf8(CodePage::Kind::Utf8);
    const CodePage cp932(CodePage::Kind::Cp932);
    struct Case {
        const char* bytes;
        QString inUtf8;
        QString inCp932;
    };
    const Case cases[] = {
        {"/tmp/日本語名.txt", u"/tmp/日本語名.txt"_qs, u"/tmp/日本語名.txt"_qs},
        {"/tmp/memo.txt", u"/tmp/memo.txt"_qs, u"/tmp/memo.txt"_qs},
        // 表 in Shift-JIS, whose second byte is a backslash.
        {"/tmp/\x95\x5c.txt", u"/tmp/\uFFFD\\.txt"_qs, u"/tmp/表.txt"_qs},
        // ﾒﾓ in Shift-JIS: a UTF-8 lead byte without its continuation.
        {"\xd2\xd3", u"\uFFFD\uFFFD"_qs, u"ﾒﾓ"_qs},
        // A name cut inside its last character is text in neither.
        {"/tmp/a\xe6", u"/tmp/a\uFFFD"_qs, u"/tmp/a\uFFFD"_qs},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fileSystemDisplayName(c.bytes, utf8), c.inUtf8) << c.bytes;
        EXPECT_EQ(fileSystemDisplayName(c.bytes, cp932), c.inCp932) << c.bytes;
    }
}

} // namespace
} // namespace pomira
