// Printed pages: the job name, page cutting and what lands on paper.
#include "editor/layout/EditorPages.h"
#include "editor/layout/FontSet.h"
#include "editor/layout/PrintFailure.h"
#include "editor/layout/PrintProgress.h"
#include "editor/text/TextDocument.h"
#include "platform/text/CodePage.h"
#include "tests/editor/LayoutTestText.h"
#include "tests/support/PdfFile.h"
#include "tests/support/TempDir.h"

#include <QPrinter>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

namespace pomira {
namespace {

// `title` and `expected` are UTF-8 literals whatever `kind` is; the kind decides how many bytes
// the characters count for.
struct JobNameCase {
    CodePage::Kind kind;
    const char* title;
    const char* expected;
};

// The 31 bytes are counted in the document's code page, so one title can be cut in UTF-8 and stay
// whole in CP932. The path ending in a.txt is 32 bytes and loses its last letter; in the third
// path a ninth 3-byte character would end at 32, so the name stops at 29.
TEST(JobName, IsCutToAtMost31BytesOnAWholeCharacter)
{
    const JobNameCase cases[] = {
        {CodePage::Kind::Utf8, "無題", "無題"},
        {CodePage::Kind::Cp932, "無題", "無題"},
        {CodePage::Kind::Utf8, "/home/user/documents/notes/a.txt", "/home/user/documents/notes/a.tx"},
        // 41 bytes in UTF-8: after "/tmp/" eight 3-byte characters fit.
        {CodePage::Kind::Utf8, "/tmp/縦書きの長い名前の文書.txt", "/tmp/縦書きの長い名前"},
        // The same path in CP932 is 29 bytes and stays whole.
        {CodePage::Kind::Cp932, "/tmp/縦書きの長い名前の文書.txt", "/tmp/縦書きの長い名前の文書.txt"},
        // CP932: 30 bytes of path, then a double-byte character that would end at byte 32.
        {CodePage::Kind::Cp932, "/home/user/a/b/c/d/e/f/g/h/ij/漢字.txt", "/home/user/a/b/c/d/e/f/g/h/ij/"},
        {CodePage::Kind::Cp932, "/home/user/a/b/c/d/e/f/g/h/i/漢字.txt", "/home/user/a/b/c/d/e/f/g/h/i/漢"},
        // Half-width katakana are single bytes in CP932.
        {CodePage::Kind::Cp932, "ﾎﾟﾐﾗﾎﾟﾐﾗﾎﾟﾐﾗﾎﾟﾐﾗﾎﾟﾐﾗﾎﾟﾐﾗﾎﾟﾐﾗﾎﾟﾐﾗﾎﾟﾐﾗ", "ﾎﾟﾐﾗﾎﾟﾐﾗﾎﾟﾐﾗﾎﾟﾐﾗﾎﾟﾐﾗﾎﾟﾐﾗﾎﾟﾐﾗﾎﾟﾐ"},
        {CodePage::Kind::Utf8, "", ""},
    };
    for (const JobNameCase& c : cases) {
        CodePage codePage(c.kind);
        const QString name = EditorPages::jobName(QString::fromUtf8(c.title), codePage);
        EXPECT_EQ(name, QString::fromUtf8(c.expected)) << c.title;
        // The name comes back as a QString, so it is encoded again to measure it in the bytes the
        // limit is about.
        EXPECT_LE(codePage.fromUnicode(name).size(), 31u) << c.title;
    }
}

TEST(JobName, NeverEndsInsideACharacterForAnyLength)
{
    // The fixed seed gives the same titles on every run, so a failure can be repeated.
    std::mt19937 random(20261220);
    // Characters of different byte lengths make the limit fall at different places inside them. 𠮷
    // is also a surrogate pair in the QString, and the second byte of ソ in CP932 has the value of
    // a backslash, so a trail byte can look like a character of its own.
    const QString pieces[] = {QStringLiteral("a"), QStringLiteral("漢"), QStringLiteral("ｶ"), QStringLiteral("𠮷"),
                              QStringLiteral("ソ"), QStringLiteral("/")};
    for (CodePage::Kind kind : {CodePage::Kind::Utf8, CodePage::Kind::Cp932}) {
        CodePage codePage(kind);
        for (int round = 0; round < 300; ++round) {
            QString title;
            // Lengths run from 0 to 29 characters, which gives empty titles, titles that fit whole
            // and titles that must be cut.
            const int length = int(random() % 30);
            for (int i = 0; i < length; ++i)
                title += pieces[random() % std::size(pieces)];
            const QString name = EditorPages::jobName(title, codePage);
            const std::string bytes = codePage.fromUnicode(name);
            const std::string all = codePage.fromUnicode(title);
            ASSERT_LE(bytes.size(), 31u);
            ASSERT_EQ(all.compare(0, bytes.size(), bytes), 0) << "not a prefix";
            // A title that fits whole is asked about at its own length, so the end of the text has
            // to count as a character start too.
            ASSERT_TRUE(codePage.isCharStart(all, bytes.size()));
            // As long as the next character would not fit.
            if (bytes.size() < all.size()) {
                ASSERT_GT(codePage.nextCharStart(all, bytes.size()), 31u);
            }
        }
    }
}

// Page cutting on a page of a fixed size, without a device.
class PageCutting : public ::testing::Test {
protected:
    struct Result {
        int pages = 0;
        std::vector<EditorPages::Column> columns;
    };
    // Lays `text` out and collects the columns and the page count. A `pieceBytes` of 0 keeps the
    // layout's own piece size. Each call replaces the document's text, so one test can cut several
    // texts in turn.
    Result cut(const std::string& text, QSizeF page = QSizeF(600, 400), size_t pieceBytes = 0)
    {
        document.setText(text);
        EditorPages pages(document, font, 96, page);
        if (pieceBytes > 0)
            pages.SetPieceBytes(pieceBytes);
        Result result;
        int announced = 0;
        // The second callback is told of each page after the first, by its index from 0. The check
        // inside wants 1, 2, 3 and so on without a gap or a repeat.
        result.pages = pages.run(
            nullptr, [&](const EditorPages::Column& c) { result.columns.push_back(c); },
            [&](int next) { EXPECT_EQ(next, ++announced); });
        // The first page is not announced, so three pages mean two announcements.
        EXPECT_EQ(announced + 1, result.pages);
        return result;
    }

