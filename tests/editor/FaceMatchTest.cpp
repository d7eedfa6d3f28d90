// One face for a stored font in the editor, on its pages and in the font dialog; synthetic bold.
#include "editor/layout/EditorPages.h"
#include "editor/layout/FontSet.h"
#include "editor/layout/Shaper.h"
#include "editor/view/VerticalTextEdit.h"
#include "editor/layout/VerticalLayout.h"
#include "platform/text/CodePage.h"
#include "platform/fonts/FaceMatcher.h"
#include "platform/dialogs/FontDialogWindow.h"

#include <QFontComboBox>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <gtest/gtest.h>

namespace pomira {
namespace {

constexpr double kEm = 32;

EditorFont fontOf(const char* name, bool bold, bool italic = false)
{
    EditorFont font;
    font.name = QString::fromUtf8(name);
    font.bold = bold;
    font.italic = italic;
    return font;
}

// The ink of `image`: its bounding box and the number of dark pixels.
struct Ink {
    QRect box;
    int pixels = 0;
};

Ink inkOf(const QImage& image)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                ink.box |= QRect(x, y, 1, 1);
                ++ink.pixels;
            }
    return ink;
}

const CodePage& utf8()
{
    static const CodePage cp(CodePage::Kind::Utf8);
    return cp;
}

// One column of `text` in `font`, painted at a 32 px em.
Ink columnInk(const EditorFont& font, std::string_view text)
{
    const auto fonts = std::make_shared<FontSet>(font, kEm);
    Shaper shaper;
    const auto layout = VerticalLayout::layout(text, utf8(), fonts, {}, shaper);
    QImage image(static_cast<int>(4 * kEm), static_cast<int>(2 * kEm + layout->columnLength(0)), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        layout->paintColumn(painter, 0, QPointF(2 * kEm, kEm), Qt::black);
    }
    return inkOf(image);
}

// A page of `text` as the printer pages lay it out at 192 dpi.
Ink pageInk(const EditorFont& font, std::string_view text)
{
    TextDocument document{utf8()};
    document.setText(text);
    QImage image(400, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        EditorPages pages(document, font, 192, QSizeF(image.size()));
        pages.run(&painter, {}, {});
    }
    return inkOf(image);
}

// Faces without a bold member (fontconfig answers a bold request with the regular file and the
// weight asked for) are drawn bold by the editor itself, on screen and on the page alike.
TEST(SyntheticBold, FacesWithoutABoldMemberAreDrawnBold)
{
    const std::string text = "永あ漢字Ab";
    for (const char* name : {"FixedSys", "IPAGothic", "IPAexMincho", "IPAex明朝"}) {
        SCOPED_TRACE(name);
        const FontSet bold(fontOf(name, true), kEm);
        EXPECT_FALSE(bold.primary().face->bold());
        EXPECT_TRUE(bold.primary().syntheticBold);
        EXPECT_FALSE(FontSet(fontOf(name, false), kEm).primary().syntheticBold);

        const Ink regular = columnInk(fontOf(name, false), text);
        const Ink heavy = columnInk(fontOf(name, true), text);
        EXPECT_GT(heavy.box.width(), regular.box.width());
        EXPECT_GT(heavy.pixels, regular.pixels * 11 / 10);
        EXPECT_NEAR(heavy.box.top(), regular.box.top(), 1); // thicker, not moved down the column

        const Ink pageRegular = pageInk(fontOf(name, false), text);
        const Ink pageHeavy = pageInk(fontOf(name, true), text);
        EXPECT_GT(pageHeavy.pixels, pageRegular.pixels * 11 / 10);
    }
}

TEST(SyntheticBold, AFaceWithItsOwnBoldMemberIsNotThickenedAgain)
{
    const FontSet set(fontOf("DejaVu Sans", true), kEm);
    EXPECT_TRUE(set.primary().face->bold());
    EXPECT_FALSE(set.primary().syntheticBold);
    EXPECT_TRUE(set.primary().face->file().endsWith(QStringLiteral("DejaVuSans-Bold.ttf")));
}

QList<quint32> glyphsOf(const QRawFont& raw, const QString& text) { return raw.glyphIndexesForString(text); }

