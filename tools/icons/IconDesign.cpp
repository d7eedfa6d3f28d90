// The icon: a sheet of vertical writing paper with red column rules, columns of characters read
// right to left, the caret below the last one, and a brush lying across the lower right corner.
#include "tools/icons/IconDesign.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace pomira {

namespace {

// Pixel pictures: . transparent, k black, w white, r red, g gray, n navy, m maroon, o olive,
// y yellow. At 16 px one rule between two columns; from 22 px the outer rules too.
const char* const picture16[] = {
    ".kkkkkkkkkkkkk..",
    ".kwwwwwwwwwwwkg.",
    ".kwwwwwrwwwwwkg.",
    ".kwkkkwrwkkkwkg.",
    ".kwwwwwrwwwwwkg.",
    ".kwwkkwrwwkwwkgm",
    ".kwwwwwrwkkkwkmm",
    ".kwwwwwrwwkwwmm.",
    ".kwwwwwrwwwwmmg.",
    ".kwnnnwrwwwmmkg.",
    ".kwwwwwrwwyywkg.",
    ".kwwwwwrwkkwwkg.",
    ".kwwwwwwkwwwwkg.",
    ".kkkkkkkkkkkkkg.",
    "..ggggggggggggg.",
    "................",
};
const char* const picture22[] = {
    "......................",
    "..kkkkkkkkkkkkkkkkk...",
    "..kwwwwwwwwwwwwwwwkg..",
    "..kwrwwwwwrwwwwwrwkg..",
    "..kwrwkkkwrwkkkwrwkg..",
    "..kwrwwwwwrwwwwwrwkg..",
    "..kwrwwkkwrwwkwwrwkg..",
    "..kwrwwwwwrwwkkwrwkg..",
    "..kwrwwkwwrwwkwwrwkg..",
    "..kwrwwkwwrwwkwwrwkg..",
    "..kwrwkkkwrwwwwwrwkgm.",
    "..kwrwwkwwrwwkwwrwkmmm",
    "..kwrwwwwwrwkkkwrwmmm.",
    "..kwrwwwwwrwwkwwrmmm..",
    "..kwrwnnnwrwwwwwmmmg..",
    "..kwrwwwwwrwwwwyyykg..",
    "..kwrwwwwwrwwwyyrwkg..",
    "..kwrwwwwwrwwkkwrwkg..",
    "..kwwwwwwwwwwwwwwwkg..",
    "..kkkkkkkkkkkkkkkkkg..",
    "...ggggggggggggggggg..",
    "......................",
};
const char* const picture24[] = {
    "........................",
    "..kkkkkkkkkkkkkkkkkkk...",
    "..kwwwwwwwwwwwwwwwwwkg..",
    "..kwrwwwwwwrwwwwwwrwkg..",
    "..kwrwkkkkwrwkkkkwrwkg..",
    "..kwrwwwwwwrwwwwwwrwkg..",
    "..kwrwwkkkwrwwkwwwrwkg..",
    "..kwrwwwwwwrwwkkkwrwkg..",
    "..kwrwwwkwwrwwkwwwrwkg..",
    "..kwrwwwkwwrwwkwwwrwkg..",
    "..kwrwkwkwkrwwwwwwrwkg..",
    "..kwrwwwkwwrwwkwwwrwkgm.",
    "..kwrwwwkwwrwkkkkwrwkmmm",
    "..kwrwwwwwwrwwkwwwrwmmm.",
    "..kwrwwwwwwrwwkwwwrmmm..",
    "..kwrwnnnnwrwwwwwwmmmg..",
    "..kwrwwwwwwrwwwwwmmmkg..",
    "..kwrwwwwwwrwwwwyyywkg..",
    "..kwrwwwwwwrwwwyywrwkg..",
    "..kwrwwwwwwrwwkkwwrwkg..",
    "..kwwwwwwwwwwwwwwwwwkg..",
    "..kkkkkkkkkkkkkkkkkkkg..",
    "...ggggggggggggggggggg..",
    "........................",
};
// Picture16 turns this one into palette indices, so each colour used here must also be in Palette.
const char* const picture32[] = {
    "................................",
    "....kkkkkkkkkkkkkkkkkkkk........",
    "....kwwwwwwwwwwwwwwwwwwk........",
    "....kwrwwwwwwwrwwwwwwrwkgg......",
    "....kwrwkkkkwwrwkkkkwrwkgg......",
    "....kwrwwwwwwwrwwwwwwrwkgg......",
    "....kwrwwkkkwwrwwwwwwrwkgg......",
    "....kwrwwwwwwwrwwkwwwrwkgg......",
    "....kwrwwwkwwwrwwkkkwrwkgg......",
    "....kwrwwwkwwwrwwkwwwrwkgg......",
    "....kwrwkwkwkwrwwkwwwrwkgg......",
    "....kwrwwwkwwwrwwwwwwrwkgg......",
    "....kwrwwwwwwwrwwkwwwrwkgg......",
    "....kwrwwwwwwwrwkkkkwrwkgg......",
    "....kwrwnnnnnwrwwkwwwrwkgg....m.",
    "....kwrwwwwwwwrwwkwwwrwkgg...mmo",
    "....kwrwwwwwwwrwwwwwwrwkgg..mmoo",
    "....kwrwwwwwwwrwwwwwwrwkgg.mmoo.",
    "....kwrwwwwwwwrwkkkkwrwkggmmoo..",
    "....kwrwwwwwwwrwkwwkwrwkgmmoo...",
    "....kwrwwwwwwwrwkkkkwrwkmmoo....",
    "....kwrwwwwwwwrwwwwwwrwmmoo.....",
    "....kwrwwwwwwwrwwwwwwryyyy......",
    "....kwrwwwwwwwrwwwwwwyyyyg......",
    "....kwrwwwwwwwrwwwwwkkkkgg......",
    "....kwrwwwwwwwrwwwwkkrwkgg......",
    "....kwrwwwwwwwrwwwwwwrwkgg......",
    "....kwwwwwwwwwwwwwwwwwwkgg......",
    "....kkkkkkkkkkkkkkkkkkkkgg......",
    "......gggggggggggggggggggg......",
    "......gggggggggggggggggggg......",
    "................................",
};

// pixelPicture indexes rows and their characters by size alone, so rows must hold size strings of
// size characters.
struct PixelPicture {
    int size;
    const char* const* rows;
};
const PixelPicture pictures[] = {{16, picture16}, {22, picture22}, {24, picture24}, {32, picture32}};

// A character that is not a key, like the dot, becomes a transparent pixel. The opaque colours are
// exact Palette entries, which the lookup in Picture16 depends on.
QColor keyColor(char key)
{
    switch (key) {
    case 'k': return QColor(0x00, 0x00, 0x00);
    case 'w': return QColor(0xFF, 0xFF, 0xFF);
    case 'r': return QColor(0xFF, 0x00, 0x00);
    case 'g': return QColor(0x80, 0x80, 0x80);
    case 'n': return QColor(0x00, 0x00, 0x80);
    case 'm': return QColor(0x80, 0x00, 0x00);
    case 'o': return QColor(0x80, 0x80, 0x00);
    case 'y': return QColor(0xFF, 0xFF, 0x00);
    default: return QColor(Qt::transparent);
    }
}

QImage pixelPicture(const PixelPicture& picture)
{
    QImage image(picture.size, picture.size, QImage::Format_ARGB32);
    for (int y = 0; y < picture.size; ++y)
        for (int x = 0; x < picture.size; ++x)
            image.setPixelColor(x, y, keyColor(picture.rows[y][x]));
    return image;
}

// Where the drawing goes: a painter at some pixel size, or the SVG text at 256 units.
class Canvas {
public:
    virtual ~Canvas() = default;
    // The two overloads take different units: a rectangle comes in whole pixels, already snapped
    // by Drawing, and a path in units of the 256 grid. PainterCanvas therefore scales only paths,
    // and SvgCanvas scales neither because at 256 a unit is a pixel.
    virtual void fill(const QRect& rect, const QColor& color) = 0;
    virtual void fill(const QPainterPath& path, const QColor& color) = 0;
};

class PainterCanvas : public Canvas {
public:
    PainterCanvas(QPainter& painter, double scale) : painter_(painter), scale_(scale) {}
    void fill(const QRect& rect, const QColor& color) override { painter_.fillRect(rect, color); }
    void fill(const QPainterPath& path, const QColor& color) override
    {
        // Scale and antialiasing are undone after each path; otherwise a rectangle filled later,
        // already in pixels, would be scaled a second time.
        painter_.save();
        painter_.setRenderHint(QPainter::Antialiasing);
        painter_.scale(scale_, scale_);
        painter_.fillPath(path, color);
        painter_.restore();
    }

private:
    QPainter& painter_;
    double scale_;
};

QString number(double v) { return QString::number(std::round(v * 100) / 100, 'g', 8); }

QString svgColor(const QColor& color)
{
    QString s = QStringLiteral("fill=\"%1\"").arg(color.name());
    if (color.alpha() != 255)
        s += QStringLiteral(" fill-opacity=\"%1\"").arg(number(color.alphaF()));
    return s;
}

class SvgCanvas : public Canvas {
public:
    QString text;
    void fill(const QRect& rect, const QColor& color) override
    {
        text += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" %5/>\n")
                    .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).arg(svgColor(color));
    }
    void fill(const QPainterPath& path, const QColor& color) override
    {
        QString d;
        // Qt stores a cubic curve as one CurveTo element and two data elements. The first writes C
        // and its point, and the data elements fall to the last branch and add only theirs. A move
        // closes the subpath before it with Z; the last Z is added below.
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            const QString xy = number(e.x) + u',' + number(e.y);
            if (e.isMoveTo())
                d += (d.isEmpty() ? QString() : QStringLiteral("Z ")) + QStringLiteral("M") + xy + u' ';
            else if (e.isLineTo())
                d += QStringLiteral("L") + xy + u' ';
            else if (e.isCurveTo())
                d += QStringLiteral("C") + xy + u' ';
            else
                d += xy + u' ';
        }
        text += QStringLiteral("  <path d=\"%1Z\" %2/>\n").arg(d, svgColor(color));
    }
};

