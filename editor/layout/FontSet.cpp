// The faces of an editor font: the matched face, the system's fallback list, a cache per character.
#include "editor/layout/FontSet.h"

#include "platform/fonts/FaceMatcher.h"
#include "platform/fonts/FallbackFaces.h"

#include <unicode/uchar.h>

#include <cmath>

namespace pomira {

namespace {

// Picks the face that draws each character and remembers the answer. The constructor adds the
// chosen face as index 0; other faces are loaded when a character first needs them and appended,
// so an index stays valid as long as the set. faceFor() is the way in: it reads known Basic
// Multilingual Plane characters without the lock, and otherwise takes the mutex and goes through
// knownOrLookUp() or presentedFace() to lookUp(). The private helpers lock nothing themselves and
// rely on that lock.
bool isWide(char32_t c)
{
    const int w = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
    // Ambiguous characters such as α count as wide, so lookUp() offers them to the Japanese face
    // too.
    return w == U_EA_WIDE || w == U_EA_FULLWIDTH || w == U_EA_AMBIGUOUS;
}

} // namespace

double FontSet::pixelSizeFor(const EditorFont& font, double dotsPerInch)
{
    return FaceMatcher::pixelSize(font.height, dotsPerInch);
}

FontSet::FontSet(const EditorFont& font, double pixelSize)
    : font_(font), pixelSize_(pixelSize > 0 ? pixelSize : 16),
      basicPlane_(std::make_unique<std::atomic<uint8_t>[]>(0x10000))
{
    fallbacks_ = std::make_unique<FallbackFaces>(font.name, font.charset, font.bold, font.italic);
    const MatchedFace m = FaceMatcher::match(font.name, font.charset, font.bold, font.italic);
    // Must be the first face added: index 0 means the chosen face in primary() and wherever 0 is
    // returned.
    addFace(m.file, m.index, m.family);
}

FontSet::~FontSet() = default;

int FontSet::addFace(const QString& file, int index, const QString& family)
{
    for (int i = 0; i < faceCount_; ++i)
        if (face(i).face->file() == file && face(i).face->index() == index)
            return i;
    // A slot of basicPlane_ holds the index plus one in a byte, so 254 is the last index that
    // fits. A full table answers with the chosen face, which is why callers test the result for
    // the glyph.
    if (faceCount_ == kMaxFaces)
        return 0;
    auto f = std::make_unique<Face>();
    f->face = FontFace::load(file, index, family);
    f->raw = f->face->rawFont(pixelSize_);
    f->scale = pixelSize_ / f->face->unitsPerEm();
    // From the file: the system's answer to a bold request carries the weight asked for.
    f->syntheticBold = font_.bold && !f->face->bold();
    faces_[static_cast<size_t>(faceCount_)] = std::move(f);
    return faceCount_++;
}

int FontSet::japaneseFace()
{
    if (japanese_ != -2)
        return japanese_;
    // Set before the search, so that a search without a result is not repeated.
    japanese_ = -1;
    if (primary().face->hasKana()) {
        japanese_ = 0;
        return japanese_;
    }
    for (int i = 0; i < fallbacks_->count(); ++i) {
        // Asks for a hiragana (あ) and a kanji (漢), which passes over faces with kana alone.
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
            // The list's answer is checked against the loaded file; a face without the glyph is
            // passed over but stays added.
            if (face(index).face->hasGlyph(c))
                return index;
        }
    }
    return 0;
}

int FontSet::faceFor(char32_t c, Presentation presentation)
{
    const bool plain = presentation == Presentation::Default;
    if (plain && c < 0x80 && primary().face->hasGlyph(c))
        return 0;
    if (plain && c < 0x10000) {
        // The face a slot names was added before the slot was written.
        const int known = basicPlane_[c].load(std::memory_order_acquire);
        if (known > 0)
            return known - 1;
    }
    std::lock_guard lock(mutex_);
    if (plain)
        return knownOrLookUp(c);
    // Code points end at U+10FFFF, so the bits from 24 up are free for the presentation: U+2764 as
    // emoji becomes 0x02002764.
    const char32_t key = c | static_cast<char32_t>(presentation) << 24;
    if (const auto found = perChar_.constFind(key); found != perChar_.cend())
        return *found;
    const int index = presentedFace(c, presentation);
    perChar_.insert(key, index);
    return index;
}

int FontSet::knownOrLookUp(char32_t c)
{
    const bool basic = c < 0x10000;
    if (basic) {
        // Read again because another thread may have filled the slot before this one got the lock;
        // relaxed order is enough, as writers hold the same mutex.
        const int known = basicPlane_[c].load(std::memory_order_relaxed);
        if (known > 0)
            return known - 1;
    } else if (const auto found = perChar_.constFind(c); found != perChar_.cend()) {
        return *found;
    }
    const int index = lookUp(c);
    if (basic)
        basicPlane_[c].store(static_cast<uint8_t>(index + 1), std::memory_order_release);
    else
        perChar_.insert(c, index);
    return index;
}

int FontSet::presentedFace(char32_t c, Presentation presentation)
{
    // The face for the plain character is kept if it already draws as asked, and is also the
    // answer when no fallback does.
    const int plain = knownOrLookUp(c);
    const bool colour = presentation == Presentation::Emoji;
    if (face(plain).face->isColour() == colour && face(plain).face->hasGlyph(c))
        return plain;
    for (int i = 0; i < fallbacks_->count(); ++i) {
        if (fallbacks_->isColour(i) != colour || !fallbacks_->covers(i, c))
            continue;
        const MatchedFace m = fallbacks_->face(i);
        const int index = addFace(m.file, m.index, m.family);
        if (face(index).face->isColour() == colour && face(index).face->hasGlyph(c))
            return index;
    }
    return plain;
}

int FontSet::lookUp(char32_t c)
{
    int index = -1;
    // Without kana in the chosen face, a wide character goes to the Japanese face even if the
    // chosen one has its glyph, so α matches the text around it.
    if (!primary().face->hasKana() && isWide(c)) {
        const int j = japaneseFace();
        if (j >= 0 && face(j).face->hasGlyph(c))
            index = j;
    }
    if (index < 0)
        index = primary().face->hasGlyph(c) ? 0 : fallbackFor(c);
    return index;
}

QFont FontSet::qfont() const
{
    MatchedFace shown;
    shown.family = primary().face->family();
    shown.bold = font_.bold;
    shown.italic = font_.italic;
    // At least one pixel, since a size of 0.4 would round to 0.
    QFont f = FaceMatcher::toQFont(shown, qMax(1, static_cast<int>(std::lround(pixelSize_))));
    f.setUnderline(font_.underline);
    f.setStrikeOut(font_.strikeOut);
    return f;
}

} // namespace pomira
