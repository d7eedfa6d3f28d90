// The program's icon as a list of flat shapes on a 32 × 32 grid in the 16 standard colours, so
// that the 32-pixel picture, the larger renderings and the scalable file are one design.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>

class QPainter;

namespace pomira {

class IconDesign {
public:
    struct Shape {
        QList<QPointF> points; // a closed polygon in grid units (0..32)
        QColor color;
    };

    IconDesign();

    const QList<Shape>& Shapes() const { return shapes_; }
    // The 16 standard colours.
    static QList<QColor> Palette();

    // The design at `size` pixels square; smooth edges unless `crisp` (pixels of the grid only).
    QImage Render(int size, bool crisp = false) const;
    // The 32 × 32 picture in at most 16 colours plus transparency.
    QImage Picture16() const;
    // Picture16() as an XPM file whose array is named MAINICON ("None" for transparent pixels).
    QByteArray Xpm() const;
    QString Svg() const;

private:
    void Paint(QPainter& painter, int size, bool crisp) const;
    void AddRect(qreal left, qreal top, qreal width, qreal height, const QColor& color);
    void AddPolygon(QList<QPointF> points, const QColor& color);

    QList<Shape> shapes_;
};

} // namespace pomira
