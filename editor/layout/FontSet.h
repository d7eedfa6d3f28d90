// The faces that show an editor font: the chosen face, a Japanese face and fallbacks per character.
#pragma once

#include "editor/layout/EditorFont.h"
#include "editor/layout/FontFace.h"

#include <QFont>
#include <QHash>
#include <QRawFont>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace pomira {

class FallbackFaces;

// Layouts on several threads may share one font set: faceFor() finds and adds faces under a lock,
// and a face, once added, stays where it is.
class FontSet {
public:
    // `pixelSize` is the em on the paint device (see pixelSizeFor). The chosen face is the one
    // FaceMatcher gives the font, as the font dialog's sample shows it.
    FontSet(const EditorFont& font, double pixelSize);
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // The em in device pixels of `font` on a device of `dotsPerInch` (the height counts pixels
    // at the screen's logical resolution, as the settings and the font dialog make it).
    static double pixelSizeFor(const EditorFont& font, double dotsPerInch);

    const EditorFont& font() const { return font_; }
    double pixelSize() const { return pixelSize_; }

    struct Face {
        std::shared_ptr<FontFace> face;
        QRawFont raw;
        double scale;        // device pixels per font unit
        bool syntheticBold;  // bold asked for, the file has none
    };
    const Face& face(int index) const { return *faces_[static_cast<size_t>(index)]; }
    const Face& primary() const { return *faces_.front(); }

    // How a variation selector asks a character to be drawn: U+FE0E as text, U+FE0F as emoji.
    enum class Presentation : uint8_t { Default, Text, Emoji };

    // The face that draws the character `c`: the chosen one, else (for wide characters when
    // the chosen face has no kana) the Japanese one, else the first fallback that has it;
    // the chosen face when none has it. Asked for text or emoji, the first of those faces that
    // draws in black or in colour, as asked, where one has it.
    int faceFor(char32_t c, Presentation presentation = Presentation::Default);

    // A QFont of the chosen face for the input method.
    QFont qfont() const;

private:
    // With the lock held.
    int knownOrLookUp(char32_t c);
    int lookUp(char32_t c);
    int presentedFace(char32_t c, Presentation presentation);
    int addFace(const QString& file, int index, const QString& family);
    int japaneseFace();
    int fallbackFor(char32_t c);

    static constexpr int kMaxFaces = 255;

    EditorFont font_;
    double pixelSize_;
    std::array<std::unique_ptr<Face>, kMaxFaces> faces_;
    int faceCount_ = 0;
    std::unique_ptr<FallbackFaces> fallbacks_;
    int japanese_ = -2; // -2 not looked up yet, -1 none
    // The face of each character of the Basic Multilingual Plane plus one (0: not looked up yet),
    // read without the lock; the other planes' and those asked for text or emoji in perChar_.
    std::unique_ptr<std::atomic<uint8_t>[]> basicPlane_;
    QHash<char32_t, int> perChar_;
    std::mutex mutex_;
};

} // namespace pomira
