// Loading a face through HarfBuzz from its file and matching it with Qt's painting font.
#include "editor/layout/FontFace.h"

#include "platform/fonts/FaceMatcher.h"

#include <QFont>
#include <QMap>

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>

namespace pomira {

// Opens a face of a font file through HarfBuzz, reads the facts the layout asks about, and pairs
// it with a Qt font for painting. load() hands out one shared object per file and index; the glyph
// queries then use its HarfBuzz font, and rawFont() checks Qt's choice of font against the same
// face. Metrics stay in font units. The table of loaded faces and the cache of vertical alternates
// each have their own mutex, as several threads may use one face.
std::shared_ptr<FontFace> FontFace::load(const QString& file, int index, const QString& family)
{
    // Weak pointers, so the table keeps no face alive: once the last user drops it, lock() gives
    // null and the file is loaded again.
    static QMap<QString, std::weak_ptr<FontFace>> loaded;
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    // The family is not part of the key: a later caller gets the face with the family of the first
    // one.
    const QString key = file + QLatin1Char('#') + QString::number(index);
    if (auto existing = loaded.value(key).lock())
        return existing;

    std::shared_ptr<FontFace> face(new FontFace);
    face->file_ = file;
    face->index_ = index;
    face->family_ = family;
    face->blob_ = hb_blob_create_from_file_or_fail(file.toUtf8().constData());
    // The empty blob stands in for a file that cannot be read, so the calls below need no null
    // checks and hasGlyph() answers false.
    if (!face->blob_)
        face->blob_ = hb_blob_get_empty();
    face->face_ = hb_face_create(face->blob_, static_cast<unsigned>(index));
    face->font_ = hb_font_create(face->face_);
    face->upem_ = static_cast<int>(hb_face_get_upem(face->face_));
    if (face->upem_ <= 0)
        face->upem_ = 1000;
    // One HarfBuzz unit per font unit; FontSet::Face::scale later turns the results into pixels.
    hb_font_set_scale(face->font_, face->upem_, face->upem_);
    FaceMatcher::fileStyle(face->font_, &face->bold_, &face->italic_);
    face->weight_ = static_cast<int>(hb_style_get_value(face->font_, HB_STYLE_TAG_WEIGHT));

    hb_blob_t* vmtx = hb_face_reference_table(face->face_, HB_TAG('v', 'm', 't', 'x'));
    // A table the font lacks comes back as an empty blob, not as null, so the length tells.
    face->hasVmtx_ = hb_blob_get_length(vmtx) > 0;
    hb_blob_destroy(vmtx);
    face->hasKana_ = face->hasGlyph(U'あ') && face->hasGlyph(U'ア');
    face->colour_ = hb_ot_color_has_png(face->face_) || hb_ot_color_has_layers(face->face_)
                 || hb_ot_color_has_svg(face->face_);

    hb_font_extents_t extents{};
    hb_font_get_h_extents(face->font_, &extents);
    face->ascender_ = extents.ascender;
    face->descender_ = extents.descender;
    hb_position_t central = 0;
    hb_ot_layout_get_baseline_with_fallback(face->font_, HB_OT_LAYOUT_BASELINE_TAG_IDEO_EMBOX_CENTRAL,
                                            HB_DIRECTION_LTR, HB_TAG('h', 'a', 'n', 'i'), HB_TAG('J', 'A', 'N', ' '),
                                            &central);
    face->emCentral_ = central;
    loaded.insert(key, face);
    return face;
}

FontFace::~FontFace()
{
    // HarfBuzz objects are reference counted, so this gives up only the references taken in
    // load().
    hb_font_destroy(font_);
    hb_face_destroy(face_);
    hb_blob_destroy(blob_);
}

bool FontFace::hasGlyph(char32_t c) const
{
    hb_codepoint_t glyph = 0;
    // Glyph 0 is .notdef, the missing-character shape, so a mapping to it counts as no glyph.
    return hb_font_get_nominal_glyph(font_, c, &glyph) && glyph != 0;
}

bool FontFace::hasVerticalAlternate(char32_t c) const
{
    const std::lock_guard lock(alternatesMutex_);
    const auto found = verticalAlternates_.constFind(c);
    if (found != verticalAlternates_.cend())
        return *found;
    bool alternate = false;
    hb_codepoint_t nominal = 0;
    if (hasVmtx_ && hb_font_get_nominal_glyph(font_, c, &nominal)) {
        hb_buffer_t* buffer = hb_buffer_create();
        const uint32_t text[1] = {static_cast<uint32_t>(c)};
        hb_buffer_add_utf32(buffer, text, 1, 0, 1);
        // HarfBuzz applies vertical substitutions only to a vertical buffer, so the direction is
        // what makes the comparison below meaningful.
        hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
        hb_buffer_set_script(buffer, HB_SCRIPT_HAN);
        hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
        hb_shape(font_, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        // A result of several glyphs, or the same glyph the character map gives, counts as no
        // alternate.
        alternate = count == 1 && info[0].codepoint != nominal;
        hb_buffer_destroy(buffer);
    }
    verticalAlternates_.insert(c, alternate);
    return alternate;
}

QRawFont FontFace::rawFont(double pixelSize) const
{
    QFont font(family_);
    // QFont takes whole pixels, so 15.6 asks for 16 here; raw.setPixelSize() at the end puts the
    // exact size back.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    // The file's own weight and slant, so that Qt picks this member and draws no bold of its own.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight_, 1, 1000)));
    font.setItalic(italic_);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferMatch));
    font.setHintingPreference(QFont::PreferNoHinting);
    QRawFont raw = QRawFont::fromFont(font);
    // The glyph ids of the painting font must be those of the shaping face; when Qt picked
    // another file, load the file itself (which gives its first face). The IPA faces share one
    // glyph order, so the glyph ids alone do not tell a Gothic from a Mincho: the name table does.
    bool same = raw.isValid();
    if (same) {
        hb_blob_t* name = hb_face_reference_table(face_, HB_TAG('n', 'a', 'm', 'e'));
        unsigned length = 0;
        const char* data = hb_blob_get_data(name, &length);
        same = raw.fontTable("name") == QByteArray::fromRawData(data, static_cast<qsizetype>(length));
        // fromRawData() copies nothing, so the blob may be released only after the comparison.
        hb_blob_destroy(name);
    }
    if (same) {
        // Only the first probe that the shaping face has is compared; when it has none of them,
        // the name table's verdict stands.
        for (char32_t probe : {U'あ', U'A', U'0', U'?'}) {
            hb_codepoint_t glyph = 0;
            if (!hb_font_get_nominal_glyph(font_, probe, &glyph))
                continue;
            const QString s = QString::fromUcs4(&probe, 1);
            const QList<quint32> ids = raw.glyphIndexesForString(s);
            same = !ids.isEmpty() && ids.first() == glyph;
            break;
        }
    }
    if (!same)
        raw = QRawFont(file_, pixelSize, QFont::PreferNoHinting);
    raw.setPixelSize(pixelSize);
    return raw;
}

} // namespace pomira
