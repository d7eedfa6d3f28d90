// The clipboard's text as the Qt clipboard service reads it: formats, code pages, line breaks, limits.
#include "platform/desktop/QtClipboard.h"

#include "platform/text/CodePage.h"
#include "tests/support/ClipboardLineBreaks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace pomira {
namespace {

// Checks how QtClipboard turns clipboard data into bytes of a given code page with CRLF line
// breaks, and how it puts such bytes back. The first three tests hand a QMimeData straight to
// textOf, mostly one built by this helper, and leave the system clipboard alone. The last two go
// through setText and text on the application's clipboard, which is shared by the whole process,
// so they clear it when done. Each service is built from a CodePage that the test declares before
// it.
std::unique_ptr<QMimeData> text(const QString& t)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(t);
    return data;
}

TEST(QtClipboard, WhatCountsAsText)
{
    const CodePage utf8(CodePage::Kind::Utf8);
    const QtClipboard service(utf8);
    struct Case {
        const char* what;
        // A function rather than the data itself, since a QMimeData cannot be copied and one case
        // has to give a null pointer.
        std::function<std::unique_ptr<QMimeData>()> make;
        // nullopt says that there is no text at all; an empty string is a text of length zero.
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"plain text", [] { return text(QStringLiteral("abc")); }, "abc"},
        {"empty text", [] { return text(QString()); }, ""},
        {"embedded NUL", [] { return text(QString::fromUtf16(u"a\0b", 3)); }, std::string("a\0b", 3)},
        {"picture only",
         [] {
             auto d = std::make_unique<QMimeData>();
             QImage image(4, 4, QImage::Format_RGB32);
             image.fill(Qt::red);
             d->setImageData(image);
             return d;
         },
         std::nullopt},
        {"file list only",
         [] {
             auto d = std::make_unique<QMimeData>();
             // QMimeData::hasText() is also true for URLs, so that call alone would not tell this
             // case from real text.
             d->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/メモ.txt"))});
             return d;
         },
         std::nullopt},
        {"file list with text",
         [] {
             auto d = std::make_unique<QMimeData>();
             d->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
             d->setText(QStringLiteral("/tmp/a.txt"));
             return d;
         },
         "/tmp/a.txt"},
        {"rich text arrives plain",
         [] {
             auto d = std::make_unique<QMimeData>();
             d->setHtml(QStringLiteral("<b>bold</b>"));
             d->setText(QStringLiteral("bold"));
             return d;
         },
         "bold"},
        {"rich text only",
         [] {
             auto d = std::make_unique<QMimeData>();
             // HTML is not converted to text: without a plain text beside it, nothing counts.
             d->setHtml(QStringLiteral("<b>bold</b>"));
             return d;
         },
         std::nullopt},
        {"other data", [] {
             auto d = std::make_unique<QMimeData>();
             d->setData(QStringLiteral("application/octet-stream"), "xyz");
             return d;
         }, std::nullopt},
        {"no data", [] { return std::unique_ptr<QMimeData>(); }, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto data = c.make();
        EXPECT_EQ(service.textOf(data.get()), c.bytes) << c.what;
    }
}

TEST(QtClipboard, TextInTheCodePageWithCrLfLineBreaks)
{
    const CodePage utf8(CodePage::Kind::Utf8);
    const CodePage cp932(CodePage::Kind::Cp932);
    // LF, CRLF and CR in one text: each becomes one CRLF, and the existing pair is not doubled.
    // The Hangul letter has no place in CP932 and turns into "?".
    const auto data = text(QStringLiteral("あ\nい\r\nう\rえ한"));
    EXPECT_EQ(QtClipboard(utf8).textOf(data.get()), "あ\r\nい\r\nう\r\nえ한");
    EXPECT_EQ(QtClipboard(cp932).textOf(data.get()), "\x82\xa0\r\n\x82\xa2\r\n\x82\xa4\r\n\x82\xa6?");
}