// The drawing on a 256-unit grid, placed on the pixels of `size`: edges of areas, and the
// positions and widths (at least one pixel) of rules and strokes fall on whole pixels.
class Drawing {
public:
    // Below 64 px three wider columns, so that a character keeps five pixels.
    Drawing(Canvas& canvas, int size)
        : canvas_(canvas), size_(size), k_(size / 256.0), columns_(size < 64 ? 3 : 4), cell_(width / columns_)
    {
    }

    void draw()
    {
        const QColor black(0x00, 0x00, 0x00);
        const QColor red(0xE0, 0x10, 0x10);
        area(44, 20, 212, 248, QColor(0x80, 0x80, 0x80)); // shadow
        area(32, 8, 200, 236, black);                      // sheet and its edge
        // The black area stays visible as a border of this width around the white: 1 pixel at 48
        // px, 6 at 256.
        const int edge = pixels(6);
        const QRect sheet = snapped(32, 8, 200, 236);
        canvas_.fill(sheet.adjusted(edge, edge, -edge, -edge), QColor(0xFF, 0xFF, 0xFF));

        // Columns of squares; the squares' lines only where they stay apart from the strokes.
        if (size_ >= 128)
            for (double y = top + cell_; y < bottom - 1; y += cell_)
                hbar(left, right, y, 2, QColor(0xF4, 0x9A, 0x9A));
        for (int column = 0; column <= columns_; ++column)
            vbar(left + cell_ * column, top, bottom, ruleWidth, red);
        hbar(left, right, top, ruleWidth, red);
        hbar(left, right, bottom, ruleWidth, red);

        // The text, read from the right column to the left; the brush covers the lower right squares.
        static const char* const text[] = {"土", "工山中", "王上田二", "一日十口"};
        // Three columns leave out the first string, so the left column shows the second one. The
        // caret uses the same index and lands, counted from 0, in row 1 with four columns and in
        // row 3 with three.
        const int skipped = int(std::size(text)) - columns_;
        for (int column = 0; column < columns_; ++column) {
            const QString glyphs = QString::fromUtf8(text[skipped + column]);
            for (int row = 0; row < glyphs.size(); ++row)
                glyph(glyphs[row], left + cell_ * column, top + cell_ * row, black);
        }
        // The caret: across the left column, below its last character.
        glyph(u'_', left, top + cell_ * double(QString::fromUtf8(text[skipped]).size()), QColor(0x00, 0x00, 0x80));

        brush();
    }

private:
    static constexpr double left = 52;
    static constexpr double top = 20;
    static constexpr double width = 128;
    static constexpr double right = left + width;
    static constexpr double bottom = top + 192;
    static constexpr double ruleWidth = 4;

