// The icon theme files that are installed: their sizes, and that the small ones are drawn for their pixels.
#include <QColor>
#include <QImage>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

namespace pomira::test {
namespace {

QImage themeIcon(int size)
{
    return QImage(QStringLiteral(POMIRA_ICON_THEME "/%1x%1/apps/pomira.png").arg(size));
}

// The first pixel that is not fully transparent, walking from `from` by `step`.
QRgb firstOpaque(const QImage& image, QPoint from, QPoint step)
{
    for (QPoint p = from; image.rect().contains(p); p += step)
        if (qAlpha(image.pixel(p)) != 0)
            return image.pixel(p);
    return 0;
}

TEST(IconFiles, EveryPictureHasTheSizeOfItsFolder)
{
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage image = themeIcon(size);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(size, size));
        EXPECT_TRUE(image.hasAlphaChannel());
    }
}

// A picture scaled down or up blends the black edge and the red rules into grey and pink;
// the small sizes are drawn pixel by pixel, so every pixel is either clear or one standard colour.
TEST(IconFiles, SmallSizesHaveNoBlendedPixels)
{
    const QSet<QRgb> standard = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                                 0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                                 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
    for (int size : {16, 22, 24, 32}) {
        SCOPED_TRACE(size);
        const QImage image = themeIcon(size).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull());
        bool red = false;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) == 0)
                    continue;
                EXPECT_TRUE(standard.contains(pixel))
                    << x << ',' << y << ' ' << QColor::fromRgba(pixel).name(QColor::HexArgb).toStdString();
                red = red || pixel == 0xFFFF0000;
            }
        EXPECT_TRUE(red) << "the column rules are pure red";
    }
}

// At every size the sheet's edge is opaque black where it is first met from the left and from the top.
TEST(IconFiles, SheetEdgeIsSolidBlackAtEverySize)
{
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage image = themeIcon(size).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(firstOpaque(image, QPoint(0, size / 2), QPoint(1, 0)), 0xFF000000u);
        EXPECT_EQ(firstOpaque(image, QPoint(size / 3, 0), QPoint(0, 1)), 0xFF000000u);
    }
}

} // namespace
} // namespace pomira::test
