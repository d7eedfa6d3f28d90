// The layout engine: grapheme cells, orientation, font per cell, HarfBuzz runs, punctuation spacing, kinsoku.
#include "editor/layout/VerticalLayout.h"

#include "editor/layout/FontSet.h"
#include "platform/text/CodePage.h"

#include <hb.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>

namespace pomira {

namespace {

enum ClusterFlag : uint8_t {
    kTab = 1,
    kHang = 2,        // 、。 may hang below the last cell
    kNoStart = 4,     // must not start a column (closing brackets, small kana, ー...)
    kBreakBefore = 8, // a line-break opportunity before this cell
    kSpace = 16,      // a space that may stay past the bottom at the end of a column
    kNoEnd = 32,      // must not end a column (opening brackets)
    kJoinPrev = 64,   // part of —— or …… with the cell before
    kWide = 128,      // East Asian wide or full-width: an upright cell of exactly one em
};

bool wide(char32_t c)
{
    const int w = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
    return w == U_EA_WIDE || w == U_EA_FULLWIDTH;
}

enum class Mode { Tab, Mark, TopToBottom, Rotated, UprightCentred };

bool hangs(char32_t c)
{
    return c == U'、' || c == U'。' || c == U'，' || c == U'．' || c == 0xFF61 || c == 0xFF64;
}

// `lineBreak` is the character's Line_Break property.
bool noStart(char32_t c, int lineBreak)
{
    switch (lineBreak) {
    case U_LB_CLOSE_PUNCTUATION:
    case U_LB_CLOSE_PARENTHESIS:
    case U_LB_CONDITIONAL_JAPANESE_STARTER:
    case U_LB_NONSTARTER:
    case U_LB_EXCLAMATION:
        return true;
    default:
        return hangs(c);
    }
}

bool joinsItself(char32_t c) { return c == 0x2014 || c == 0x2015 || c == 0x2026 || c == 0x2025; }

// …… and ‥ are inseparable, but unlike ICU's rules the Japanese ones let them start a column.
bool leader(char32_t c) { return c == 0x2026 || c == 0x2025; }

bool curlyQuote(char32_t c) { return c == 0x2018 || c == 0x2019 || c == 0x201C || c == 0x201D; }

// Full-width punctuation whose glyph fills half its cell, for the spacing between neighbours;
// the ideographic space is a neighbour that gives nothing up itself.
enum class Punct : uint8_t { None, Opening, Closing, Space };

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
enum Trim : uint8_t { kTrimNone = 0, kTrimLead = 1, kTrimTrail = 2 };

uint8_t trimOf(Punct previous, Punct current, Punct next)
{
    uint8_t trim = kTrimNone;
    if (current == Punct::Opening && previous != Punct::None)
        trim |= kTrimLead;
    if (current == Punct::Closing && (next == Punct::Closing || next == Punct::Space))
        trim |= kTrimTrail;
    return trim;
}

// What a trimmed punctuation cell gives up.
struct Cut {
    float length = 0; // given up by the cell
    float shift = 0;  // the glyph's move back up the column
};

// Two HarfBuzz features from their names.
struct FeaturePair {
    hb_feature_t features[2];
    FeaturePair(const char* first, const char* second)
    {
        hb_feature_from_string(first, -1, &features[0]);
        hb_feature_from_string(second, -1, &features[1]);
    }
};

UBreakIterator* iterator(UBreakIteratorType type, const char* locale)
{
    UErrorCode error = U_ZERO_ERROR;
    UBreakIterator* it = ubrk_open(type, locale, nullptr, 0, &error);
    return U_SUCCESS(error) ? it : nullptr;
}

} // namespace

QString VerticalLayout::markLabel(char32_t c, std::string_view bytes)
{
    static const char* const names[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS", "HT", "LF",
                                        "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                        "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    if (c < 0x20 && c != U'\t')
        return QString::fromLatin1(names[c]);
    if (c == 0x7F)
        return QStringLiteral("DEL");
    if (c == 0xFFFD && bytes.size() == 1)
        return QString::number(static_cast<unsigned char>(bytes[0]), 16).toUpper().rightJustified(2, QLatin1Char('0'));
    return {};
}

double VerticalLayout::columnPitch(double em) { return std::ceil(em * 1.5); }

bool VerticalLayout::sameCells(const LineLayout& a, int aFrom, const LineLayout& b, int bFrom, int count)
{
    if (aFrom + count > a.cellCount() || bFrom + count > b.cellCount())
        return false;
    const auto near = [](float x, float y) { return std::abs(x - y) <= 0.01f; };
    const uint32_t aBase = a.cellStart(aFrom), bBase = b.cellStart(bFrom);
    // Places down the column from the first cell's (with wrapping both start a column there).
    const float aAlong = a.clusters_[static_cast<size_t>(aFrom)].along;
    const float bAlong = b.clusters_[static_cast<size_t>(bFrom)].along;
    for (int i = 0; i <= count; ++i) {
        const auto& p = a.clusters_[static_cast<size_t>(aFrom + i)];
        const auto& q = b.clusters_[static_cast<size_t>(bFrom + i)];
        if (p.byteStart - aBase != q.byteStart - bBase)
            return false;
        if (i == count)
            break;
        if (!near(p.along - aAlong, q.along - bAlong) || !near(p.advance, q.advance) || (i > 0 && p.flags != q.flags))
            return false;
        const uint32_t glyphs = a.clusters_[static_cast<size_t>(aFrom + i) + 1].firstGlyph - p.firstGlyph;
        if (b.clusters_[static_cast<size_t>(bFrom + i) + 1].firstGlyph - q.firstGlyph != glyphs)
            return false;
        for (uint32_t g = 0; g < glyphs; ++g) {
            const auto& x = a.glyphs_[p.firstGlyph + g];
            const auto& y = b.glyphs_[q.firstGlyph + g];
            if (x.id != y.id || x.face != y.face || x.mode != y.mode || !near(x.x, y.x) || !near(x.y, y.y))
                return false;
        }
    }
    return true;
}

size_t VerticalLayout::pieceEnd(std::string_view line, const CodePage& codePage, size_t start)
{
    if (line.size() - start <= kPieceBytes)
        return line.size();
    const size_t limit = start + kPieceBytes;
    if (!codePage.isCp932()) {
        size_t end = limit;
        while (end > start + 1 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
            --end;
        return end;
    }
    size_t at = start;
    while (true) {
        const size_t next = at + static_cast<size_t>(codePage.charLength(line.data() + at, line.size() - at));
        if (next > limit)
            return at > start ? at : next;
        at = next;
    }
}


// What the phases of one layout call hand on to each other.
struct VerticalLayout::Work {
    std::shared_ptr<LineLayout> out;
    double em = 0;
    std::vector<uint32_t> offsets; // the byte offset of each UTF-16 unit, then the length
    QString text;
    const UChar* units = nullptr;
    int n = 0;                     // UTF-16 units
    std::vector<int> starts;       // the first unit of each cell, then n
    std::vector<int> unitCell;     // the cell of each unit
    int count = 0;                 // cells
    std::vector<int> faces;        // per cell: the face in the font set
    std::vector<Mode> modes;       // per cell: how it stands in the column
    std::vector<Punct> puncts;     // per cell: its kind of punctuation for the spacing
    std::vector<uint8_t> trims;    // per cell: the halves it gives up to its neighbours
    std::vector<Cut> cuts;         // per cell: what it gave up while shaping
};

std::shared_ptr<LineLayout> VerticalLayout::layout(std::string_view bytes, const CodePage& codePage,
                                                   const std::shared_ptr<FontSet>& fonts,
                                                   const LayoutOptions& options)
{
    Work w;
    w.out = std::make_shared<LineLayout>();
    w.out->fonts_ = fonts;
    w.em = fonts->pixelSize();
    w.out->em_ = w.em;
    w.text = codePage.toUnicode(bytes, &w.offsets);
    w.n = static_cast<int>(w.text.size());
    w.units = reinterpret_cast<const UChar*>(w.text.utf16());

    findCells(w);
    findBreaks(w);
    classifyCells(w, bytes, *fonts);
    decideTrims(w);
    shape(w, *fonts);
    wrapColumns(w, options);
    return w.out;
}

// Cells: grapheme clusters, and the cell of each UTF-16 unit.
void VerticalLayout::findCells(Work& w)
{
    const QString& text = w.text;
    const UChar* units = w.units;
    const int n = w.n;
    const auto& offsets = w.offsets;
    auto& starts = w.starts;
    starts.reserve(static_cast<size_t>(n) + 1);
    static UBreakIterator* characters = iterator(UBRK_CHARACTER, "ja");
    UErrorCode error = U_ZERO_ERROR;
    if (characters && n > 0) {
        ubrk_setText(characters, units, n, &error);
        for (int b = ubrk_first(characters); b != UBRK_DONE && b < n; b = ubrk_next(characters))
            starts.push_back(b);
    } else {
        for (int i = 0; i < n; ++i)
            if (!(i > 0 && QChar::isLowSurrogate(text.at(i).unicode())))
                starts.push_back(i);
    }
    w.count = static_cast<int>(starts.size());
    const int count = w.count;
    starts.push_back(n);
    auto& unitCell = w.unitCell;
    unitCell.assign(static_cast<size_t>(n) + 1, count);
    for (int c = 0; c < count; ++c)
        for (int u = starts[static_cast<size_t>(c)]; u < starts[static_cast<size_t>(c) + 1]; ++u)
            unitCell[static_cast<size_t>(u)] = c;

    auto& clusters = w.out->clusters_;
    clusters.resize(static_cast<size_t>(count) + 1);
    for (int c = 0; c <= count; ++c)
        clusters[static_cast<size_t>(c)] = {offsets[static_cast<size_t>(starts[static_cast<size_t>(c)])], 0, 0, 0, 0};
}

// Break opportunities: line-break opportunities with the strict Japanese rules.
void VerticalLayout::findBreaks(Work& w)
{
    const UChar* units = w.units;
    const int n = w.n;
    const int count = w.count;
    const auto& starts = w.starts;
    const auto& unitCell = w.unitCell;
    auto& clusters = w.out->clusters_;
    static UBreakIterator* lineBreaks = iterator(UBRK_LINE, "ja@lb=strict");
    if (lineBreaks && n > 0) {
        UErrorCode error = U_ZERO_ERROR;
        ubrk_setText(lineBreaks, units, n, &error);
        for (int b = ubrk_next(lineBreaks); b != UBRK_DONE && b < n; b = ubrk_next(lineBreaks))
            if (unitCell[static_cast<size_t>(b)] < count && starts[static_cast<size_t>(unitCell[static_cast<size_t>(b)])] == b)
                clusters[static_cast<size_t>(unitCell[static_cast<size_t>(b)])].flags |= kBreakBefore;
    }
}

// Orientation and face per cell, and the kinsoku, hanging and joining flags.
void VerticalLayout::classifyCells(Work& w, std::string_view bytes, FontSet& fonts)
{
    const UChar* units = w.units;
    const int n = w.n;
    const int count = w.count;
    const double em = w.em;
    const auto& starts = w.starts;
    auto& clusters = w.out->clusters_;
    auto& faces = w.faces;
    auto& modes = w.modes;
    auto& puncts = w.puncts;
    faces.assign(static_cast<size_t>(count), 0);
    modes.assign(static_cast<size_t>(count), Mode::Rotated);
    puncts.assign(static_cast<size_t>(count), Punct::None);
    char32_t previous = 0;
    for (int c = 0; c < count; ++c) {
        UChar32 cp = 0;
        int at = starts[static_cast<size_t>(c)];
        U16_NEXT(units, at, n, cp);
        const char32_t ch = static_cast<char32_t>(cp);
        auto& cl = clusters[static_cast<size_t>(c)];
        // Only a lone 、。 or space may stand past the bottom: one that carries marks (a space with
        // emoji modifiers, say) can be as long as any other cell.
        const bool lone = at == starts[static_cast<size_t>(c) + 1];
        if (hangs(ch) && lone)
            cl.flags |= kHang;
        const int lineBreak = u_getIntPropertyValue(cp, UCHAR_LINE_BREAK);
        const bool isWide = wide(ch);
        if (noStart(ch, lineBreak))
            cl.flags |= kNoStart;
        if (lineBreak == U_LB_OPEN_PUNCTUATION)
            cl.flags |= kNoEnd;
        if (ch == U' ' && lone)
            cl.flags |= kSpace;
        if (isWide)
            cl.flags |= kWide;
        if (joinsItself(ch) && ch == previous)
            cl.flags |= kJoinPrev;
        if (leader(ch) && !(cl.flags & kJoinPrev) && c > 0) {
            const auto before = clusters[static_cast<size_t>(c) - 1].flags;
            if ((before & kWide) && !(before & kNoEnd) && puncts[static_cast<size_t>(c) - 1] != Punct::Opening)
                cl.flags |= kBreakBefore;
        }
        previous = ch;
        if (ch == U'\t') {
            cl.flags |= kTab;
            modes[static_cast<size_t>(c)] = Mode::Tab;
            faces[static_cast<size_t>(c)] = 0;
            continue;
        }
        const uint32_t b0 = clusters[static_cast<size_t>(c)].byteStart;
        const uint32_t b1 = clusters[static_cast<size_t>(c) + 1].byteStart;
        const QString label = markLabel(ch, bytes.substr(b0, b1 - b0));
        if (!label.isEmpty()) {
            modes[static_cast<size_t>(c)] = Mode::Mark;
            faces[static_cast<size_t>(c)] = 0;
            w.out->marks_.push_back({c, label});
            cl.advance = static_cast<float>(em * (0.25 + 0.4 * label.size()));
            continue;
        }
        // A Latin face keeps its own curly quotes, to run with its words.
        const FontFace& chosen = *fonts.primary().face;
        const bool latinQuote = curlyQuote(ch) && !chosen.hasKana() && chosen.hasGlyph(ch);
        const int f = latinQuote ? 0 : fonts.faceFor(ch);
        faces[static_cast<size_t>(c)] = f;
        const FontFace& face = *fonts.face(f).face;
        Mode mode = Mode::Rotated;
        switch (u_getIntPropertyValue(cp, UCHAR_VERTICAL_ORIENTATION)) {
        case U_VO_UPRIGHT:
        case U_VO_TRANSFORMED_UPRIGHT:
            mode = face.hasVerticalMetrics() ? Mode::TopToBottom : Mode::UprightCentred;
            break;
        case U_VO_TRANSFORMED_ROTATED:
            mode = face.hasVerticalMetrics() && face.hasVerticalAlternate(ch) ? Mode::TopToBottom : Mode::Rotated;
            break;
        default:
            mode = Mode::Rotated;
        }
        // Curly quotes stand upright in a full cell where a Japanese face has vertical forms
        // for them; with a Latin face they lie on their side with the Latin text.
        const bool uprightQuote = curlyQuote(ch) && lone && chosen.hasKana() && face.hasKana()
                               && face.hasVerticalMetrics() && face.hasVerticalAlternate(ch);
        if (uprightQuote) {
            mode = Mode::TopToBottom;
            cl.flags |= kWide;
        }
        if (lone && (mode == Mode::TopToBottom || (mode == Mode::Rotated && isWide && !hangs(ch))))
            puncts[static_cast<size_t>(c)] = punctOf(ch, lineBreak, isWide, uprightQuote);
        modes[static_cast<size_t>(c)] = mode;
    }
}

// Spacing between adjacent punctuation, decided from the characters; the faces' metrics
// (or the half-em rule) give the amounts while shaping.
void VerticalLayout::decideTrims(Work& w)
{
    const int count = w.count;
    const auto& puncts = w.puncts;
    auto& trims = w.trims;
    trims.assign(static_cast<size_t>(count), kTrimNone);
    for (int c = 0; c < count; ++c)
        trims[static_cast<size_t>(c)] = trimOf(c > 0 ? puncts[static_cast<size_t>(c) - 1] : Punct::None,
                                               puncts[static_cast<size_t>(c)],
                                               c + 1 < count ? puncts[static_cast<size_t>(c) + 1] : Punct::None);
}

// Shaping, one run of equal face and orientation at a time, the whole piece as context.
void VerticalLayout::shape(Work& w, const FontSet& fonts)
{
    const QString& text = w.text;
    const UChar* units = w.units;
    const int n = w.n;
    const double em = w.em;
    const auto& starts = w.starts;
    auto& clusters = w.out->clusters_;
    const int count = w.count;
    const auto& unitCell = w.unitCell;
    const auto& faces = w.faces;
    const auto& modes = w.modes;
    auto& trims = w.trims;
    auto& cuts = w.cuts;
    cuts.assign(static_cast<size_t>(count), Cut{});
    // What a punctuation glyph gives up, found once per face, character and trim in this call.
    struct KnownCut {
        int face;
        char32_t ch;
        Mode mode;
        uint8_t trim;
        Cut cut;
    };
    std::vector<KnownCut> knownCuts;
    // Shaping, one run of equal face and orientation at a time, the whole piece as context.
    static hb_buffer_t* buffer = hb_buffer_create();
    static const hb_language_t japanese = hb_language_from_string("ja", -1);
    static const FeaturePair noLigatures("liga=0", "clig=0");
    static hb_buffer_t* alone = hb_buffer_create();
    static const FeaturePair halfWidth("vhal", "halt");
    auto& glyphs = w.out->glyphs_;
    glyphs.reserve(static_cast<size_t>(count));
    for (int runStart = 0; runStart < count;) {
        const Mode mode = modes[static_cast<size_t>(runStart)];
        const int f = faces[static_cast<size_t>(runStart)];
        int runEnd = runStart + 1;
        if (mode != Mode::Tab && mode != Mode::Mark)
            while (runEnd < count && modes[static_cast<size_t>(runEnd)] == mode && faces[static_cast<size_t>(runEnd)] == f)
                ++runEnd;
        if (mode == Mode::Tab || mode == Mode::Mark) {
            clusters[static_cast<size_t>(runStart)].firstGlyph = static_cast<uint32_t>(glyphs.size());
            runStart = runEnd;
            continue;
        }
        const FontSet::Face& face = fonts.face(f);
        const double k = face.scale;
        hb_buffer_clear_contents(buffer);
        const int u0 = starts[static_cast<size_t>(runStart)];
        const int u1 = starts[static_cast<size_t>(runEnd)];
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(units), n, static_cast<unsigned>(u0),
                            u1 - u0);
        hb_buffer_set_direction(buffer, mode == Mode::TopToBottom ? HB_DIRECTION_TTB : HB_DIRECTION_LTR);
        hb_buffer_set_language(buffer, japanese);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(face.face->hbFont(), buffer, mode == Mode::Rotated ? noLigatures.features : nullptr,
                 mode == Mode::Rotated ? 2 : 0);
        unsigned glyphCount = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &glyphCount);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &glyphCount);

        const double baseline = (em - (face.face->ascender() - face.face->descender()) * k) / 2
                              + face.face->ascender() * k;
        const double central = face.face->emCentral() * k;
        double pen = 0;
        double cellPen = 0;
        int cell = runStart - 1;
        size_t cellGlyph = glyphs.size();
        // The length a full-width punctuation cell gives up: the face's own half-width metrics
        // (vhal, or halt when turned) where it has them for the glyph, else JLREQ's half em
        // where the glyph's ink leaves that half blank.
        auto cutOf = [&](int c, uint8_t trim) {
            const auto& cl = clusters[static_cast<size_t>(c)];
            Cut cut;
            if (mode == Mode::UprightCentred || glyphs.size() - cellGlyph != 1
                || std::abs(cl.advance - em) > 0.02 * em)
                return cut;
            const int u0 = starts[static_cast<size_t>(c)];
            double advance[2] = {0, 0};
            double offset[2] = {0, 0};
            for (int withFeature = 0; withFeature < 2; ++withFeature) {
                hb_buffer_clear_contents(alone);
                hb_buffer_add_utf16(alone, reinterpret_cast<const uint16_t*>(units), n, static_cast<unsigned>(u0),
                                    starts[static_cast<size_t>(c) + 1] - u0);
                hb_buffer_set_direction(alone, mode == Mode::TopToBottom ? HB_DIRECTION_TTB : HB_DIRECTION_LTR);
                hb_buffer_set_language(alone, japanese);
                hb_buffer_guess_segment_properties(alone);
                const hb_feature_t* feature = &halfWidth.features[mode == Mode::TopToBottom ? 0 : 1];
                hb_shape(face.face->hbFont(), alone, withFeature ? feature : nullptr, withFeature ? 1 : 0);
                unsigned length = 0;
                const hb_glyph_position_t* p = hb_buffer_get_glyph_positions(alone, &length);
                if (length != 1)
                    return cut;
                advance[withFeature] = (mode == Mode::TopToBottom ? -p->y_advance : p->x_advance) * k;
                offset[withFeature] = (mode == Mode::TopToBottom ? p->y_offset : -p->x_offset) * k;
            }
            if (advance[0] - advance[1] > 0.25 * em) {
                cut.length = static_cast<float>(advance[0] - advance[1]);
                cut.shift = static_cast<float>(offset[1] - offset[0]);
                return cut;
            }
            hb_glyph_extents_t ink{};
            if (!hb_font_get_glyph_extents(face.face->hbFont(), glyphs[cellGlyph].id, &ink) || ink.width == 0)
                return cut;
            const LineLayout::Glyph& glyph = glyphs[cellGlyph];
            const double inkFrom = mode == Mode::Rotated ? glyph.x + ink.x_bearing * k : glyph.y - ink.y_bearing * k;
            const double inkTo = mode == Mode::Rotated ? inkFrom + ink.width * k
                                                       : glyph.y - (ink.y_bearing + ink.height) * k;
            const double half = cl.advance / 2;
            const double slack = em * 0.06;
            if ((trim & kTrimLead) ? inkFrom >= half - slack : inkTo <= half + slack)
                cut = {static_cast<float>(half), (trim & kTrimLead) ? static_cast<float>(half) : 0.0f};
            return cut;
        };
        auto trimCell = [&](int c) {
            auto& trim = trims[static_cast<size_t>(c)];
            const char32_t ch = text.at(starts[static_cast<size_t>(c)]).unicode();
            auto known = std::find_if(knownCuts.begin(), knownCuts.end(), [&](const KnownCut& kc) {
                return kc.face == f && kc.ch == ch && kc.mode == mode && kc.trim == trim;
            });
            if (known == knownCuts.end())
                known = knownCuts.insert(knownCuts.end(), {f, ch, mode, trim, cutOf(c, trim)});
            const Cut cut = known->cut;
            if (cut.length == 0) {
                trim = kTrimNone;
                return;
            }
            auto& cl = clusters[static_cast<size_t>(c)];
            cl.advance -= cut.length;
            for (size_t g = cellGlyph; g < glyphs.size(); ++g)
                (mode == Mode::Rotated ? glyphs[g].x : glyphs[g].y) -= cut.shift;
            cuts[static_cast<size_t>(c)] = cut;
        };
        auto finish = [&](int c) {
            if (c < runStart)
                return;
            auto& cl = clusters[static_cast<size_t>(c)];
            if (mode == Mode::UprightCentred) {
                const double width = pen - cellPen;
                for (size_t g = cellGlyph; g < glyphs.size(); ++g)
                    glyphs[g].x -= static_cast<float>(width / 2);
                cl.advance = static_cast<float>(em);
            } else if (mode == Mode::TopToBottom && (cl.flags & kWide)) {
                // Proportional faces give wide characters their own vertical advance: centre
                // them in a cell of one em so that every full-width cell is the same.
                const double shift = (em - (pen - cellPen)) / 2;
                for (size_t g = cellGlyph; g < glyphs.size(); ++g)
                    glyphs[g].y += static_cast<float>(shift);
                cl.advance = static_cast<float>(em);
            } else {
                cl.advance = static_cast<float>(pen - cellPen);
            }
            if (trims[static_cast<size_t>(c)])
                trimCell(c);
        };
        for (unsigned g = 0; g < glyphCount; ++g) {
            const int c = unitCell[info[g].cluster];
            if (c > cell) {
                finish(cell);
                for (int skipped = cell + 1; skipped <= c; ++skipped) {
                    clusters[static_cast<size_t>(skipped)].firstGlyph = static_cast<uint32_t>(glyphs.size());
                    clusters[static_cast<size_t>(skipped)].advance = 0;
                }
                cell = c;
                cellPen = pen;
                cellGlyph = glyphs.size();
            }
            LineLayout::Glyph glyph{info[g].codepoint, static_cast<uint16_t>(f), LineLayout::Upright, 0, 0};
            switch (mode) {
            case Mode::TopToBottom:
                glyph.x = static_cast<float>(pos[g].x_offset * k);
                glyph.y = static_cast<float>(pen - cellPen - pos[g].y_offset * k);
                pen += -pos[g].y_advance * k;
                break;
            case Mode::Rotated:
                glyph.mode = LineLayout::Rotated;
                glyph.x = static_cast<float>(pen - cellPen + pos[g].x_offset * k);
                glyph.y = static_cast<float>(central - pos[g].y_offset * k);
                pen += pos[g].x_advance * k;
                break;
            default:
                glyph.x = static_cast<float>(pen - cellPen + pos[g].x_offset * k);
                glyph.y = static_cast<float>(baseline - pos[g].y_offset * k);
                pen += pos[g].x_advance * k;
                break;
            }
            glyphs.push_back(glyph);
        }
        finish(cell);
        for (int rest = cell + 1; rest < runEnd; ++rest) {
            clusters[static_cast<size_t>(rest)].firstGlyph = static_cast<uint32_t>(glyphs.size());
            clusters[static_cast<size_t>(rest)].advance = 0;
        }
        runStart = runEnd;
    }
    clusters[static_cast<size_t>(count)].firstGlyph = static_cast<uint32_t>(glyphs.size());
}