    int pos(double v) const { return int(std::lround(v * k_)); }
    // A width of 4 gives 1 pixel at 48 and 64 px, 2 at 128 and 4 at 256; the lower bound keeps a
    // thin line from rounding away to nothing.
    int pixels(double v) const { return std::max(1, int(std::lround(v * k_))); }
    QRect snapped(double x0, double y0, double x1, double y1) const
    {
        // QRect takes its second point as the last pixel inside, so 1 is subtracted to make x1 and
        // y1 exclusive: 32 to 200 at 256 px is 168 pixels wide.
        return QRect(QPoint(pos(x0), pos(y0)), QPoint(pos(x1) - 1, pos(y1) - 1));
    }
    void area(double x0, double y0, double x1, double y1, const QColor& color)
    {
        canvas_.fill(snapped(x0, y0, x1, y1), color);
    }
    // A rule or stroke centred on its line, its ends reaching half its width beyond the end points.
    int start(double v, int w) const { return int(std::lround(v * k_ - w / 2.0)); }
    void hbar(double x0, double x1, double y, double w, const QColor& color)
    {
        // Both ends are rounded by start, the same way as in vbar, so crossing rules meet at their
        // corners. At 256 px a rule of width 4 from 52 to 180 starts at 50 and is 178 + 4 - 50 =
        // 132 pixels long.
        const int pw = pixels(w);
        canvas_.fill(QRect(start(x0, pw), start(y, pw), start(x1, pw) + pw - start(x0, pw), pw), color);
    }
    void vbar(double x, double y0, double y1, double w, const QColor& color)
    {
        const int pw = pixels(w);
        canvas_.fill(QRect(start(x, pw), start(y0, pw), pw, start(y1, pw) + pw - start(y0, pw)), color);
    }

