// The program's icon: pixel pictures for the small sizes and one scalable drawing for the rest,
// so that every size is drawn for its own pixel grid and the scalable file is the large design.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

namespace pomira {

class IconDesign {
public:
    // The sizes written, in pixels.
    static QList<int> Sizes();
    // The 16 standard colours.
    static QList<QColor> Palette();

    // The icon at `size` pixels square: a pixel picture, or the drawing snapped to the pixel grid.
    QImage Render(int size) const;
    // The 32 × 32 picture in at most 16 colours plus transparency.
    QImage Picture16() const;
    // Picture16() as an XPM file whose array is named MAINICON ("None" for transparent pixels).
    QByteArray Xpm() const;
    // The drawing on a 256-unit grid.
    QString Svg() const;
};

} // namespace pomira
