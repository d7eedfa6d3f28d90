// The fallback faces on Linux: fontconfig's sorted list for the stored font, with its charsets.
#include "platform/fonts/FallbackFaces.h"

#include "platform/fonts/FontconfigFaces.h"

#include <fontconfig/fontconfig.h>

namespace pomira {

// Asks fontconfig once, in the constructor, for its sorted list and keeps that set until
// destruction; every query then reads from it by index. Indexes run from 0 to count() - 1 and are
// not checked, so a failed sort, which counts as 0, leaves none to ask for.
struct FallbackFaces::List {
    FcFontSet* sorted = nullptr;
};

FallbackFaces::FallbackFaces(const QString& name, int charset, bool bold, bool italic)
    : list_(std::make_unique<List>()), bold_(bold), italic_(italic)
{
    FcPattern* pattern = FontconfigFaces::pattern(name, charset, bold, italic);
    FcResult result = FcResultMatch;
    // FcTrue trims the list: a font that adds no characters to those before it is dropped.
    list_->sorted = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
}

FallbackFaces::~FallbackFaces()
{
    if (list_->sorted)
        FcFontSetDestroy(list_->sorted);
}

int FallbackFaces::count() const { return list_->sorted ? list_->sorted->nfont : 0; }

bool FallbackFaces::covers(int index, char32_t c) const
{
    FcCharSet* cs = nullptr;
    // The charset belongs to the font's pattern, so it is not destroyed here.
    if (FcPatternGetCharSet(list_->sorted->fonts[index], FC_CHARSET, 0, &cs) != FcResultMatch)
        return false;
    return FcCharSetHasChar(cs, c);
}

bool FallbackFaces::isColour(int index) const
{
    FcBool colour = FcFalse;
    return FcPatternGetBool(list_->sorted->fonts[index], FC_COLOR, 0, &colour) == FcResultMatch && colour != FcFalse;
}

MatchedFace FallbackFaces::face(int index) const
{
    return FontconfigFaces::describe(list_->sorted->fonts[index], bold_, italic_);
}

} // namespace pomira
