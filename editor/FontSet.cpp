// Font matching through fontconfig: substitutions, the sorted fallback list, a cache per character.
#include "editor/FontSet.h"

#include <fontconfig/fontconfig.h>
#include <unicode/uchar.h>

#include <cmath>

namespace pomira {

namespace {

// Chooses a font face for each character of the text. The constructor asks fontconfig for the best
// match, which becomes face 0, the primary one, and for a sorted list of fallbacks. faceFor() then
// tries the primary face, a Japanese face for wide characters, or the sorted list, and remembers
// the answer. Faces are loaded when first needed and appended by addFace(), so an index handed out
// earlier stays valid.
struct Substitution {
    const char* name;
    const char* family;
};

// Face names that Japanese documents and settings carry, mapped to installed Japanese fonts.
// FixedSys and Terminal are bitmap monospace faces: a monospace Japanese face keeps them even.
constexpr Substitution kSubstitutions[] = {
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

// The caller owns the pattern and must destroy it. The configuration's substitutions run before
// the defaults, because the defaults only fill in what is still unset.
FcPattern* patternFor(const EditorFont& font)
{
    FcPattern* pattern = FcPatternCreate();
    const QByteArray family = FontSet::substituteFamily(font.name).toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    // Weight and slant are wishes: the match may lack them, which addFace() later compares for
    // bold.
    FcPatternAddInteger(pattern, FC_WEIGHT, font.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

struct Match {
    QString file;
    int index = 0;
    QString family;
    bool bold = false;
    bool italic = false;
};

// A property that the pattern lacks leaves the member at its default. The strings belong to the
// pattern and are copied, so the result outlives it.
Match describe(FcPattern* p)
{
    Match m;
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, FC_FILE, 0, &s) == FcResultMatch)
        m.file = QString::fromUtf8(reinterpret_cast<const char*>(s));
    if (FcPatternGetString(p, FC_FAMILY, 0, &s) == FcResultMatch)
        m.family = QString::fromUtf8(reinterpret_cast<const char*>(s));
    int v = 0;
    if (FcPatternGetInteger(p, FC_INDEX, 0, &v) == FcResultMatch)
        m.index = v;
    // Demibold and heavier count as bold.
    if (FcPatternGetInteger(p, FC_WEIGHT, 0, &v) == FcResultMatch)
        m.bold = v >= FC_WEIGHT_DEMIBOLD;
    if (FcPatternGetInteger(p, FC_SLANT, 0, &v) == FcResultMatch)
        m.italic = v != FC_SLANT_ROMAN;
    return m;
}

bool isWide(char32_t c)
{
    const int w = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
    // Ambiguous characters, such as Greek letters or the ellipsis, count as wide, as Japanese
    // fonts draw them.
    return w == U_EA_WIDE || w == U_EA_FULLWIDTH || w == U_EA_AMBIGUOUS;
}

} // namespace

// The height is in pixels at 96 dpi and its sign is ignored: -16 at 144 dpi gives 24. A height of
// 0 is taken as 16.
double FontSet::pixelSizeFor(const EditorFont& font, double dotsPerInch)
{
    const int h = font.height < 0 ? -font.height : font.height;
    return (h > 0 ? h : 16) * dotsPerInch / 96.0;
}

QString FontSet::substituteFamily(const QString& name)
{
    // The whole name must match, apart from case and outer blanks; a name not in the table comes
    // back trimmed.
    const QString trimmed = name.trimmed();
    for (const auto& s : kSubstitutions)
        if (trimmed.compare(QString::fromUtf8(s.name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(s.family);
    return trimmed;
}

FontSet::FontSet(const EditorFont& font, double pixelSize) : font_(font), pixelSize_(pixelSize > 0 ? pixelSize : 16)
{
    FcInit();
    FcPattern* pattern = patternFor(font);
    FcResult result = FcResultMatch;
    // FcTrue drops fonts that add no characters to those before them, which keeps the searches
    // below short. The set is kept until the destructor.
    sorted_ = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    FcPattern* best = FcFontMatch(nullptr, pattern, &result);
    Match m;
    if (best) {
        m = describe(best);
        FcPatternDestroy(best);
    }
    FcPatternDestroy(pattern);
    // This must be the first face added, because index 0 stands for the primary face elsewhere.
    addFace(m.file, m.index, m.family, m.bold, m.italic);
}

FontSet::~FontSet()
{
    if (sorted_)
        FcFontSetDestroy(sorted_);
}

int FontSet::addFace(const QString& file, int index, const QString& family, bool bold, bool italic)
{
    // File and index together identify a face, as one collection file can hold several.
    for (size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i].face->file() == file && faces_[i].face->index() == index)
            return static_cast<int>(i);
    Face f;
    f.face = FontFace::load(file, index, family, bold, italic);
    f.raw = f.face->rawFont(pixelSize_);
    // Turns the face's design units into pixels.
    f.scale = pixelSize_ / f.face->unitsPerEm();
    // Set when bold was asked for but the face found is not bold.
    f.syntheticBold = font_.bold && !bold;
    faces_.push_back(std::move(f));
    return static_cast<int>(faces_.size() - 1);
}

int FontSet::japaneseFace()
{
    // -2 means not searched yet and -1 none found. Storing -1 before the search makes a failure
    // count as an answer, so the list is walked only once.
    if (japanese_ != -2)
        return japanese_;
    japanese_ = -1;
    if (primary().face->hasKana()) {
        japanese_ = 0;
        return japanese_;
    }
    for (int i = 0; sorted_ && i < sorted_->nfont; ++i) {
        FcCharSet* cs = nullptr;
        if (FcPatternGetCharSet(sorted_->fonts[i], FC_CHARSET, 0, &cs) != FcResultMatch)
            continue;
        // One font must have both characters; having just one of them is not enough.
        if (FcCharSetHasChar(cs, 0x3042) && FcCharSetHasChar(cs, 0x6F22)) {
            const Match m = describe(sorted_->fonts[i]);
            japanese_ = addFace(m.file, m.index, m.family, m.bold, m.italic);
            break;
        }
    }
    return japanese_;
}

int FontSet::fallbackFor(char32_t c)
{
    for (int i = 0; sorted_ && i < sorted_->nfont; ++i) {
        FcCharSet* cs = nullptr;
        if (FcPatternGetCharSet(sorted_->fonts[i], FC_CHARSET, 0, &cs) != FcResultMatch)
            continue;
        if (FcCharSetHasChar(cs, c)) {
            const Match m = describe(sorted_->fonts[i]);
            const int index = addFace(m.file, m.index, m.family, m.bold, m.italic);
            // The charset is only a first filter: if the loaded face has no glyph after all, the
            // search goes on.
            if (face(index).face->hasGlyph(c))
                return index;
        }
    }
    // With no font for the character the primary face takes it.
    return 0;
}

int FontSet::faceFor(char32_t c)
{
    // ASCII in the primary face skips the lookup and does not fill the cache.
    if (c < 0x80 && primary().face->hasGlyph(c))
        return 0;
    const auto found = perChar_.constFind(c);
    if (found != perChar_.cend())
        return *found;
    int index = -1;
    // A primary face without kana gives up wide characters even where it has a glyph: an ellipsis
    // next to kanji then comes from the Japanese face, like its neighbours.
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
    // The family is that of the face found, not the name asked for. QFont takes whole pixels from
    // 1 up, so 21.33 becomes 21.
    QFont f(primary().face->family());
    f.setPixelSize(qMax(1, static_cast<int>(std::lround(pixelSize_))));
    f.setBold(font_.bold);
    f.setItalic(font_.italic);
    f.setUnderline(font_.underline);
    f.setStrikeOut(font_.strikeOut);
    return f;
}

} // namespace pomira
