// The names, sizes and file styles of faces that every system's font matching shares.
#include "platform/fonts/FaceMatcher.h"

#include "platform/fonts/ScreenResolution.h"

#include <hb.h>

#include <cmath>

namespace pomira {

QString FaceMatcher::substituteFamily(const QString& name)
{
    const QString trimmed = name.trimmed();
    for (const Substitution& s : substitutions())
        if (trimmed.compare(QString::fromUtf8(s.name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(s.family);
    return trimmed;
}

double FaceMatcher::pixelSize(int height, double dotsPerInch)
{
    const double h = std::abs(static_cast<double>(height));
    return (h > 0 ? h : 16) * dotsPerInch / ScreenResolution::logicalDotsPerInch();
}

MatchedFace FaceMatcher::faceInFile(const QString& family, const QString& file, int index, bool bold, bool italic)
{
    MatchedFace m;
    m.family = family;
    m.file = file;
    m.index = index;
    if (!m.file.isEmpty()) {
        // HarfBuzz takes names in UTF-8 everywhere (on Windows it opens them as wide names).
        hb_blob_t* blob = hb_blob_create_from_file_or_fail(m.file.toUtf8().constData());
        if (blob) {
            hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(m.index));
            hb_font_t* hb = hb_font_create(face);
            fileStyle(hb, &m.fileBold, &m.fileItalic);
            hb_font_destroy(hb);
            hb_face_destroy(face);
            hb_blob_destroy(blob);
        }
    }
    m.bold = bold || m.fileBold;
    m.italic = italic || m.fileItalic;
    return m;
}

void FaceMatcher::fileStyle(hb_font_t* font, bool* bold, bool* italic)
{
    // HarfBuzz reads usWeightClass and fsSelection from OS/2, or the head table's macStyle.
    *bold = hb_style_get_value(font, HB_STYLE_TAG_WEIGHT) >= 600;
    *italic = hb_style_get_value(font, HB_STYLE_TAG_ITALIC) > 0.5f;
}

QFont FaceMatcher::toQFont(const MatchedFace& face, int pixelSize)
{
    QFont font(face.family);
    font.setPixelSize(pixelSize > 0 ? pixelSize : 1);
    font.setBold(face.bold);
    font.setItalic(face.italic);
    return font;
}

} // namespace pomira