    // A character of straight strokes in its square, on a 4 × 4 grid laid over the pixels inside
    // the rules with a gap of at least one pixel, so that no stroke touches a rule at any size.
    void glyph(QChar c, double x, double y, const QColor& color)
    {
        struct Stroke {
            char kind; // h: from (a, c) to (b, c); v: from (c, a) to (c, b)
            double a, b, c;
        };
        QList<Stroke> strokes;
        const auto ring = [&](double x0, double y0, double x1, double y1) {
            strokes += {{'h', x0, x1, y0}, {'h', x0, x1, y1}, {'v', y0, y1, x0}, {'v', y0, y1, x1}};
        };
        // Coordinates run from 0 to 4, rightwards and downwards. The underscore stands for the
        // caret, a single stroke along the top of its square. A character without a case leaves
        // its square blank, so a new one in the text of draw needs a case here.
        switch (c.unicode()) {
        case u'_': strokes = {{'h', 0, 4, 0}}; break;
        case u'一': strokes = {{'h', 0, 4, 2}}; break;
        case u'二': strokes = {{'h', 0.5, 3.5, 0.5}, {'h', 0, 4, 3.5}}; break;
        case u'十': strokes = {{'h', 0, 4, 1.5}, {'v', 0, 4, 2}}; break;
        case u'口': ring(0.5, 0.5, 3.5, 3.5); break;
        case u'日': ring(0.5, 0, 3.5, 4); strokes += {'h', 0.5, 3.5, 2}; break;
        case u'田': ring(0, 0, 4, 4); strokes += {{'h', 0, 4, 2}, {'v', 0, 4, 2}}; break;
        case u'中': ring(0.5, 1, 3.5, 3); strokes += {'v', 0, 4, 2}; break;
        case u'上': strokes = {{'v', 0, 4, 2}, {'h', 2, 3.5, 1.8}, {'h', 0, 4, 4}}; break;
        case u'工': strokes = {{'h', 0.5, 3.5, 0}, {'v', 0, 4, 2}, {'h', 0, 4, 4}}; break;
        case u'王': strokes = {{'h', 0.5, 3.5, 0}, {'h', 1, 3, 2}, {'h', 0, 4, 4}, {'v', 0, 4, 2}}; break;
        case u'山': strokes = {{'v', 0, 4, 2}, {'v', 1.5, 4, 0}, {'v', 1.5, 4, 4}, {'h', 0, 4, 4}}; break;
        case u'土': strokes = {{'v', 0, 4, 2}, {'h', 0.5, 3.5, 1.5}, {'h', 0, 4, 4}}; break;
        default: break;
        }
        const int rule = pixels(ruleWidth);
        const int gap = pixels(4);
        const int stroke = pixels(4);
        // Maps 0 to 4 onto the pixel where a stroke starts. first lies past the rule and the gap;
        // last leaves room for the stroke's width and another gap. For the column at 52 at 256 px
        // with 32-unit cells, first is 50 + 4 + 4 = 58 and last is 82 - 4 - 4 = 74, so 2 maps to
        // 66, and the last stroke ends at pixel 77, four free pixels before the rule at 82.
        const auto grid = [&](double from) {
            const int first = start(from, rule) + rule + gap;
            const int last = start(from + cell_, rule) - gap - stroke;
            return [first, last](double at) { return first + int(std::lround(at / 4 * (last - first))); };
        };
        const auto gx = grid(x);
        const auto gy = grid(y);
        for (const Stroke& s : strokes) {
            // The stroke's width is added to the far end, so strokes that share an end point fill
            // the corner between them.
            if (s.kind == 'h')
                canvas_.fill(QRect(gx(s.a), gy(s.c), gx(s.b) + stroke - gx(s.a), stroke), color);
            else
                canvas_.fill(QRect(gx(s.c), gy(s.a), stroke, gy(s.b) + stroke - gy(s.a)), color);
        }
    }

