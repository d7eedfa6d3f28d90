// Captions, application title, save prompt and Save As proposals from a document's name.
#include "document/FileNameRules.h"
#include "tests/support/ShownNames.h"

#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace pomira {
namespace {

const CodePage& utf8()
{
    static const CodePage cp(CodePage::Kind::Utf8);
    return cp;
}

const CodePage& cp932()
{
    static const CodePage cp(CodePage::Kind::Cp932);
    return cp;
}

TEST(FileNameRules, CaptionAndApplicationTitle)
{
    struct Case {
        const CodePage& codePage;
        std::string fileName;
        QString caption;
        QString title;
    };
    const Case cases[] = {
        {utf8(), "無題", u"無題 - ﾎﾟﾐﾗ"_qs, u"無題 - ﾎﾟﾐﾗ"_qs},
        {cp932(), "\x96\xb3\x91\xe8", u"無題 - ﾎﾟﾐﾗ"_qs, u"無題 - ﾎﾟﾐﾗ"_qs},
        {utf8(), "/home/kana/文書/メモ.txt", u"/home/kana/文書/メモ.txt - ﾎﾟﾐﾗ"_qs, u"メモ.txt - ﾎﾟﾐﾗ"_qs},
        {utf8(), "doc/memo.txt", u"doc/memo.txt - ﾎﾟﾐﾗ"_qs, u"memo.txt - ﾎﾟﾐﾗ"_qs},
        {utf8(), "memo", u"memo - ﾎﾟﾐﾗ"_qs, u"memo - ﾎﾟﾐﾗ"_qs},
        // 表 is 0x95 0x5C: its second byte is a backslash, and the whole component still shows.
        {cp932(), "/doc/\x95\x5c.txt", u"/doc/表.txt - ﾎﾟﾐﾗ"_qs, u"表.txt - ﾎﾟﾐﾗ"_qs},
        {cp932(), "/doc/\x95\x5c\\\x95\x5c", u"/doc/表\\表 - ﾎﾟﾐﾗ"_qs, u"表\\表 - ﾎﾟﾐﾗ"_qs},
        // A backslash is an ordinary character of a name here.
        {utf8(), "/doc/a\\b.txt", u"/doc/a\\b.txt - ﾎﾟﾐﾗ"_qs, u"a\\b.txt - ﾎﾟﾐﾗ"_qs},
        {utf8(), "/doc/", u"/doc/ - ﾎﾟﾐﾗ"_qs, u" - ﾎﾟﾐﾗ"_qs},
        // In a Shift-JIS locale a name that is valid UTF-8 (Qt's dialogs, drops and most command
        // lines make such names) still shows as UTF-8; only other bytes go through the code page.
        {cp932(), "/home/kana/日本語名.txt", u"/home/kana/日本語名.txt - ﾎﾟﾐﾗ"_qs, u"日本語名.txt - ﾎﾟﾐﾗ"_qs},
        {cp932(), "\xd2\xd3.txt", u"ﾒﾓ.txt - ﾎﾟﾐﾗ"_qs, u"ﾒﾓ.txt - ﾎﾟﾐﾗ"_qs},
        {cp932(), "/tmp/\xff.txt", u"/tmp/\uFFFD.txt - ﾎﾟﾐﾗ"_qs, u"\uFFFD.txt - ﾎﾟﾐﾗ"_qs},
        // Bytes that are not text in the code page show as replacement marks.
        {utf8(), "/tmp/\xff\xfe.txt", u"/tmp/\uFFFD\uFFFD.txt - ﾎﾟﾐﾗ"_qs, u"\uFFFD\uFFFD.txt - ﾎﾟﾐﾗ"_qs},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowCaption(c.fileName, c.codePage), test::shown(c.caption)) << c.fileName;
        EXPECT_EQ(applicationTitle(c.fileName, c.codePage), test::shown(c.title)) << c.fileName;
    }
}

TEST(FileNameRules, UntitledMarkerIsInTheCodePage)
{
    EXPECT_EQ(untitledFileName(utf8()), "無題");
    EXPECT_EQ(untitledFileName(cp932()), "\x96\xb3\x91\xe8");
}

TEST(FileNameRules, SaveAsProposal)
{
    struct Case {
        const CodePage& codePage;
        std::string fileName;
        std::string proposal;
    };
    const Case cases[] = {
        {utf8(), "/doc/memo", "/doc/memo.txt"},
        {utf8(), "/doc/memo.txt", "/doc/memo.txt"},
        {utf8(), "/notes.d/memo", "/notes.d/memo.txt"},
        {utf8(), "/doc/memo.", "/doc/memo."},
        {utf8(), "/doc/memo.tar.gz", "/doc/memo.tar.gz"},
        {utf8(), "/doc/.profile", "/doc/.profile"},
        {utf8(), "無題", "無題.txt"},
        {utf8(), "memo", "memo.txt"},
        {cp932(), "/doc/\x95\x5c", "/doc/\x95\x5c.txt"},
        {cp932(), "/doc.d/\x95\x5c.txt", "/doc.d/\x95\x5c.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(saveAsProposal(c.fileName, c.codePage), c.proposal) << c.fileName;
}

TEST(FileNameRules, SaveChangesPromptNamesTheWholePath)
{
    EXPECT_EQ(saveChangesPrompt("/home/kana/メモ.txt", utf8()),
              test::shown(u"ﾌｧｲﾙ /home/kana/メモ.txt の内容が変更されています。\r\r変更を保存しますか？"_qs));
    EXPECT_EQ(saveChangesPrompt(untitledFileName(cp932()), cp932()),
              u"ﾌｧｲﾙ 無題 の内容が変更されています。\r\r変更を保存しますか？"_qs);
    EXPECT_EQ(saveChangesPrompt("/home/kana/日本語名.txt", cp932()),
              test::shown(u"ﾌｧｲﾙ /home/kana/日本語名.txt の内容が変更されています。\r\r変更を保存しますか？"_qs));
}

TEST(FileNameRules, BracketStarInANameShowsLiterally)
{
    QWidget window;
    window.winId(); // a native window, so the shown title can be read back
    for (const QString& caption : {u"/doc/a[*]b.txt - ﾎﾟﾐﾗ"_qs, u"[*][*] - ﾎﾟﾐﾗ"_qs, u"無題 - ﾎﾟﾐﾗ"_qs}) {
        window.setWindowTitle(escapeWindowTitle(caption));
        ASSERT_NE(window.windowHandle(), nullptr);
        EXPECT_EQ(window.windowHandle()->title(), caption);
    }
}

} // namespace
} // namespace pomira
