// Font matching through fontconfig, FaceMatcher::match on Linux included.
#include "platform/fonts/FontconfigFaces.h"

#include <fontconfig/fontconfig.h>

namespace pomira {

namespace {

// The language whose faces stand in for a name that is not installed.
const char* languageOf(int charset)
{
    switch (charset & 0xFF) {
    case 129: // HANGEUL
    case 130: // JOHAB
        return "ko";
    case 134: // GB2312
        return "zh-cn";
    case 136: // CHINESEBIG5
        return "zh-tw";
    default:  // Shift-JIS and the rest: the program writes Japanese
        return "ja";
    }
}

// Face names that Japanese documents and settings carry, mapped to installed Japanese fonts.
// FixedSys and Terminal are bitmap monospace faces: a monospace Japanese face keeps them even.
constexpr FaceMatcher::Substitution kSubstitutions[] = {
    {"FixedSys", "IPAGothic"},
    {"Terminal", "IPAGothic"},
    {"System", "IPAGothic"},
    {"ＭＳ ゴシック", "IPAGothic"},
    {"MS Gothic", "IPAGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"MS PGothic", "IPAPGothic"},
    {"MS UI Gothic", "IPAPGothic"},
    {"ＭＳ 明朝", "IPAMincho"},
    {"MS Mincho", "IPAMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"MS PMincho", "IPAPMincho"},
    {"メイリオ", "Noto Sans CJK JP"},
    {"Meiryo", "Noto Sans CJK JP"},
    {"游ゴシック", "Noto Sans CJK JP"},
    {"游明朝", "Noto Serif CJK JP"},
};

} // namespace

std::span<const FaceMatcher::Substitution> FaceMatcher::substitutions() { return kSubstitutions; }

FcPattern* FontconfigFaces::pattern(const QString& name, int charset, bool bold, bool italic)
{
    FcInit();
    FcPattern* pattern = FcPatternCreate();
    const QByteArray family = FaceMatcher::substituteFamily(name).toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(languageOf(charset)));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

MatchedFace FontconfigFaces::describe(FcPattern* font, bool bold, bool italic)
{
    FcChar8* s = nullptr;
    QString file;
    QString family;
    if (FcPatternGetString(font, FC_FILE, 0, &s) == FcResultMatch)
        file = QString::fromUtf8(reinterpret_cast<const char*>(s));
    if (FcPatternGetString(font, FC_FAMILY, 0, &s) == FcResultMatch)
        family = QString::fromUtf8(reinterpret_cast<const char*>(s));
    int index = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch)
        index = 0;
    return FaceMatcher::faceInFile(family, file, index, bold, italic);
}

MatchedFace FaceMatcher::match(const QString& name, int charset, bool bold, bool italic)
{
    FcPattern* request = FontconfigFaces::pattern(name, charset, bold, italic);
    FcResult result = FcResultMatch;
    FcPattern* best = FcFontMatch(nullptr, request, &result);
    FcPatternDestroy(request);
    if (!best) {
        MatchedFace none;
        none.family = substituteFamily(name);
        none.bold = bold;
        none.italic = italic;
        return none;
    }
    MatchedFace m = FontconfigFaces::describe(best, bold, italic);
    FcPatternDestroy(best);
    return m;
}

} // namespace pomira
