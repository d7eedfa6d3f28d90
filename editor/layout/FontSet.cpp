// The faces of an editor font: the matched face, the system's fallback list, a cache per character.
#include "editor/layout/FontSet.h"

#include "platform/fonts/FaceMatcher.h"
#include "platform/fonts/FallbackFaces.h"

#include <unicode/uchar.h>

#include <cmath>

namespace pomira {

namespace {

bool isWide(char32_t c)
{
    const int w = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
    return w == U_EA_WIDE || w == U_EA_FULLWIDTH || w == U_EA_AMBIGUOUS;
}

} // namespace

double FontSet::pixelSizeFor(const EditorFont& font, double dotsPerInch)
{
    return FaceMatcher::pixelSize(font.height, dotsPerInch);
}

FontSet::FontSet(const EditorFont& font, double pixelSize) : font_(font), pixelSize_(pixelSize > 0 ? pixelSize : 16)
{
    fallbacks_ = std::make_unique<FallbackFaces>(font.name, font.charset, font.bold, font.italic);
    const MatchedFace m = FaceMatcher::match(font.name, font.charset, font.bold, font.italic);
    addFace(m.file, m.index, m.family);
}

FontSet::~FontSet() = default;

int FontSet::addFace(const QString& file, int index, const QString& family)
{
    for (size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i].face->file() == file && faces_[i].face->index() == index)
            return static_cast<int>(i);
    Face f;
    f.face = FontFace::load(file, index, family);
    f.raw = f.face->rawFont(pixelSize_);
    f.scale = pixelSize_ / f.face->unitsPerEm();
    // From the file: the system's answer to a bold request carries the weight asked for.
    f.syntheticBold = font_.bold && !f.face->bold();
    faces_.push_back(std::move(f));
    return static_cast<int>(faces_.size() - 1);
}

int FontSet::japaneseFace()
{
    if (japanese_ != -2)
        return japanese_;
    japanese_ = -1;
    if (primary().face->hasKana()) {
        japanese_ = 0;
        return japanese_;
    }
    for (int i = 0; i < fallbacks_->count(); ++i) {
        if (fallbacks_->covers(i, 0x3042) && fallbacks_->covers(i, 0x6F22)) {
            const MatchedFace m = fallbacks_->face(i);
            japanese_ = addFace(m.file, m.index, m.family);
            break;
        }
    }
    return japanese_;
}

int FontSet::fallbackFor(char32_t c)
{
    for (int i = 0; i < fallbacks_->count(); ++i) {
        if (fallbacks_->covers(i, c)) {
            const MatchedFace m = fallbacks_->face(i);
            const int index = addFace(m.file, m.index, m.family);
            if (face(index).face->hasGlyph(c))
                return index;
        }
    }
    return 0;
}

int FontSet::faceFor(char32_t c)
{
    if (c < 0x80 && primary().face->hasGlyph(c))
        return 0;
    const auto found = perChar_.constFind(c);
    if (found != perChar_.cend())
        return *found;
    int index = -1;
    if (!primary().face->hasKana() && isWide(c)) {
        const int j = japaneseFace();
        if (j >= 0 && face(j).face->hasGlyph(c))
            index = j;
    }
    if (index < 0)
        index = primary().face->hasGlyph(c) ? 0 : fallbackFor(c);
    perChar_.insert(c, index);
    return index;
}

QFont FontSet::qfont() const
{
    MatchedFace shown;
    shown.family = primary().face->family();
    shown.bold = font_.bold;
    shown.italic = font_.italic;
    QFont f = FaceMatcher::toQFont(shown, qMax(1, static_cast<int>(std::lround(pixelSize_))));
    f.setUnderline(font_.underline);
    f.setStrikeOut(font_.strikeOut);
    return f;
}

} // namespace pomira