// Editor, printer pages and the dialog's sample show a stored font in the same face and styles.
TEST(FaceMatcher, EditorPagesAndTheDialogSampleAgree)
{
    struct Case {
        const char* name;
        int charset;
        bool bold;
        bool italic;
        const char* file; // the end of the file's path
    };
    const Case cases[] = {
        {"FixedSys", 128, false, false, "ipag.ttf"},
        {"FixedSys", 128, true, false, "ipag.ttf"},
        {"fixedsys", 128, true, true, "ipag.ttf"},
        {"ＭＳ ゴシック", 128, true, false, "ipag.ttf"},
        {"IPAex明朝", 128, true, false, "ipaexm.ttf"},
        {"IPAexMincho", 128, true, false, "ipaexm.ttf"},
        {"IPAexMincho", 0, false, true, "ipaexm.ttf"},
        {"DejaVu Sans", 0, true, false, "DejaVuSans-Bold.ttf"},
        {"DejaVu Sans", 0, false, false, "DejaVuSans.ttf"},
    };
    const QString sampleText = QStringLiteral("Aaあア亜");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.bold ? " bold" : "") + (c.italic ? " italic" : ""));
        EditorFont font = fontOf(c.name, c.bold, c.italic);
        font.charset = c.charset;
        const MatchedFace face = FaceMatcher::match(font.name, font.charset, font.bold, font.italic);
        EXPECT_TRUE(face.file.endsWith(QString::fromLatin1(c.file))) << face.file.toStdString();
        EXPECT_EQ(face.bold, c.bold);

        // The editor and its pages: a font set at the screen's and at the printer's resolution.
        for (double dpi : {96.0, 600.0}) {
            const FontSet set(font, FontSet::pixelSizeFor(font, dpi));
            EXPECT_EQ(set.primary().face->file(), face.file);
            EXPECT_EQ(set.primary().face->index(), face.index);
            EXPECT_EQ(set.primary().syntheticBold, face.syntheticBold());
            // It paints the file's own outlines: no other face, and no bold of Qt's on top.
            const QRawFont file(face.file, set.pixelSize());
            for (quint32 id : glyphsOf(file, QStringLiteral("あ亜A")))
                EXPECT_EQ(set.primary().raw.pathForGlyph(id).boundingRect(), file.pathForGlyph(id).boundingRect()) << id;
        }

        // The dialog's sample: a Qt font that paints the same glyphs of the same file.
        DialogFont shown{font.name, font.charset, font.height};
        shown.bold = font.bold;
        shown.italic = font.italic;
        FontDialogWindow dialog(shown, FontDialogOptions{});
        const QFont sample = dialog.sample()->font();
        EXPECT_EQ(sample.bold(), c.bold);
        EXPECT_EQ(sample.italic(), c.italic);
        EXPECT_EQ(sample.pixelSize(), 16);
        // Qt thickens or slants a face without such a member itself; the member it starts from
        // must be the matched file.
        QFont member = sample;
        member.setBold(face.fileBold);
        member.setItalic(face.fileItalic);
        const QRawFont fromFile(face.file, 16);
        const QRawFont fromSample = QRawFont::fromFont(member);
        const QList<quint32> ids = glyphsOf(fromFile, sampleText);
        ASSERT_EQ(glyphsOf(fromSample, sampleText), ids);
        for (quint32 id : ids) // the same outlines: the same file, not one with the same glyph order
            EXPECT_EQ(fromSample.pathForGlyph(id).boundingRect(), fromFile.pathForGlyph(id).boundingRect()) << id;

        // The input method is told the same face.
        VerticalTextEdit edit;
        edit.setEditorFont(font);
        const QFont told = edit.inputMethodQuery(Qt::ImFont).value<QFont>();
        EXPECT_EQ(QFontInfo(told).family(), QFontInfo(sample).family());
        EXPECT_EQ(told.bold(), c.bold);
    }
}

TEST(FaceMatcher, TheDialogShowsTheFaceThatStandsInForAMissingOne)
{
    FontDialogWindow dialog(DialogFont{QStringLiteral("FixedSys"), 128, -16}, FontDialogOptions{});
    EXPECT_EQ(QFontInfo(QFont(dialog.familyBox()->currentText())).family(),
              QFontInfo(QFont(QStringLiteral("IPAGothic"))).family());
    EXPECT_EQ(dialog.choice().name, QStringLiteral("FixedSys"));
}

} // namespace
} // namespace pomira