    // The brush, drawn along its own axis (t from the handle's end to the tip, s across) and
    // turned to lie from the upper right down to the left; its tip rests on the paper.
    void brush()
    {
        // The calls apply to a point in reverse: it is turned first and moved after. With y
        // pointing down, 135 degrees sends the t axis down and to the left, so the handle's end
        // lies at (244, 100) and the tip, t = 184, at about (113.9, 230.1).
        QTransform axis;
        axis.translate(244, 100);
        axis.rotate(135);
        const auto fill = [&](const QPainterPath& local, const QColor& color) {
            canvas_.fill(axis.map(local), color);
        };
        QPainterPath handle;
        handle.addRoundedRect(QRectF(0, -10, 112, 20), 10, 10);
        fill(handle, QColor(0x80, 0x00, 0x00));
        QPainterPath shine;
        shine.addRoundedRect(QRectF(6, -6, 100, 5), 2.5, 2.5);
        fill(shine, QColor(0xB8, 0x40, 0x40));
        // Starts 8 units before the handle ends and is drawn after it, so it covers most of the
        // handle's round end; the bristles begin at its far side, t = 128.
        QPainterPath ferrule;
        ferrule.addRect(QRectF(104, -12, 24, 24));
        fill(ferrule, QColor(0xF2, 0xC8, 0x1E));
        // The bands are left out below 64 px, where their 4 units make less than one pixel.
        for (double t : size_ >= 64 ? QList<double>{108, 120} : QList<double>{}) {
            QPainterPath band;
            band.addRect(QRectF(t, -12, 4, 24));
            fill(band, QColor(0x80, 0x80, 0x00));
        }
        QPainterPath bristles;
        bristles.moveTo(128, -12);
        bristles.cubicTo(150, -16, 166, -8, 184, 0);
        bristles.cubicTo(166, 8, 150, 16, 128, 12);
        bristles.closeSubpath();
        fill(bristles, QColor(0x10, 0x10, 0x10));
    }