TEST(QtClipboard, LimitGivesAPrefixOfTheWholeText)
{
    const CodePage utf8(CodePage::Kind::Utf8);
    const CodePage cp932(CodePage::Kind::Cp932);
    // Chosen so that the limits cut inside something. "12345678\r\n9" cut at 9 keeps the CR
    // without its LF, and 8 bytes of the kana in UTF-8 are two characters and two bytes of the
    // third.
    const QString samples[] = {
        QStringLiteral("12345678\r\n9"), QStringLiteral("123456789\r\n"), QStringLiteral("1234567\n\n\n"),
        QStringLiteral("あいうえおかきくけこ"), QStringLiteral("12345678𠀋x"), QStringLiteral("abc"), QString(),
    };
    for (const CodePage* cp : {&utf8, &cp932}) {
        const QtClipboard service(*cp);
        for (const QString& s : samples) {
            const auto data = text(s);
            const std::string whole = *service.textOf(data.get());
            // The limit counts converted bytes, not characters. 0 gives an empty string, not
            // nullopt, and 30 is just the length of the ten kana in UTF-8.
            for (std::size_t limit : {0u, 1u, 8u, 9u, 10u, 30u})
                EXPECT_EQ(*service.textOf(data.get(), limit), whole.substr(0, limit)) << s.toStdString() << limit;
        }
    }
}

TEST(QtClipboard, ReadsAndWritesTheSystemClipboard)
{
    const CodePage cp932(CodePage::Kind::Cp932);
    QtClipboard service(cp932);
    service.setText("\x95\x5c\r\nx"); // 表
    EXPECT_EQ(QGuiApplication::clipboard()->text(), test::onClipboard(QStringLiteral("表\nx")));
    EXPECT_EQ(service.text(), "\x95\x5c\r\nx");
    // Two bytes are one whole double-byte character here.
    EXPECT_EQ(service.text(2), "\x95\x5c");
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QGuiApplication::clipboard()->setImage(image);
    // The picture replaced the text, so the text set earlier must not come back.
    EXPECT_EQ(service.text(), std::nullopt);
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(service.text(), std::nullopt);
}

TEST(QtClipboard, TextPutOnTheClipboardHasTheSystemsLineBreaksAndReadsBackWithCrLf)
{
    const CodePage utf8(CodePage::Kind::Utf8);
    const CodePage cp932(CodePage::Kind::Cp932);
    struct Case {
        // Refers to the code pages declared above, which have to outlive the cases.
        const CodePage& codePage;
        std::string bytes;
        QByteArray plain; // text/plain as other programs on Linux read it
        std::string back; // what a paste reads again
    };
    // Single CRs and LFs do not survive the round trip: "a\rb\nc" goes out with the system's
    // breaks and comes back as "a\r\nb\r\nc".
    const Case cases[] = {
        {utf8, "一\r\n二\r\n", "一\n二\n", "一\r\n二\r\n"},
        {utf8, "\r\n\r\n", "\n\n", "\r\n\r\n"},
        {utf8, "a\rb\nc", "a\nb\nc", "a\r\nb\r\nc"},
        {utf8, "no break", "no break", "no break"},
        // 表 then ソ: second bytes 0x5C, and a line break right after a double-byte character.
        {cp932, "\x95\x5c\r\n\x83\x5c", "表\nソ", "\x95\x5c\r\n\x83\x5c"},
        {cp932, "\r\n", "\n", "\r\n"},
    };
    for (const Case& c : cases) {
        QtClipboard service(c.codePage);
        service.setText(c.bytes);
        // The data belong to the clipboard and may go with its next change, so they are fetched
        // anew after each setText.
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        // The clipboard holds UTF-8 whichever code page the service uses; onClipboard adapts the
        // expected line breaks to the system.
        EXPECT_EQ(data->data(QStringLiteral("text/plain")), test::onClipboard(QString::fromUtf8(c.plain)).toUtf8()) << c.bytes;
        EXPECT_EQ(service.text(), c.back) << c.bytes;
    }
    QGuiApplication::clipboard()->clear();
}

} // namespace
} // namespace pomira
