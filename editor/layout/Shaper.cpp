// Shaping runs of equal face and orientation with HarfBuzz, glyph places in their cells, and the halves punctuation gives up.
#include "editor/layout/Shaper.h"

#include "editor/layout/FontSet.h"

#include <hb.h>
#include <unicode/ubrk.h>

#include <algorithm>
#include <cmath>

namespace pomira {

namespace {

constexpr hb_feature_t kNoLigatures[] = {{HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
                                         {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END}};
// The face's own half-width forms: upright, and turned with the Latin text.
constexpr hb_feature_t kHalfWidthUpright = {HB_TAG('v', 'h', 'a', 'l'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
constexpr hb_feature_t kHalfWidthTurned = {HB_TAG('h', 'a', 'l', 't'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};

UBreakIterator* openIterator(UBreakIteratorType type, const char* locale)
{
    UErrorCode error = U_ZERO_ERROR;
    UBreakIterator* it = ubrk_open(type, locale, nullptr, 0, &error);
    return U_SUCCESS(error) ? it : nullptr;
}

// `length` units from `from` of `units` (n units in all, the rest context), set up as one run.
void fill(hb_buffer_t* buffer, const UChar* units, int n, int from, int length, CellMode mode)
{
    static const hb_language_t japanese = hb_language_from_string("ja", -1);
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(units), n, static_cast<unsigned>(from), length);
    hb_buffer_set_direction(buffer, mode == CellMode::TopToBottom ? HB_DIRECTION_TTB : HB_DIRECTION_LTR);
    hb_buffer_set_language(buffer, japanese);
    hb_buffer_guess_segment_properties(buffer);
}

} // namespace

// One run being shaped: its glyphs from HarfBuzz and the pen that places them cell by cell.
struct Shaper::Run {
    LayoutWork& w;
    const FontSet::Face& face;
    int faceIndex;
    CellMode mode;
    int start; // cells
    int end;
    double k;        // device pixels per font unit
    double baseline; // of an upright centred glyph, below the cell top
    double central;  // of a turned glyph: the centre of the ideographic em box
    const hb_glyph_info_t* info = nullptr;
    const hb_glyph_position_t* pos = nullptr;
    unsigned glyphCount = 0;
    double pen = 0;
    double cellPen = 0;  // the pen where the cell being placed starts
    int cell = -1;       // the cell being placed
    size_t cellGlyph = 0; // its first glyph

    // Glyph g placed in the current cell; the pen moves past it.
    LineLayout::Glyph place(unsigned g)
    {
        LineLayout::Glyph glyph{info[g].codepoint, static_cast<uint16_t>(faceIndex), LineLayout::Upright, 0, 0};
        switch (mode) {
        case CellMode::TopToBottom:
            glyph.x = static_cast<float>(pos[g].x_offset * k);
            glyph.y = static_cast<float>(pen - cellPen - pos[g].y_offset * k);
            pen += -pos[g].y_advance * k;
            break;
        case CellMode::Rotated:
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
        return glyph;
    }
};

Shaper::Shaper()
    : runBuffer_(hb_buffer_create()), aloneBuffer_(hb_buffer_create()),
      characters_(openIterator(UBRK_CHARACTER, "ja")), lines_(openIterator(UBRK_LINE, "ja@lb=strict"))
{
}

Shaper::~Shaper()
{
    hb_buffer_destroy(runBuffer_);
    hb_buffer_destroy(aloneBuffer_);
    if (characters_)
        ubrk_close(characters_);
    if (lines_)
        ubrk_close(lines_);
}

void Shaper::shape(LayoutWork& w, const std::shared_ptr<FontSet>& fonts)
{
    if (cutsFor_.lock() != fonts) {
        knownCuts_.clear();
        cutsFor_ = fonts;
    }
    w.cuts.assign(static_cast<size_t>(w.count), Cut{});
    w.endCuts.assign(static_cast<size_t>(w.count), Cut{});
    w.glyphs.reserve(static_cast<size_t>(w.count));
    for (int runStart = 0; runStart < w.count;) {
        const CellMode mode = w.modes[static_cast<size_t>(runStart)];
        const int face = w.faces[static_cast<size_t>(runStart)];
        int runEnd = runStart + 1;
        if (mode == CellMode::Tab || mode == CellMode::Mark) {
            w.cluster(runStart).firstGlyph = static_cast<uint32_t>(w.glyphs.size());
            runStart = runEnd;
            continue;
        }
        while (runEnd < w.count && w.modes[static_cast<size_t>(runEnd)] == mode && w.faces[static_cast<size_t>(runEnd)] == face)
            ++runEnd;
        shapeRun(w, *fonts, runStart, runEnd);
        runStart = runEnd;
    }
    w.cluster(w.count).firstGlyph = static_cast<uint32_t>(w.glyphs.size());
}

void Shaper::shapeRun(LayoutWork& w, const FontSet& fonts, int runStart, int runEnd)
{
    const int f = w.faces[static_cast<size_t>(runStart)];
    const CellMode mode = w.modes[static_cast<size_t>(runStart)];
    const FontSet::Face& face = fonts.face(f);
    const FontFace& file = *face.face;
    const double k = face.scale;
    const int u0 = w.start(runStart);
    fill(runBuffer_, w.units, w.n, u0, w.start(runEnd) - u0, mode);
    const bool turned = mode == CellMode::Rotated;
    hb_shape(file.hbFont(), runBuffer_, turned ? kNoLigatures : nullptr, turned ? 2 : 0);

    const double baseline = (w.em - (file.ascender() - file.descender()) * k) / 2 + file.ascender() * k;
    Run run{w, face, f, mode, runStart, runEnd, k, baseline, file.emCentral() * k};
    run.info = hb_buffer_get_glyph_infos(runBuffer_, &run.glyphCount);
    run.pos = hb_buffer_get_glyph_positions(runBuffer_, &run.glyphCount);
    run.cell = runStart - 1;
    run.cellGlyph = w.glyphs.size();
    placeGlyphs(run);
}

// Glyphs go to the cell of their cluster; cells whose characters HarfBuzz joined with the cell
// before them into one glyph (a ligature such as ―― in Noto's faces) have none of their own.
void Shaper::placeGlyphs(Run& run)
{
    LayoutWork& w = run.w;
    const auto noGlyphs = [&w](int from, int to) {
        for (int c = from; c < to; ++c) {
            w.cluster(c).firstGlyph = static_cast<uint32_t>(w.glyphs.size());
            w.cluster(c).advance = 0;
        }
    };
    for (unsigned g = 0; g < run.glyphCount; ++g) {
        const int c = w.unitCell[run.info[g].cluster];
        if (c > run.cell) {
            if (run.cell < run.start)
                noGlyphs(run.start, c);
            else
                finishCell(run, run.cell, c - run.cell);
            run.cell = c;
            run.cellPen = run.pen;
            run.cellGlyph = w.glyphs.size();
            w.cluster(c).firstGlyph = static_cast<uint32_t>(w.glyphs.size());
        }
        w.glyphs.push_back(run.place(g));
    }
    if (run.cell < run.start)
        noGlyphs(run.start, run.end);
    else
        finishCell(run, run.cell, run.end - run.cell);
}

// The advance of cell c, whose glyphs stand for `span` cells, and what its punctuation gives up.
void Shaper::finishCell(Run& run, int c, int span)
{
    LayoutWork& w = run.w;
    auto& cl = w.cluster(c);
    const double width = run.pen - run.cellPen;
    const double full = w.em * span;
    if (run.mode == CellMode::UprightCentred) {
        for (size_t g = run.cellGlyph; g < w.glyphs.size(); ++g)
            w.glyphs[g].x -= static_cast<float>(width / 2);
        cl.advance = static_cast<float>(full);
    } else if (run.mode == CellMode::TopToBottom && (cl.flags & kWide)) {
        // Proportional faces give wide characters their own vertical advance: centre them in a
        // cell of one em so that every full-width cell is the same.
        const double shift = (full - width) / 2;
        for (size_t g = run.cellGlyph; g < w.glyphs.size(); ++g)
            w.glyphs[g].y += static_cast<float>(shift);
        cl.advance = static_cast<float>(full);
    } else {
        cl.advance = static_cast<float>(width);
    }
    if (w.trims[static_cast<size_t>(c)])
        trimCell(run, c);
    // A closing mark at the end of a column may stand in half its cell where that lets the column hold it.
    if (w.puncts[static_cast<size_t>(c)] == Punct::Closing && w.trims[static_cast<size_t>(c)] == kTrimNone)
        w.endCuts[static_cast<size_t>(c)] = cutOf(run, c, kTrimTrail);
    if (span > 1)
        shareAdvance(w, c, span);
}

// A glyph that stands for several cells lends each an equal share of its length, so that the caret
// stops inside it where the text has a character; no column may break inside it.
void Shaper::shareAdvance(LayoutWork& w, int c, int span)
{
    const float share = w.cluster(c).advance / static_cast<float>(span);
    w.cluster(c).advance = share;
    for (int i = c + 1; i < c + span; ++i) {
        auto& joined = w.cluster(i);
        joined.firstGlyph = static_cast<uint32_t>(w.glyphs.size());
        joined.advance = share;
        joined.flags = static_cast<uint8_t>((joined.flags | kJoinPrev) & ~kBreakBefore);
    }
}

void Shaper::trimCell(Run& run, int c)
{
    LayoutWork& w = run.w;
    auto& trim = w.trims[static_cast<size_t>(c)];
    auto& cl = w.cluster(c);
    const Cut cut = cutOf(run, c, trim);
    if (cut.length == 0) {
        trim = kTrimNone;
        return;
    }
    cl.advance -= cut.length;
    for (size_t g = run.cellGlyph; g < w.glyphs.size(); ++g)
        (run.mode == CellMode::Rotated ? w.glyphs[g].x : w.glyphs[g].y) -= cut.shift;
    w.cuts[static_cast<size_t>(c)] = cut;
}

// What cell c, just placed, can give up: only a mark of one glyph in a full cell gives anything.
Cut Shaper::cutOf(const Run& run, int c, uint8_t trim)
{
    const LayoutWork& w = run.w;
    const bool oneGlyph = w.glyphs.size() - run.cellGlyph == 1;
    const bool fullCell = std::abs(w.cluster(c).advance - w.em) <= 0.02 * w.em;
    return run.mode != CellMode::UprightCentred && oneGlyph && fullCell ? knownCut(run, c, trim) : Cut{};
}

Cut Shaper::knownCut(const Run& run, int c, uint8_t trim)
{
    const char32_t ch = run.w.units[run.w.start(c)];
    const auto known = std::find_if(knownCuts_.begin(), knownCuts_.end(), [&](const KnownCut& kc) {
        return kc.face == run.faceIndex && kc.ch == ch && kc.mode == run.mode && kc.trim == trim;
    });
    if (known != knownCuts_.end())
        return known->cut;
    const Cut cut = measureCut(run, c, trim);
    knownCuts_.push_back({run.faceIndex, ch, run.mode, trim, cut});
    return cut;
}

// The length a full-width punctuation cell gives up: the face's own half-width metrics (vhal,
// or halt when turned) where it has them for the glyph, else JLREQ's half em where the glyph's
// ink leaves that half blank. It depends on the face, the character, the orientation and the
// trim alone, so the mark is shaped on its own.
Cut Shaper::measureCut(const Run& run, int c, uint8_t trim)
{
    const LayoutWork& w = run.w;
    const bool upright = run.mode == CellMode::TopToBottom;
    const double k = run.k;
    const int u0 = w.start(c);
    const int length = w.start(c + 1) - u0;
    double advance[2] = {0, 0};
    double offset[2] = {0, 0};
    hb_glyph_info_t glyph{};
    hb_glyph_position_t place{};
    for (int withFeature = 0; withFeature < 2; ++withFeature) {
        fill(aloneBuffer_, w.units + u0, length, 0, length, run.mode);
        const hb_feature_t* feature = upright ? &kHalfWidthUpright : &kHalfWidthTurned;
        hb_shape(run.face.face->hbFont(), aloneBuffer_, withFeature ? feature : nullptr, withFeature ? 1 : 0);
        unsigned count = 0;
        const hb_glyph_position_t* p = hb_buffer_get_glyph_positions(aloneBuffer_, &count);
        if (count != 1)
            return {};
        advance[withFeature] = (upright ? -p->y_advance : p->x_advance) * k;
        offset[withFeature] = (upright ? p->y_offset : -p->x_offset) * k;
        if (!withFeature) {
            glyph = *hb_buffer_get_glyph_infos(aloneBuffer_, &count);
            place = *p;
        }
    }
    if (advance[0] - advance[1] > 0.25 * w.em)
        return {static_cast<float>(advance[0] - advance[1]), static_cast<float>(offset[1] - offset[0])};
    hb_glyph_extents_t ink{};
    if (!hb_font_get_glyph_extents(run.face.face->hbFont(), glyph.codepoint, &ink) || ink.width == 0)
        return {};
    // The glyph's place in its cell as placeGlyphs and finishCell give it (upright cells are one em).
    const double cellLength = upright ? w.em : advance[0];
    const double x = place.x_offset * k;
    const double y = -place.y_offset * k + (w.em - advance[0]) / 2;
    const bool turned = run.mode == CellMode::Rotated;
    const double inkFrom = turned ? x + ink.x_bearing * k : y - ink.y_bearing * k;
    const double inkTo = turned ? inkFrom + ink.width * k : y - (ink.y_bearing + ink.height) * k;
    const double half = cellLength / 2;
    const double slack = w.em * 0.06;
    if ((trim & kTrimLead) ? inkFrom >= half - slack : inkTo <= half + slack)
        return {static_cast<float>(half), (trim & kTrimLead) ? static_cast<float>(half) : 0.0f};
    return {};
}

} // namespace pomira
