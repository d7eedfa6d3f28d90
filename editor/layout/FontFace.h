// One font file face as the layout uses it: HarfBuzz for shaping, metrics, glyph look-ups.
#pragma once

#include <QHash>
#include <QRawFont>
#include <QString>

#include <memory>
#include <mutex>

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace pomira {

class FontFace {
public:
    // The face `index` of `file`, shared by every font set (on any thread) that uses it.
    static std::shared_ptr<FontFace> load(const QString& file, int index, const QString& family);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const QString& file() const { return file_; }
    int index() const { return index_; }
    const QString& family() const { return family_; }
    // The file's own style (its OS/2 or head table), whatever was asked for.
    bool bold() const { return bold_; }
    bool italic() const { return italic_; }
    hb_font_t* hbFont() const { return font_; }
    int unitsPerEm() const { return upem_; }
    // A vmtx table: upright glyphs can be shaped top to bottom.
    bool hasVerticalMetrics() const { return hasVmtx_; }
    // Holds hiragana: a Japanese face.
    bool hasKana() const { return hasKana_; }
    // Draws in colour (bitmap, layered or SVG glyphs): an emoji face.
    bool isColour() const { return colour_; }
    // In font units, y up: the centre of the ideographic em box, the ascender and descender.
    double emCentral() const { return emCentral_; }
    double ascender() const { return ascender_; }
    double descender() const { return descender_; }

    bool hasGlyph(char32_t c) const;
    // True when top-to-bottom shaping swaps the glyph of `c` for a vertical form.
    bool hasVerticalAlternate(char32_t c) const;

    // A painting font of this face at `pixelSize` (glyph ids match the shaping face).
    QRawFont rawFont(double pixelSize) const;

private:
    FontFace() = default;

    QString file_;
    int index_ = 0;
    QString family_;
    bool bold_ = false;
    bool italic_ = false;
    int weight_ = 400;
    hb_blob_t* blob_ = nullptr;
    hb_face_t* face_ = nullptr;
    hb_font_t* font_ = nullptr;
    int upem_ = 1000;
    bool hasVmtx_ = false;
    bool hasKana_ = false;
    bool colour_ = false;
    double emCentral_ = 0;
    double ascender_ = 0;
    double descender_ = 0;
    mutable std::mutex alternatesMutex_; // layouts on several threads may ask at once
    mutable QHash<char32_t, bool> verticalAlternates_;
};

} // namespace pomira
