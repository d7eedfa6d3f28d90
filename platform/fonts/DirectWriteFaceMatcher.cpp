// Font matching on Windows: the installed family of the stored name through DirectWrite, else a
// face of the stored font's language.
#include "platform/fonts/FaceMatcher.h"

#include "platform/fonts/DirectWriteFontFiles.h"

#include <QStringList>

#include <vector>

namespace pomira {

namespace {

// FixedSys, Terminal and System are bitmap faces that neither DirectWrite nor HarfBuzz can draw;
// Japanese Windows shows them in its gothic monospace face.
constexpr FaceMatcher::Substitution kSubstitutions[] = {
    {"FixedSys", "ＭＳ ゴシック"},
    {"Terminal", "ＭＳ ゴシック"},
    {"System", "ＭＳ ゴシック"},
};

// The faces that write the language of a stored character set, best first: those Windows ships.
QStringList languageFaces(int charset)
{
    switch (charset & 0xFF) {
    case 129: // HANGEUL
    case 130: // JOHAB
        return {QStringLiteral("Malgun Gothic"), QStringLiteral("Gulim")};
    case 134: // GB2312
        return {QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun")};
    case 136: // CHINESEBIG5
        return {QStringLiteral("Microsoft JhengHei"), QStringLiteral("MingLiU")};
    default: // Shift-JIS and the rest: the program writes Japanese
        return {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("Yu Gothic"), QStringLiteral("Meiryo")};
    }
}

// The faces of Japanese Windows whose every character has the same width (and FixedSys, which
// stands for them).
bool isMonospacedFace(const QString& family)
{
    for (const char16_t* name : {u"ＭＳ ゴシック", u"MS Gothic", u"ＭＳ 明朝", u"MS Mincho"})
        if (family.compare(QString::fromUtf16(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

std::span<const FaceMatcher::Substitution> FaceMatcher::substitutions() { return kSubstitutions; }

MatchedFace FaceMatcher::match(const QString& name, int charset, bool bold, bool italic)
{
    const DirectWriteFontFiles& fonts = DirectWriteFontFiles::system();
    const QString family = substituteFamily(name);
    DirectWriteFontFiles::Font font = fonts.find(family, bold, italic);
    for (const QString& candidate : languageFaces(charset)) {
        if (font)
            break;
        font = fonts.find(candidate, bold, italic);
    }
    if (!font) {
        // A machine without the faces Windows ships (wine, a stripped system): a Japanese face,
        // monospaced for the monospaced faces.
        const std::vector<DirectWriteFontFiles::Font> all = fonts.allFamilies(bold, italic);
        const bool monospaced = isMonospacedFace(family);
        for (int pass = monospaced ? 0 : 1; pass < 2 && !font; ++pass) {
            for (const DirectWriteFontFiles::Font& any : all) {
                if (DirectWriteFontFiles::writesJapanese(any.Get()) && (pass == 1 || DirectWriteFontFiles::isMonospaced(any.Get()))) {
                    font = any;
                    break;
                }
            }
        }
    }
    if (!font) {
        MatchedFace none;
        none.family = family;
        none.bold = bold;
        none.italic = italic;
        return none;
    }
    return DirectWriteFontFiles::describe(font.Get(), bold, italic);
}

} // namespace pomira
