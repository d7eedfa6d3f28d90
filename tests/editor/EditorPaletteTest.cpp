// The editor in the colours of the running style (high contrast too): text, background, selection
// and caret follow the palette at once, the caret stays visible, and printed pages stay black on white.
#include "editor/layout/ColumnRenderer.h"
#include "editor/layout/EditorPages.h"
#include "editor/view/VerticalTextEdit.h"
#include "platform/text/CodePage.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace pomira {
namespace {

struct Colours {
    QColor base, text, highlight, highlightedText;
};

QPalette paletteOf(const Colours& c, QPalette palette = QApplication::palette())
{
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, c.base);
        palette.setColor(group, QPalette::Text, c.text);
        palette.setColor(group, QPalette::Highlight, c.highlight);
        palette.setColor(group, QPalette::HighlightedText, c.highlightedText);
    }
    return palette;
}

const Colours dark{Qt::black, Qt::white, Qt::yellow, Qt::black};
const Colours light{QColor(255, 255, 224), QColor(0, 0, 160), QColor(0, 100, 0), QColor(255, 255, 255)};

double contrast(const QColor& a, const QColor& b)
{
    const auto lum = [](const QColor& c) {
        const auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    const double la = lum(a), lb = lum(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class EditorPalette : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        edit.resize(400, 300);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &window; }));
        edit.setFocus();
        // Two full-cell squares and a full-width space in a column, the second square and the space
        // selected, then a short second line.
        edit.document().setText("■■　\r\nあ");
        edit.document().setSelection(3, 9);
    }
    void TearDown() override { QApplication::setPalette(saved); }

    QImage shot() { return edit.viewport()->grab().toImage(); }
    // How many pixels of `r` (its border left out) are `colour`.
    static int count(const QImage& image, const QRectF& r, const QColor& colour)
    {
        int n = 0;
        for (int y = static_cast<int>(r.top()) + 2; y < r.bottom() - 2; ++y)
            for (int x = static_cast<int>(r.left()) + 2; x < r.right() - 2; ++x)
                n += image.pixelColor(x, y) == colour;
        return n;
    }
    int area(const QRectF& r) const { return static_cast<int>((r.width() - 4) * (r.height() - 4)); }

    void expectDrawnIn(const Colours& c)
    {
        const QImage image = shot();
        const QRectF plain = edit.cellRect(0);
        const QRectF selected = edit.cellRect(3);
        const QRectF selectedSpace = edit.cellRect(6);
        // Background: far left, where no column stands.
        EXPECT_EQ(image.pixelColor(4, image.height() - 4), c.base);
        EXPECT_EQ(image.pixelColor(image.width() / 4, image.height() / 2), c.base);
        // A square is mostly ink: Text unselected, HighlightedText on Highlight selected.
        EXPECT_GT(count(image, plain, c.text), area(plain) / 4);
        EXPECT_EQ(count(image, plain, c.highlight), 0);
        EXPECT_GT(count(image, selected, c.highlightedText), area(selected) / 3);
        EXPECT_EQ(count(image, selected, c.text), 0);
        EXPECT_EQ(count(image, selectedSpace, c.highlight), area(selectedSpace));
    }

    // The caret bar across the top of the caret's cell: its colour, when it is drawn in one colour.
    std::optional<QColor> caretColour()
    {
        edit.setSelectionStart(9); // a caret after the space; moving it shows it at once
        const QImage image = shot();
        const QRectF cell = edit.cellRect(9);
        const int y = static_cast<int>(std::floor(cell.top()));
        std::optional<QColor> seen;
        for (int x = static_cast<int>(cell.left()) + 2; x < cell.right() - 2; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (seen && *seen != c)
                return std::nullopt;
            seen = c;
        }
        return seen;
    }

    QPalette saved = QApplication::palette();
    CodePage codePage{CodePage::Kind::Utf8};
    QWidget window; // the editor stands in a window, as in the program
    VerticalTextEdit& edit = *new VerticalTextEdit(&window, codePage);
};

TEST_F(EditorPalette, TextBackgroundAndSelectionTakeThePalettesColours)
{
    // Set on the whole application, as a desktop's high contrast theme does, or on the editor.
    for (const Colours& c : {dark, light}) {
        QApplication::setPalette(paletteOf(c));
        QCoreApplication::processEvents(); // Qt hands a new application palette to the widgets from the event loop
        expectDrawnIn(c);
    }
    QApplication::setPalette(saved);
    for (const Colours& c : {dark, light}) {
        edit.setPalette(paletteOf(c));
        expectDrawnIn(c);
    }
}

