// The icon: a sheet of vertical writing paper with two columns of characters and a brush.
#include "tools/icons/IconDesign.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <climits>

namespace pomira {

namespace {
const QColor black(0x00, 0x00, 0x00);
const QColor maroon(0x80, 0x00, 0x00);
const QColor olive(0x80, 0x80, 0x00);
const QColor navy(0x00, 0x00, 0x80);
const QColor silver(0xC0, 0xC0, 0xC0);
const QColor gray(0x80, 0x80, 0x80);
const QColor red(0xFF, 0x00, 0x00);
const QColor yellow(0xFF, 0xFF, 0x00);
const QColor white(0xFF, 0xFF, 0xFF);
} // namespace

QList<QColor> IconDesign::Palette()
{
    return {black, maroon, QColor(0x00, 0x80, 0x00), olive, navy, QColor(0x80, 0x00, 0x80), QColor(0x00, 0x80, 0x80),
            silver, gray, red, QColor(0x00, 0xFF, 0x00), yellow, QColor(0x00, 0x00, 0xFF), QColor(0xFF, 0x00, 0xFF),
            QColor(0x00, 0xFF, 0xFF), white};
}

IconDesign::IconDesign()
{
    // The sheet with its shadow and edge.
    AddRect(6, 3, 20, 28, gray);
    AddRect(4, 1, 20, 28, black);
    AddRect(5, 2, 18, 26, white);
    // Red column rules: two columns, read right to left.
    for (qreal x : {6.0, 14.0, 21.0})
        AddRect(x, 3, 1, 24, red);
    // Right column: four characters, each a few strokes.
    AddRect(16, 4, 4, 1, black);   // 一
    AddRect(17, 7, 1, 4, black);   // ト
    AddRect(18, 8, 2, 1, black);
    AddRect(16, 13, 4, 1, black);  // 十
    AddRect(17, 12, 1, 4, black);
    AddRect(16, 18, 1, 3, black);  // 口
    AddRect(19, 18, 1, 3, black);
    AddRect(16, 18, 4, 1, black);
    AddRect(16, 20, 4, 1, black);
    // Left column: two characters and the caret below them.
    AddRect(8, 4, 4, 1, black);    // 二
    AddRect(9, 6, 3, 1, black);
    AddRect(10, 8, 1, 4, black);   // 小
    AddRect(8, 10, 1, 1, black);
    AddRect(12, 10, 1, 1, black);
    AddRect(8, 14, 5, 1, navy);    // caret
    // The brush lying across the lower right corner: handle, binding, tip.
    AddPolygon({{30, 17}, {31, 18}, {22, 27}, {21, 26}}, maroon);
    AddPolygon({{31, 18}, {32, 19}, {23, 28}, {22, 27}}, olive);
    AddPolygon({{22, 25}, {24, 27}, {22, 29}, {20, 27}}, yellow);
    AddPolygon({{20, 27}, {22, 29}, {17, 31}, {18, 29}}, black);
}

void IconDesign::AddRect(qreal left, qreal top, qreal width, qreal height, const QColor& color)
{
    shapes_.append({{{left, top}, {left + width, top}, {left + width, top + height}, {left, top + height}}, color});
}

void IconDesign::AddPolygon(QList<QPointF> points, const QColor& color) { shapes_.append({std::move(points), color}); }

void IconDesign::Paint(QPainter& painter, int size, bool crisp) const
{
    painter.setRenderHint(QPainter::Antialiasing, !crisp);
    painter.setPen(Qt::NoPen);
    painter.scale(size / 32.0, size / 32.0);
    for (const Shape& shape : shapes_) {
        painter.setBrush(shape.color);
        painter.drawPolygon(QPolygonF(shape.points));
    }
}

QImage IconDesign::Render(int size, bool crisp) const
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Paint(painter, size, crisp);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage IconDesign::Picture16() const
{
    const QImage full = Render(32, true);
    QList<QRgb> table;
    for (const QColor& c : Palette())
        table.append(c.rgb());
    table.append(qRgba(0, 0, 0, 0));
    QImage picture(32, 32, QImage::Format_Indexed8);
    picture.setColorTable(table);
    const QList<QColor> palette = Palette();
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb pixel = full.pixel(x, y);
            int index = int(palette.size());
            if (qAlpha(pixel) >= 128) {
                int best = 0;
                int bestDistance = INT_MAX;
                for (int i = 0; i < palette.size(); ++i) {
                    const int dr = qRed(pixel) - palette[i].red();
                    const int dg = qGreen(pixel) - palette[i].green();
                    const int db = qBlue(pixel) - palette[i].blue();
                    const int distance = dr * dr + dg * dg + db * db;
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = i;
                    }
                }
                index = best;
            }
            picture.setPixel(x, y, uint(index));
        }
    }
    return picture;
}

QByteArray IconDesign::Xpm() const
{
    const QImage picture = Picture16();
    const QList<QRgb> table = picture.colorTable();
    const char* keys = ".#abcdefghijklmnop";
    QList<int> used;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (!used.contains(picture.pixelIndex(x, y)))
                used.append(picture.pixelIndex(x, y));
    std::sort(used.begin(), used.end());
    QByteArray xpm = "/* XPM */\nstatic const char* MAINICON[] = {\n";
    xpm += QByteArray("\"32 32 ") + QByteArray::number(used.size()) + " 1\",\n";
    for (qsizetype i = 0; i < used.size(); ++i) {
        const QRgb rgb = table[used[i]];
        const QByteArray colour = qAlpha(rgb) == 0 ? QByteArray("None") : QColor(rgb).name().toLatin1();
        xpm += QByteArray("\"") + keys[i] + " c " + colour + "\",\n";
    }
    for (int y = 0; y < 32; ++y) {
        xpm += '"';
        for (int x = 0; x < 32; ++x)
            xpm += keys[used.indexOf(picture.pixelIndex(x, y))];
        xpm += y == 31 ? "\"};\n" : "\",\n";
    }
    return xpm;
}

QString IconDesign::Svg() const
{
    QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">\n");
    for (const Shape& shape : shapes_) {
        QString points;
        for (const QPointF& p : shape.points)
            points += QStringLiteral("%1,%2 ").arg(p.x()).arg(p.y());
        svg += QStringLiteral("  <polygon points=\"%1\" fill=\"%2\"/>\n").arg(points.trimmed(), shape.color.name());
    }
    svg += QStringLiteral("</svg>\n");
    return svg;
}

} // namespace pomira
