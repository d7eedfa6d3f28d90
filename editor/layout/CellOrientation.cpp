// Face and orientation per cell from Unicode's vertical orientation and the faces' vertical forms; punctuation kinds and trims.
#include "editor/layout/CellOrientation.h"

#include "editor/layout/FontSet.h"

#include <unicode/uchar.h>

namespace pomira {

namespace {

// …… and ‥ are inseparable, but unlike ICU's rules the Japanese ones let them start a column.
bool leader(char32_t c) { return c == 0x2026 || c == 0x2025; }

bool curlyQuote(char32_t c) { return c == 0x2018 || c == 0x2019 || c == 0x201C || c == 0x201D; }

Punct punctOf(char32_t c, int lineBreak, bool wide, bool uprightQuote)
{
    if (uprightQuote)
        return c == 0x2018 || c == 0x201C ? Punct::Opening : Punct::Closing;
    if (c == U'、' || c == U'。' || c == U'，' || c == U'．')
        return Punct::Closing;
    if (c == 0x3000)
        return Punct::Space;
    if (!wide)
        return Punct::None;
    switch (lineBreak) {
    case U_LB_OPEN_PUNCTUATION:
        return Punct::Opening;
    case U_LB_CLOSE_PUNCTUATION:
    case U_LB_CLOSE_PARENTHESIS:
        return Punct::Closing;
    default:
        return Punct::None;
    }
}

// The blank half that adjacent punctuation gives up: an opening mark after an opening or
// closing one (or an ideographic space) loses the half before it, a closing mark (、。 too)
// before a closing one (or an ideographic space) the half after it. So 」「 and 。」 take one
// and a half em.
uint8_t trimOf(Punct previous, Punct current, Punct next)
{
    uint8_t trim = kTrimNone;
    if (current == Punct::Opening && previous != Punct::None)
        trim |= kTrimLead;
    if (current == Punct::Closing && (next == Punct::Closing || next == Punct::Space))
        trim |= kTrimTrail;
    return trim;
}

// What a variation selector right after the cell's first character asks for; without one, emoji
// whose default presentation is an emoji (😀, not ☀) are drawn as such.
FontSet::Presentation presentationOf(const LayoutWork& w, int c)
{
    const char32_t ch = w.head(c);
    const int after = w.start(c) + U16_LENGTH(static_cast<UChar32>(ch));
    if (after < w.start(c + 1) && w.units[after] == 0xFE0E)
        return FontSet::Presentation::Text;
    if (after < w.start(c + 1) && w.units[after] == 0xFE0F)
        return FontSet::Presentation::Emoji;
    // No character before U+231A (⌚) nor in U+2C00..U+1EFFF is an emoji by default.
    const bool mayBeEmoji = ch >= 0x231A && (ch < 0x2C00 || ch >= 0x1F000);
    return mayBeEmoji && u_hasBinaryProperty(static_cast<UChar32>(ch), UCHAR_EMOJI_PRESENTATION)
               ? FontSet::Presentation::Emoji
               : FontSet::Presentation::Default;
}

// Upright or turned by Unicode's Vertical_Orientation: transformed-rotated characters stand
// upright only where the face has a vertical form for them.
CellMode uprightIn(const FontFace& face)
{
    return face.hasVerticalMetrics() ? CellMode::TopToBottom : CellMode::UprightCentred;
}

CellMode modeOf(char32_t ch, const FontFace& face)
{
    switch (u_getIntPropertyValue(static_cast<UChar32>(ch), UCHAR_VERTICAL_ORIENTATION)) {
    case U_VO_UPRIGHT:
    case U_VO_TRANSFORMED_UPRIGHT:
        return uprightIn(face);
    case U_VO_TRANSFORMED_ROTATED:
        return face.hasVerticalMetrics() && face.hasVerticalAlternate(ch) ? CellMode::TopToBottom : CellMode::Rotated;
    default:
        return CellMode::Rotated;
    }
}

} // namespace

void CellOrientation::choose(LayoutWork& w, FontSet& fonts)
{
    w.puncts.assign(static_cast<size_t>(w.count), Punct::None);
    for (int c = 0; c < w.count; ++c) {
        const CellMode mode = w.modes[static_cast<size_t>(c)];
        if (mode != CellMode::Tab && mode != CellMode::Mark)
            chooseCell(w, c, fonts);
    }
    allowBreaksBeforeLeaders(w);
    decideTrims(w);
}

void CellOrientation::chooseCell(LayoutWork& w, int c, FontSet& fonts)
{
    const char32_t ch = w.head(c);
    const bool lone = w.lone(c);
    auto& flags = w.cluster(c).flags;
    const bool isWide = flags & kWide;
    // A Latin face keeps its own curly quotes, to run with its words.
    const FontFace& chosen = *fonts.primary().face;
    const bool latinQuote = curlyQuote(ch) && !chosen.hasKana() && chosen.hasGlyph(ch);
    const FontSet::Presentation presentation = presentationOf(w, c);
    const int f = latinQuote ? 0 : fonts.faceFor(ch, presentation);
    w.faces[static_cast<size_t>(c)] = f;
    const FontFace& face = *fonts.face(f).face;
    // Emoji stand upright in a full cell, whatever their first character does as text (the
    // arrows, the digits of keycaps).
    const bool emoji = presentation == FontSet::Presentation::Emoji && face.isColour();
    CellMode mode = emoji ? uprightIn(face) : modeOf(ch, face);
    if (emoji)
        flags |= kWide;
    // Curly quotes stand upright in a full cell where a Japanese face has vertical forms
    // for them; with a Latin face they lie on their side with the Latin text.
    const bool uprightQuote = curlyQuote(ch) && lone && chosen.hasKana() && face.hasKana()
                           && face.hasVerticalMetrics() && face.hasVerticalAlternate(ch);
    if (uprightQuote) {
        mode = CellMode::TopToBottom;
        flags |= kWide;
    }
    const bool hanging = flags & kHang;
    if (lone && (mode == CellMode::TopToBottom || (mode == CellMode::Rotated && isWide && !hanging))) {
        w.puncts[static_cast<size_t>(c)] = punctOf(ch, w.lineBreaks[static_cast<size_t>(c)], isWide, uprightQuote);
    }
    w.modes[static_cast<size_t>(c)] = mode;
}

// A leader may start a column after a full-width cell that is no opening mark.
void CellOrientation::allowBreaksBeforeLeaders(LayoutWork& w)
{
    for (int c = 1; c < w.count; ++c) {
        auto& flags = w.cluster(c).flags;
        if (!leader(w.head(c)) || (flags & kJoinPrev))
            continue;
        const auto before = w.cluster(c - 1).flags;
        if ((before & kWide) && !(before & kNoEnd) && w.puncts[static_cast<size_t>(c) - 1] != Punct::Opening)
            flags |= kBreakBefore;
    }
}

// Spacing between adjacent punctuation, decided from the characters; the faces' metrics
// (or the half-em rule) give the amounts while shaping.
void CellOrientation::decideTrims(LayoutWork& w)
{
    const auto punct = [&w](int c) { return c >= 0 && c < w.count ? w.puncts[static_cast<size_t>(c)] : Punct::None; };
    w.trims.assign(static_cast<size_t>(w.count), kTrimNone);
    for (int c = 0; c < w.count; ++c)
        w.trims[static_cast<size_t>(c)] = trimOf(punct(c - 1), punct(c), punct(c + 1));
}

} // namespace pomira