// Columns: tab stops from each column's top; wrapping at the height with kinsoku.
void VerticalLayout::wrapColumns(Work& w, const LayoutOptions& options)
{
    const int count = w.count;
    const double em = w.em;
    auto& clusters = w.out->clusters_;
    auto& glyphs = w.out->glyphs_;
    const auto& trims = w.trims;
    auto& cuts = w.cuts;
    // Columns: tab stops from each column's top; wrapping at the height with kinsoku.
    const bool wrap = options.columnHeight > 0;
    const double height = options.columnHeight;
    const double tabStop = em * (options.tabCells > 0 ? options.tabCells : kTabCells);
    auto& columns = w.out->columns_;
    int columnStart = 0;
    double along = 0;
    auto advanceOf = [&](int c) {
        const auto& cl = clusters[static_cast<size_t>(c)];
        if (cl.flags & kTab) {
            const double at = along + options.startAlong;
            const double toStop = (std::floor(at / tabStop + 1e-6) + 1) * tabStop - at;
            // A tab at the top of a column shorter than one stop fills the column.
            return wrap && c == columnStart ? std::min(toStop, height) : toStop;
        }
        return static_cast<double>(cl.advance);
    };
    // A mark at either end of a column takes its whole cell again: the half it gave up belonged
    // to a neighbour that now stands in the other column.
    auto untrim = [&](int c) {
        auto& cut = cuts[static_cast<size_t>(c)];
        auto& cl = clusters[static_cast<size_t>(c)];
        cl.advance += cut.length;
        for (uint32_t g = cl.firstGlyph; g < clusters[static_cast<size_t>(c) + 1].firstGlyph; ++g)
            (glyphs[g].mode == LineLayout::Rotated ? glyphs[g].x : glyphs[g].y) += cut.shift;
        cut = {};
    };
    // Whether a column may start at cell c (its end included).
    auto mayStart = [&](int c) {
        return c >= count || (clusters[static_cast<size_t>(c)].flags & (kBreakBefore | kSpace | kTab));
    };
    for (int c = 0; c < count;) {
        auto& cl = clusters[static_cast<size_t>(c)];
        if (wrap && c == columnStart && c > 0 && (trims[static_cast<size_t>(c)] & kTrimLead))
            untrim(c);
        const double advance = advanceOf(c);
        if (wrap && c > columnStart && along + advance > height + 0.01) {
            // A space, or one 、。 when what follows may start the next column, stands past the bottom.
            if ((cl.flags & kSpace) || ((cl.flags & kHang) && mayStart(c + 1))) {
                cl.along = static_cast<float>(along);
                cl.advance = static_cast<float>(advance);
                along += advance;
                ++c;
                columns.push_back({columnStart, c, along});
                columnStart = c;
                along = 0;
                continue;
            }
            int b = c;
            while (b > columnStart && !(clusters[static_cast<size_t>(b)].flags & kBreakBefore))
                --b;
            if (b == columnStart) {
                b = c;
                while (b - 1 > columnStart
                       && ((clusters[static_cast<size_t>(b)].flags & (kNoStart | kJoinPrev))
                           || (clusters[static_cast<size_t>(b) - 1].flags & kNoEnd)))
                    --b;
                // A run that nothing may start at all (ーーー...) fills the column instead.
                if (b - 1 == columnStart && (clusters[static_cast<size_t>(b)].flags & (kNoStart | kJoinPrev)))
                    b = c;
            }
            auto& last = clusters[static_cast<size_t>(b) - 1];
            if ((trims[static_cast<size_t>(b) - 1] & kTrimTrail)
                && last.along + last.advance + cuts[static_cast<size_t>(b) - 1].length <= height + 0.01)
                untrim(b - 1);
            columns.push_back({columnStart, b, static_cast<double>(last.along) + last.advance});
            columnStart = b;
            along = 0;
            c = b;
            continue;
        }
        cl.along = static_cast<float>(along);
        cl.advance = static_cast<float>(advance);
        along += advance;
        ++c;
    }
    if (columnStart < count || columns.empty())
        columns.push_back({columnStart, count, along});
    clusters[static_cast<size_t>(count)].along = static_cast<float>(along);
}

} // namespace pomira
