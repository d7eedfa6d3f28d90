// The faces that show an editor font: the chosen face, a Japanese face and fallbacks per character.
#pragma once

#include "editor/layout/EditorFont.h"
#include "editor/layout/FontFace.h"

#include <QFont>
#include <QHash>
#include <QRawFont>

#include <memory>
#include <vector>

namespace pomira {

class FallbackFaces;

class FontSet {
public:
    // `pixelSize` is the em on the paint device (see pixelSizeFor). The chosen face is the one
    // FaceMatcher gives the font, as the font dialog's sample shows it.
    FontSet(const EditorFont& font, double pixelSize);
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // The em in device pixels of `font` on a device of `dotsPerInch` (the height is in
    // pixels at 96 dpi, as the settings store it).
    static double pixelSizeFor(const EditorFont& font, double dotsPerInch);

    const EditorFont& font() const { return font_; }
    double pixelSize() const { return pixelSize_; }

    struct Face {
        std::shared_ptr<FontFace> face;
        QRawFont raw;
        double scale;        // device pixels per font unit
        bool syntheticBold;  // bold asked for, the file has none
    };
    const Face& face(int index) const { return faces_[static_cast<size_t>(index)]; }
    const Face& primary() const { return faces_.front(); }

    // The face that draws the character `c`: the chosen one, else (for wide characters when
    // the chosen face has no kana) the Japanese one, else the first fallback that has it;
    // the chosen face when none has it.
    int faceFor(char32_t c);

    // A QFont of the chosen face for the input method.
    QFont qfont() const;

private:
    int addFace(const QString& file, int index, const QString& family);
    int japaneseFace();
    int fallbackFor(char32_t c);

    EditorFont font_;
    double pixelSize_;
    std::vector<Face> faces_;
    std::unique_ptr<FallbackFaces> fallbacks_;
    int japanese_ = -2; // -2 not looked up yet, -1 none
    QHash<char32_t, int> perChar_;
};

} // namespace pomira