    TextDocument document{CodePage::current()};
    EditorFont font;
};

// Even with no text there is one column, of length 0, and it is what gives the job its page.
TEST_F(PageCutting, AnEmptyDocumentIsOneBlankPage)
{
    const Result r = cut("");
    EXPECT_EQ(r.pages, 1);
    ASSERT_EQ(r.columns.size(), 1u);
    EXPECT_EQ(r.columns[0].length, 0);
}

// Follows the columns in the order they are reported: a new page must start flush with the right
// edge, and within a page the right edge of each column must be the left edge of the one before
// it, with neither gap nor overlap.
TEST_F(PageCutting, ColumnsRunRightToLeftFromTheTopRightOfEveryPage)
{
    std::string text;
    for (int i = 0; i < 80; ++i)
        text += "行" + std::to_string(i) + "：縦書きの文章がここに続いて、下端で折り返されて次の列へ進みます。\r\n";
    const QSizeF page(600, 400);
    const Result r = cut(text, page);
    ASSERT_GT(r.pages, 2);
    // Starting at -1 makes the first column count as a page change, so page 0 gets the same checks
    // as the later ones.
    int page0 = -1;
    double lastLeft = 0;
    for (const EditorPages::Column& c : r.columns) {
        EXPECT_GE(c.rect.left(), 0);
        EXPECT_EQ(c.rect.top(), 0);
        EXPECT_LE(c.rect.bottom(), page.height());
        if (c.page != page0) {
            EXPECT_EQ(c.page, page0 + 1);
            EXPECT_DOUBLE_EQ(c.rect.right(), page.width()) << "page " << c.page << " starts elsewhere";
            page0 = c.page;
        } else {
            EXPECT_DOUBLE_EQ(c.rect.right(), lastLeft);
        }
        lastLeft = c.rect.left();
    }
    EXPECT_EQ(page0 + 1, r.pages);
    // Every page but the last is full: the next column would not have fitted.
    for (size_t i = 1; i < r.columns.size(); ++i) {
        if (r.columns[i].page != r.columns[i - 1].page) {
            // The page begins at x = 0, so the left edge of its last column is also the width
            // still free. Less than one column's width there means that another could not have
            // fitted.
            EXPECT_LT(r.columns[i - 1].rect.left(), r.columns[i - 1].rect.width());
        }
    }
}

// Puts the text together again from the columns. Columns of one wrapped line must follow each
// other without a gap, and between lines exactly one line break may be left out.
TEST_F(PageCutting, TheColumnsHoldTheWholeTextInOrderWrappedAtTheBottom)
{
    std::mt19937 random(7);
    const char* words[] = {"あ", "漢字", "ｶﾀｶﾅ", "ABC", "、", "。", "𠮷", "ー"};
    std::string text;
    for (int line = 0; line < 40; ++line) {
        // A line may get 0 words, which puts two line breaks next to each other.
        const int n = int(random() % 60);
        for (int i = 0; i < n; ++i)
            text += words[random() % std::size(words)];
        // The last line has no break, because a break after the last column would not be added by
        // the loop below and the joined text would come out short.
        if (line < 39)
            text += "\r\n";
    }
    const Result r = cut(text, QSizeF(300, 200));
    std::string joined;
    TextPos expected = 0;
    for (const EditorPages::Column& c : r.columns) {
        // One line break at most is stepped over for each column. An empty line therefore needs a
        // column of its own, or the start check after this block fails.
        if (c.start != expected) {
            ASSERT_EQ(text.compare(size_t(expected), 2, "\r\n"), 0) << "gap at " << expected;
            joined += "\r\n";
            expected += 2;
        }
        ASSERT_EQ(c.start, expected);
        joined += text.substr(size_t(c.start), size_t(c.length));
        expected = c.start + c.length;
    }
    EXPECT_EQ(joined, text);
}

// A long line may be laid out piece by piece, but where the pieces end must not show: each column
// has to start and end where it does when the line is laid out as a whole.
TEST_F(PageCutting, ALongLinePrintsTheColumnsOfItsWholeLayoutWhateverThePieceSize)
{
    std::mt19937 random(15);
    const char* words[] = {"吾輩は猫である", "。", "」", "「", "ちょっ", "ABC123", "Word ", "\t", "――", "𠮷"};
    std::string line;
    while (line.size() < 6000)
        line += words[random() % std::size(words)];
    const std::string text = "前\r\n" + line + "\r\n後";
    // A piece size of 1 MiB is far above the roughly 6000 bytes of the line, so this run lays it
    // out in one go and serves as the reference for the small pieces.
    const Result whole = cut(text, QSizeF(300, 200), 1 << 20);
    for (const size_t piece : {50u, 333u}) {
        const Result pieces = cut(text, QSizeF(300, 200), piece);
        ASSERT_EQ(pieces.columns.size(), whole.columns.size()) << "pieces of " << piece;
        EXPECT_EQ(pieces.pages, whole.pages);
        for (size_t k = 0; k < whole.columns.size(); ++k) {
            ASSERT_EQ(pieces.columns[k].start, whole.columns[k].start) << "column " << k;
            ASSERT_EQ(pieces.columns[k].length, whole.columns[k].length) << "column " << k;
        }
    }
}

// A break at the very end opens no further column. If it did, a page filled exactly by its lines
// would be followed by a blank one.
TEST_F(PageCutting, AFinalLineBreakStartsNoExtraPage)
{
    std::string many;
    for (int i = 0; i < 200; ++i)
        many += "字\r\n";
    const Result r = cut(many);
    // The number of columns a page takes is measured rather than written down, so the test holds
    // for whatever column width the font gives.
    const auto perPage = std::count_if(r.columns.begin(), r.columns.end(), [](const auto& c) { return c.page == 0; });
    ASSERT_GT(perPage, 1);
    // Exactly one page of one-character lines, each with its line break.
    std::string text;
    for (int i = 0; i < perPage; ++i)
        text += "字\r\n";
    EXPECT_EQ(cut(text).pages, 1);
    // One more character after the last break needs a column, and the full page has no room for
    // it. This shows that the page above was really full.
    EXPECT_EQ(cut(text + "字").pages, 2);
}

// The expected numbers are pairs, one for each line: 9 + 3 and 9 + 3 for the two lines of twelve
// characters, 10 + 1 for the line of eleven.
TEST_F(PageCutting, PrintedColumnsKeepTheScreensKinsokuAndPunctuationSpacing)
{
    // A page exactly ten cells tall (16 px characters at 96 dpi).
    const double em = FontSet::pixelSizeFor(font, 96);
    const Result r = cut("一二三四五六七八九十。」\r\n一二三四五六七八九……。\r\n一二三四五六七八。」あ", QSizeF(600, 10 * em));
    std::vector<int> characters;
    for (const EditorPages::Column& c : r.columns)
        characters.push_back(int(document.codePage().toUnicode(document.text(c.start, c.length)).size()));
    // 」 may not start a column after a hanging 。; …… may; 。」 share a cell, so ten fit.
    EXPECT_EQ(characters, (std::vector<int>{9, 3, 9, 3, 10, 1}));
}

// Each page takes at least one column even when it does not fit, so three lines on a page 3 pixels
// wide make three pages.
TEST_F(PageCutting, APageNarrowerThanAColumnStillTakesOneColumnPerPage)
{
    const Result r = cut("一\r\n二\r\n三", QSizeF(3, 400));
    EXPECT_EQ(r.pages, 3);
}

// Printing to a PDF through QPrinter, looked at with poppler.
class PdfPrinting : public ::testing::Test {
protected:
    // The page is A6 with 10 mm margins at 300 dpi. The tests work out from these margins where
    // ink may appear in the rendered image.
    PdfPrinting()
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setResolution(300);
        printer.setPageSize(QPageSize(QPageSize::A6));
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    }
    // Members are built in this order: `pdf` needs `dir`, and the constructor's body needs `pdf`
    // and `printer`. On the way out the printer goes before the folder it writes to.
    test::TempDir dir;
    QString pdf = QString::fromStdString(dir.file("out.pdf"));
    QPrinter printer{QPrinter::HighResolution};
    TextDocument document{CodePage::current()};
    EditorFont font;
};

TEST_F(PdfPrinting, AnEmptyDocumentPrintsOneBlankPage)
{
    EditorPages::print(document, font, QStringLiteral("無題"), printer);
    const auto info = test::pdfInfo(pdf);
    EXPECT_EQ(info.value(QStringLiteral("Pages")), QStringLiteral("1"));
    EXPECT_EQ(info.value(QStringLiteral("Title")), QStringLiteral("無題"));
    EXPECT_TRUE(test::inkBounds(test::pdfPage(pdf, 1, 50)).isNull());
}

// Counts the pages with a layout run of its own, then prints and compares. Both must use the
// printer's resolution and printable size, or the lines would wrap differently and the counts
// could differ.
TEST_F(PdfPrinting, ALongDocumentPrintsAsManyPagesAsTheLayoutNeedsEachFromTheTopRight)
{
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。\r\n";
    document.setText(text);
    EditorPages layout(document, font, printer.resolution(), QSizeF(printer.width(), printer.height()));
    // Without callbacks the run just counts the pages.
    const int expected = layout.run(nullptr, nullptr, nullptr);
    ASSERT_GT(expected, 1);

    EditorPages::print(document, font, QStringLiteral("猫"), printer);
    ASSERT_EQ(test::pdfInfo(pdf).value(QStringLiteral("Pages")).toInt(), expected);

    // 100 dpi: the A6 page is 413 x 583 pixels, its printable area starts 39 pixels in.
    const int margin = qRound(10 / 25.4 * 100);
    // The last page may hold few columns, but it too has to begin at the top right.
    for (int page : {1, expected}) {
        const QImage image = test::pdfPage(pdf, page, 100);
        const QRect ink = test::inkBounds(image);
        ASSERT_FALSE(ink.isNull()) << "page " << page;
        EXPECT_GE(ink.left(), margin - 2);
        EXPECT_GE(ink.top(), margin - 2);
        EXPECT_LE(ink.top(), margin + 12) << "page " << page << " does not start at the top";
        // With a width of 413 and a margin of 39, the rightmost ink must lie between 344 and 376.
        // The slack on the inside is for the space between a glyph and its column's edge.
        EXPECT_GE(ink.right(), image.width() - margin - 30) << "page " << page << " does not start at the right";
        EXPECT_LE(ink.right(), image.width() - margin + 2);
    }
}

// Five characters in one column are much taller than wide; set horizontally they would fail the
// first check, and a column started from the left the second.
TEST_F(PdfPrinting, AShortLineStandsAsOneTallNarrowColumnAtTheRight)
{
    document.setText("縦書き一行");
    EditorPages::print(document, font, QStringLiteral("一行"), printer);
    const QImage image = test::pdfPage(pdf, 1, 100);
    const QRect ink = test::inkBounds(image);
    ASSERT_FALSE(ink.isNull());
    EXPECT_GT(ink.height(), 3 * ink.width());
    EXPECT_GT(ink.left(), image.width() / 2);
}

TEST_F(PdfPrinting, NothingIsPrintedOutsideThePrintableAreaNotEvenHangingPunctuation)
{
    std::string text;
    // Every other line puts a 。 where the column is full, so it hangs below the last cell.
    for (int line = 0; line < 6; ++line) {
        // The extra い moves the 。 by one cell. A first column with an odd number of cells is
        // followed by 。 in the lines without it, one with an even number in the lines with it, so
        // the case arises for either height.
        if (line % 2)
            text += "い";
        for (int i = 0; i < 40; ++i)
            text += "あ。";
        text += "\r\n";
    }
    document.setText(text);
    EditorPages::print(document, font, QStringLiteral("句点"), printer);
    const int margin = qRound(10 / 25.4 * 100);
    const QImage image = test::pdfPage(pdf, 1, 100);
    const QRect ink = test::inkBounds(image);
    ASSERT_FALSE(ink.isNull());
    // The margin is 39 pixels at 100 dpi; one pixel more is allowed for rounding in the rendered
    // image.
    EXPECT_LE(ink.bottom(), image.height() - margin + 1);
    EXPECT_GE(ink.left(), margin - 1);
}

TEST_F(PdfPrinting, ColourEmojiPrintAsTheWindowShowsThem)
{
    // Stops here when the font cannot be loaded, as the colour checks below would say nothing
    // about the printing then.
    ASSERT_TRUE(test::loadColourEmoji()) << "fonts-noto-color-emoji is not installed";
    // One emoji a line, each in a column of its own; the family is drawn in greys.
    const struct {
        const char* text;
        bool coloured;
    } emoji[] = {{"🌡️", true}, {"👨‍👩‍👧", false}, {"🇯🇵", true}};
    std::string text;
    for (const auto& e : emoji)
        text += std::string(e.text) + "\r\n";
    document.setText(text);
    EditorPages::print(document, font, QStringLiteral("絵文字"), printer);
    constexpr int dpi = 200;
    const QImage image = test::pdfPage(pdf, 1, dpi);
    // The columns from the right of the printable area.
    const double scale = double(dpi) / printer.resolution();
    const int margin = qRound(10 / 25.4 * dpi);
    const double pitch = VerticalLayout::columnPitch(FontSet::pixelSizeFor(font, printer.resolution())) * scale;
    for (int k = 0; k < 3; ++k) {
        // Column k has its right edge k pitches left of the printable area's right edge, in the
        // order of the lines. The strip cut out is one pitch wide and two tall, enough for the
        // single emoji at its top.
        const int right = image.width() - margin - qRound(k * pitch);
        const QImage column = image.copy(QRect(right - qRound(pitch), margin, qRound(pitch), qRound(2 * pitch)));
        EXPECT_GT(test::inkBounds(column).height(), pitch / 5) << emoji[k].text << " in column " << k;
        // The family is checked for ink alone, since grey drawing has no coloured pixels to count.
        if (emoji[k].coloured) {
            EXPECT_GT(test::colouredPixels(column), 20) << emoji[k].text << " in column " << k;
        }
    }
}

// The output path lies in a folder that was never made, so the PDF cannot be opened. The failure
// must arrive as a PrintFailure before either progress call is made.
TEST_F(PdfPrinting, APrinterThatCannotStartReportsWhyAndNoPageStarts)
{
    printer.setOutputFileName(QString::fromStdString(dir.file("missing/folder/out.pdf")));
    struct Pages : PrintProgress {
        void jobStarted() override { ++started; }
        void pageStarting(int, std::int64_t, std::int64_t) override { ++pages; }
        int started = 0;
        int pages = 0;
    } progress;
    try {
        EditorPages::print(document, font, QStringLiteral("x"), printer, &progress);
        // Reached when print() returns normally; without it a missing exception would go
        // unnoticed.
        ADD_FAILURE() << "no failure raised";
    } catch (const PrintFailure& failure) {
        EXPECT_EQ(failure.reason(), PrintFailure::Reason::CannotStart);
    }
    EXPECT_EQ(progress.started + progress.pages, 0);
}

// Checks the three numbers given with each page: its index from 0, the text already printed and
// the text in all. The first page is not told, so a job of n pages makes n - 1 calls, starting
// with page 1.
TEST_F(PdfPrinting, EveryPageAfterTheFirstIsToldWithTheTextPrintedBeforeIt)
{
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。\r\n";
    document.setText(text);
    struct Pages : PrintProgress {
        void jobStarted() override { ++started; }
        void pageStarting(int page, std::int64_t printed, std::int64_t total) override
        {
            told.push_back({page, printed, total});
        }
        int started = 0;
        std::vector<std::array<std::int64_t, 3>> told;
    } progress;
    EditorPages::print(document, font, QStringLiteral("猫"), printer, &progress);
    EXPECT_EQ(progress.started, 1);
    const int pages = test::pdfInfo(pdf).value(QStringLiteral("Pages")).toInt();
    ASSERT_EQ(static_cast<int>(progress.told.size()), pages - 1);
    std::int64_t before = 0;
    for (size_t i = 0; i < progress.told.size(); ++i) {
        const auto [page, printed, total] = progress.told[i];
        EXPECT_EQ(page, static_cast<std::int64_t>(i) + 1);
        // Starting from 0, each value must be larger than the last, since every page before this
        // one has printed some text. It stays below the total because the page now starting still
        // has text to print.
        EXPECT_GT(printed, before);
        EXPECT_LT(printed, total);
        EXPECT_EQ(total, document.length());
        before = printed;
    }
}

} // namespace
} // namespace pomira