TEST_F(EditorPalette, APaletteChangeRepaintsTheWholeViewAtOnce)
{
    QRegion painted;
    struct Spy : QObject {
        QRegion& region;
        explicit Spy(QRegion& r) : region(r) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                region += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } spy(painted);
    QCoreApplication::processEvents();
    edit.viewport()->installEventFilter(&spy);
    for (const Colours& c : {dark, light}) {
        painted = QRegion();
        QApplication::setPalette(paletteOf(c));
        EXPECT_TRUE(QTest::qWaitFor([&] { return painted.contains(edit.viewport()->rect()); }));
    }
    edit.viewport()->removeEventFilter(&spy);
}

TEST_F(EditorPalette, DisabledTheEditorTakesTheDisabledColours)
{
    QPalette p = paletteOf(dark);
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(40, 40, 40));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(150, 150, 150));
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(90, 90, 0));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, QColor(20, 20, 20));
    edit.setPalette(p);
    edit.setEnabled(false);
    expectDrawnIn({QColor(40, 40, 40), QColor(150, 150, 150), QColor(90, 90, 0), QColor(20, 20, 20)});
    edit.setEnabled(true);
    expectDrawnIn(dark);
}

// After a 、 or 。 hanging below the last cell of a full column the caret stands on the viewport's
// last rows: its bar is drawn whole there, as thick as anywhere else.
TEST_F(EditorPalette, TheCaretAfterAHangingMarkAtTheBottomIsDrawnWhole)
{
    // A viewport whose columns end a whole em above its bottom: the mark's cell fills that em.
    const double em = edit.emSize();
    const int cells = 12;
    const int height = static_cast<int>(std::round(em / 2) + (cells + 1) * em);
    edit.resize(edit.width(), edit.height() + height - edit.viewport()->height());
    ASSERT_EQ(edit.viewport()->height(), height);
    for (const char* mark : {"。", "、"}) {
        SCOPED_TRACE(mark);
        std::string text;
        for (int i = 0; i < cells; ++i)
            text += "あ";
        text += mark;
        edit.document().setText(text);
        const TextPos end = edit.document().length();
        edit.setSelectionStart(end);
        const QRectF cell = edit.cellRect(end);
        ASSERT_FALSE(cell.isEmpty());
        ASSERT_LT(cell.center().x(), edit.cellRect(0).right()); // the first column: the mark hangs
        ASSERT_GT(cell.center().x(), edit.cellRect(0).left());
        const QImage image = shot();
        const QColor caret = ColumnRenderer::contrasting(edit.palette().color(QPalette::Text), edit.palette().color(QPalette::Base));
        // Rows of the bar: the caret's colour right across the cell's middle.
        int rows = 0;
        for (int y = 0; y < image.height(); ++y)
            rows += image.pixelColor(static_cast<int>(cell.center().x()), y) == caret
                    && image.pixelColor(static_cast<int>(cell.left()) + 1, y) == caret
                    && image.pixelColor(static_cast<int>(cell.right()) - 1, y) == caret;
        EXPECT_EQ(rows, static_cast<int>(ViewPainter::kCaretThickness));
    }
}

TEST_F(EditorPalette, TheCaretStandsOutAgainstTheBackground)
{
    struct Case {
        const char* what;
        Colours colours;
        ColorRef fontColour;
    };
    const Case cases[] = {
        {"dark theme", dark, kWindowTextColor},
        {"light theme", light, kWindowTextColor},
        {"black text chosen on a black background", dark, 0x000000},
        {"text colour the same as the background", {QColor(0, 0, 80), QColor(0, 0, 80), Qt::yellow, Qt::black}, kWindowTextColor},
        {"mid grey background", {QColor(128, 128, 128), QColor(120, 120, 120), Qt::yellow, Qt::black}, kWindowTextColor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorFont font = edit.editorFont();
        font.color = c.fontColour;
        edit.setEditorFont(font);
        edit.setPalette(paletteOf(c.colours));
        const std::optional<QColor> caret = caretColour();
        ASSERT_TRUE(caret.has_value()) << "the caret bar is not one colour";
        EXPECT_GE(contrast(*caret, c.colours.base), 3.0) << caret->name().toStdString();
        if (contrast(c.colours.text, c.colours.base) >= 3) {
            EXPECT_EQ(*caret, c.colours.text);
        }
    }
}

TEST_F(EditorPalette, PrintedPagesStayBlackOnWhiteWhateverTheScreenShows)
{
    const auto print = [this] {
        QImage page(400, 300, QImage::Format_RGB32);
        page.fill(Qt::white);
        EditorPages pages(edit.document(), edit.editorFont(), 96, page.size());
        QPainter painter(&page);
        pages.run(&painter, [](const EditorPages::Column&) {}, [](int) {});
        return page;
    };
    const QImage plain = print();
    int ink = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            ink += plain.pixelColor(x, y) == QColor(Qt::black);
    EXPECT_GT(ink, 100);
    QApplication::setPalette(paletteOf({QColor(0, 0, 128), Qt::yellow, Qt::magenta, Qt::cyan}));
    QCoreApplication::processEvents();
    EXPECT_EQ(print(), plain);
}

} // namespace
} // namespace pomira