    Canvas& canvas_;
    int size_;
    double k_;
    int columns_;
    // Members are initialised in the order declared here, and this one divides by columns_, so it
    // must stay after it. With 3 columns a cell is 42.67 units and at 48 px gives strokes the
    // pixels 11 to 15 in the left column; 4 columns would give only 11 to 13.
    double cell_;
};

} // namespace

QList<int> IconDesign::Sizes() { return {16, 22, 24, 32, 48, 64, 128, 256}; }


// The position of a colour is its index in Picture16 and settles the order of the keys in Xpm, so
// reordering changes both.
QList<QColor> IconDesign::Palette()
{
    return {QColor(0x00, 0x00, 0x00), QColor(0x80, 0x00, 0x00), QColor(0x00, 0x80, 0x00), QColor(0x80, 0x80, 0x00),
            QColor(0x00, 0x00, 0x80), QColor(0x80, 0x00, 0x80), QColor(0x00, 0x80, 0x80), QColor(0xC0, 0xC0, 0xC0),
            QColor(0x80, 0x80, 0x80), QColor(0xFF, 0x00, 0x00), QColor(0x00, 0xFF, 0x00), QColor(0xFF, 0xFF, 0x00),
            QColor(0x00, 0x00, 0xFF), QColor(0xFF, 0x00, 0xFF), QColor(0x00, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF)};
}

QImage IconDesign::Render(int size) const
{
    for (const PixelPicture& picture : pictures)
        if (picture.size == size)
            return pixelPicture(picture);
    // Painting happens on premultiplied pixels, and the result is converted so that both ways out
    // of Render give Format_ARGB32. The scale passed to the canvas equals the one Drawing works
    // out for itself, which keeps the brush in line with the rectangles.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    PainterCanvas canvas(painter, size / 256.0);
    Drawing(canvas, size).draw();
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage IconDesign::Picture16() const
{
    // The result is 32 pixels square despite the method's name. Render(32) has to stay a pixel
    // picture: an antialiased drawing would hold blended colours that indexOf does not find in the
    // table.
    const QImage full = Render(32);
    const QList<QColor> palette = Palette();
    QList<QRgb> table;
    for (const QColor& c : palette)
        table.append(c.rgb());
    // The entry after the palette's sixteen, index 16, is the transparent one; palette.size()
    // below refers to it.
    table.append(qRgba(0, 0, 0, 0));
    QImage picture(32, 32, QImage::Format_Indexed8);
    picture.setColorTable(table);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb pixel = full.pixel(x, y);
            const qsizetype index = qAlpha(pixel) == 0 ? palette.size() : table.indexOf(pixel);
            picture.setPixel(x, y, uint(index));
        }
    return picture;
}

QByteArray IconDesign::Xpm() const
{
    const QImage picture = Picture16();
    const QList<QRgb> table = picture.colorTable();
    // There are 18 keys for at most 17 table entries. A key is picked by rank among the used
    // indices, not by the index itself.
    const char* keys = ".#abcdefghijklmnop";
    QList<int> used;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (!used.contains(picture.pixelIndex(x, y)))
                used.append(picture.pixelIndex(x, y));
    // Sorting ties the keys to palette order and not to the first pixel that shows a colour. The
    // picture uses indices 0, 1, 3, 4, 8, 9, 11, 15 and 16, so black gets the dot, maroon the hash
    // and the transparent entry g, and the header line reads 32 32 9 1.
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
    SvgCanvas canvas;
    // At 256 one grid unit is one pixel, so the snapped rectangles need no scaling to fit the
    // viewBox, and the details kept for large sizes, the squares' lines and the ferrule's bands,
    // are included.
    Drawing(canvas, 256).draw();
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n") +
           canvas.text + QStringLiteral("</svg>\n");
}

} // namespace pomira
