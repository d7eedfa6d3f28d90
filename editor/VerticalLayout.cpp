// The layout engine: grapheme cells, Vertical_Orientation, font per cell, HarfBuzz runs, kinsoku wrapping.
#include "editor/VerticalLayout.h"

#include "editor/FontSet.h"
#include "platform/CodePage.h"

#include <hb.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>

namespace pomira {

namespace {

// Bits for a cell's flags, set in layout() while cells are classified and read when columns are
// cut. They combine: 。 gets kHang, kNoStart and kWide, that is 2 + 4 + 128 = 134. The eight values
// fill uint8_t, so another flag needs a wider type.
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

// Characters of ambiguous width, such as — and …, do not count as wide here, so they keep the
// advance that shaping gives them.
bool wide(char32_t c)
{
    const int w = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
    return w == U_EA_WIDE || w == U_EA_FULLWIDTH;
}

// How a cell is shaped and placed. Tab and Mark cells get no glyphs. TopToBottom is shaped
// vertically; Rotated and UprightCentred are shaped left to right, but the first takes the glyph
// widths as length along the column and the second gives its cell one em.
enum class Mode { Tab, Mark, TopToBottom, Rotated, UprightCentred };

bool hangs(char32_t c)
{
    return c == U'、' || c == U'。' || c == U'，' || c == U'．' || c == 0xFF61 || c == 0xFF64;
}

// The decision rests on ICU's line-break classes; the conditional Japanese starters are the small
// kana and ー. The default branch keeps hanging marks in the set whatever their class.
bool noStart(char32_t c)
{
    switch (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LINE_BREAK)) {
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

bool noEnd(char32_t c)
{
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LINE_BREAK) == U_LB_OPEN_PUNCTUATION;
}

// A pair is joined when the same character repeats: the second dash of —— gets kJoinPrev, but …
// after — does not.
bool joinsItself(char32_t c) { return c == 0x2014 || c == 0x2015 || c == 0x2026 || c == 0x2025; }

// Opened without text, which layout() sets before each use. On null, layout() makes cells from
// code points instead of grapheme clusters, or goes without break opportunities.
UBreakIterator* iterator(UBreakIteratorType type, const char* locale)
{
    UErrorCode error = U_ZERO_ERROR;
    UBreakIterator* it = ubrk_open(type, locale, nullptr, 0, &error);
    return U_SUCCESS(error) ? it : nullptr;
}

} // namespace

// An empty result means the character is laid out as ordinary text. Tab is left out because it has
// a mode of its own. The table is indexed by the character code, so its order must not change.
QString VerticalLayout::markLabel(char32_t c, std::string_view bytes)
{
    static const char* const names[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS", "HT", "LF",
                                        "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                        "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    if (c < 0x20 && c != U'\t')
        return QString::fromLatin1(names[c]);
    if (c == 0x7F)
        return QStringLiteral("DEL");
    // A replacement character that stands for one source byte shows that byte: 0x9F gives "9F". A
    // U+FFFD written in the text as three UTF-8 bytes fails the size test and is drawn as a
    // character. The unsigned cast keeps bytes from 0x80 up from turning negative.
    if (c == 0xFFFD && bytes.size() == 1)
        return QString::number(static_cast<unsigned char>(bytes[0]), 16).toUpper().rightJustified(2, QLatin1Char('0'));
    return {};
}

// Rounded up to a whole pixel: an em of 15 gives 22.5, so 23.
double VerticalLayout::columnPitch(double em) { return std::ceil(em * 1.5); }

// Returns where the piece that begins at start ends, without cutting a character. start must be a
// character boundary no greater than line.size(), since the unsigned subtraction would wrap.
size_t VerticalLayout::pieceEnd(std::string_view line, const CodePage& codePage, size_t start)
{
    if (line.size() - start <= kPieceBytes)
        return line.size();
    const size_t limit = start + kPieceBytes;
    if (!codePage.isCp932()) {
        size_t end = limit;
        // Steps back over continuation bytes (10xxxxxx) to a lead byte: a limit on the third byte
        // of a character moves back two. Stopping at start + 1 keeps the piece from being empty.
        while (end > start + 1 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
            --end;
        return end;
    }
    size_t at = start;
    // A CP932 trail byte can look like a lead byte, so boundaries are found by walking forward
    // from start. If the first character alone passes the limit it is taken whole, so that the
    // caller still advances.
    while (true) {
        const size_t next = at + static_cast<size_t>(codePage.charLength(line.data() + at, line.size() - at));
        if (next > limit)
            return at > start ? at : next;
        at = next;
    }
}

// Works in passes that build on one another: text to cells, flags and modes, shaped runs, then
// columns. The break iterators and the HarfBuzz buffer are static and reused, so two calls must
// not overlap.
std::shared_ptr<LineLayout> VerticalLayout::layout(std::string_view bytes, const CodePage& codePage,
                                                   const std::shared_ptr<FontSet>& fonts,
                                                   const LayoutOptions& options)
{
    auto out = std::make_shared<LineLayout>();
    out->fonts_ = fonts;
    const double em = fonts->pixelSize();
    out->em_ = em;

    std::vector<uint32_t> offsets;
    // offsets maps each UTF-16 unit to its byte and is also read at index n, so it needs an entry
    // for the end of the text.
    QString text = codePage.toUnicode(bytes, &offsets);
    const int n = static_cast<int>(text.size());
    const UChar* units = reinterpret_cast<const UChar*>(text.utf16());

    // Cells: grapheme clusters.
    std::vector<int> starts;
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
    const int count = static_cast<int>(starts.size());
    // The extra entry lets starts[c + 1] close the last cell. unitCell is the reverse map, from
    // unit to cell, and gives count for the end.
    starts.push_back(n);
    std::vector<int> unitCell(static_cast<size_t>(n) + 1, count);
    for (int c = 0; c < count; ++c)
        for (int u = starts[static_cast<size_t>(c)]; u < starts[static_cast<size_t>(c) + 1]; ++u)
            unitCell[static_cast<size_t>(u)] = c;

    auto& clusters = out->clusters_;
    clusters.resize(static_cast<size_t>(count) + 1);
    // One more cluster than there are cells: the last holds the end offset, so a cell's bytes run
    // from its byteStart to that of the next.
    for (int c = 0; c <= count; ++c)
        clusters[static_cast<size_t>(c)] = {offsets[static_cast<size_t>(starts[static_cast<size_t>(c)])], 0, 0, 0, 0};

    // Line-break opportunities with the strict Japanese rules.
    static UBreakIterator* lineBreaks = iterator(UBRK_LINE, "ja@lb=strict");
    if (lineBreaks && n > 0) {
        error = U_ZERO_ERROR;
        ubrk_setText(lineBreaks, units, n, &error);
        // The iterator stands at 0 after ubrk_setText, so the first ubrk_next skips the start of
        // the text. A break that falls inside a grapheme cluster is dropped, because columns are
        // cut between cells.
        for (int b = ubrk_next(lineBreaks); b != UBRK_DONE && b < n; b = ubrk_next(lineBreaks))
            if (unitCell[static_cast<size_t>(b)] < count && starts[static_cast<size_t>(unitCell[static_cast<size_t>(b)])] == b)
                clusters[static_cast<size_t>(unitCell[static_cast<size_t>(b)])].flags |= kBreakBefore;
    }

    // Face and orientation per cell.
    std::vector<int> faces(static_cast<size_t>(count));
    std::vector<Mode> modes(static_cast<size_t>(count));
    char32_t previous = 0;
    for (int c = 0; c < count; ++c) {
        UChar32 cp = 0;
        int at = starts[static_cast<size_t>(c)];
        // U16_NEXT moves at past the first code point, which is what the test for a lone character
        // compares with the next cell's start.
        U16_NEXT(units, at, n, cp);
        const char32_t ch = static_cast<char32_t>(cp);
        auto& cl = clusters[static_cast<size_t>(c)];
        // Only a lone 、。 or space may stand past the bottom: one that carries marks (a space with
        // emoji modifiers, say) can be as long as any other cell.
        const bool lone = at == starts[static_cast<size_t>(c) + 1];
        if (hangs(ch) && lone)
            cl.flags |= kHang;
        if (noStart(ch))
            cl.flags |= kNoStart;
        if (noEnd(ch))
            cl.flags |= kNoEnd;
        if (ch == U' ' && lone)
            cl.flags |= kSpace;
        if (wide(ch))
            cl.flags |= kWide;
        if (joinsItself(ch) && ch == previous)
            cl.flags |= kJoinPrev;
        // Stored before the early continues below, so a tab or mark between two dashes keeps them
        // from being joined.
        previous = ch;
        if (ch == U'\t') {
            // The advance stays 0 here: a tab's length depends on where it falls in its column,
            // which advanceOf works out later.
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
            out->marks_.push_back({c, label});
            // Room for the label's letters plus a quarter em: a three-letter label takes 0.25 +
            // 1.2 = 1.45 em.
            cl.advance = static_cast<float>(em * (0.25 + 0.4 * label.size()));
            continue;
        }
        const int f = fonts->faceFor(ch);
        faces[static_cast<size_t>(c)] = f;
        const FontFace& face = *fonts->face(f).face;
        Mode mode = Mode::Rotated;
        // Upright characters need vertical metrics to be shaped top to bottom; without them they
        // are centred in a cell. Transformed-rotated ones, such as brackets, stand upright if the
        // face has a vertical form and are turned otherwise. The rest, Latin letters among them,
        // are rotated.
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
        modes[static_cast<size_t>(c)] = mode;
    }

    // Shaping, one run of equal face and orientation at a time, the whole piece as context.
    static hb_buffer_t* buffer = hb_buffer_create();
    static const hb_language_t japanese = hb_language_from_string("ja", -1);
    // Used for rotated runs. A ligature such as fi would put two cells into one glyph, and the
    // second cell would be left with an advance of 0 and no caret place of its own.
    static hb_feature_t noLigatures[2];
    static const bool featuresReady = [] {
        hb_feature_from_string("liga=0", -1, &noLigatures[0]);
        hb_feature_from_string("clig=0", -1, &noLigatures[1]);
        return true;
    }();
    (void)featuresReady;
    auto& glyphs = out->glyphs_;
    glyphs.reserve(static_cast<size_t>(count));
    for (int runStart = 0; runStart < count;) {
        const Mode mode = modes[static_cast<size_t>(runStart)];
        const int f = faces[static_cast<size_t>(runStart)];
        int runEnd = runStart + 1;
        if (mode != Mode::Tab && mode != Mode::Mark)
            while (runEnd < count && modes[static_cast<size_t>(runEnd)] == mode && faces[static_cast<size_t>(runEnd)] == f)
                ++runEnd;
        if (mode == Mode::Tab || mode == Mode::Mark) {
            // No glyphs are added, but the index must still be set: it also marks where the glyphs
            // of the cell before end.
            clusters[static_cast<size_t>(runStart)].firstGlyph = static_cast<uint32_t>(glyphs.size());
            runStart = runEnd;
            continue;
        }
        const FontSet::Face& face = fonts->face(f);
        const double k = face.scale;
        hb_buffer_clear_contents(buffer);
        const int u0 = starts[static_cast<size_t>(runStart)];
        const int u1 = starts[static_cast<size_t>(runEnd)];
        // Passing the full text with an item offset makes HarfBuzz number clusters by unit in the
        // whole text, so info[g].cluster can index unitCell directly.
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(units), n, static_cast<unsigned>(u0),
                            u1 - u0);
        hb_buffer_set_direction(buffer, mode == Mode::TopToBottom ? HB_DIRECTION_TTB : HB_DIRECTION_LTR);
        hb_buffer_set_language(buffer, japanese);
        // Fills in what is still unset, here the script; the direction and language set above
        // stay.
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(face.face->hbFont(), buffer, mode == Mode::Rotated ? noLigatures : nullptr,
                 mode == Mode::Rotated ? 2 : 0);
        unsigned glyphCount = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &glyphCount);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &glyphCount);

        // Centres the face's height in the em. With em 16, ascender 14 and descender -4, the
        // baseline is (16 - 18) / 2 + 14 = 13.
        const double baseline = (em - (face.face->ascender() - face.face->descender()) * k) / 2
                              + face.face->ascender() * k;
        const double central = face.face->emCentral() * k;
        // pen runs through the whole run and cellPen is its value where the current cell began;
        // glyph positions are stored relative to their cell.
        double pen = 0;
        double cellPen = 0;
        int cell = runStart - 1;
        size_t cellGlyph = glyphs.size();
        // Closes a cell once its glyphs are in, when its width is known. The first call comes with
        // runStart - 1, before any cell is open, and does nothing.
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
        };
        for (unsigned g = 0; g < glyphCount; ++g) {
            const int c = unitCell[info[g].cluster];
            if (c > cell) {
                finish(cell);
                // Cells without a glyph of their own get an empty glyph range and no advance. The
                // last pass opens cell c, whose advance finish() fills in later.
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
                // HarfBuzz counts y upwards, so vertical advances are negative: -1000 at a scale
                // of 0.016 moves the pen down by 16.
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
    // Closes the glyph range of the last cell.
    clusters[static_cast<size_t>(count)].firstGlyph = static_cast<uint32_t>(glyphs.size());

    // Columns: tab stops from each column's top; wrapping at the height with kinsoku.
    const bool wrap = options.columnHeight > 0;
    const double height = options.columnHeight;
    const double tabStop = em * (options.tabCells > 0 ? options.tabCells : kTabCells);
    auto& columns = out->columns_;
    int columnStart = 0;
    double along = 0;
    auto advanceOf = [&](int c) {
        const auto& cl = clusters[static_cast<size_t>(c)];
        if (cl.flags & kTab) {
            // startAlong shifts the origin of the tab stops. The small term keeps rounding from
            // making a sliver: with stops at 64, a tab at 63.9999999 counts as being on the stop
            // and goes on to 128.
            const double at = along + options.startAlong;
            const double toStop = (std::floor(at / tabStop + 1e-6) + 1) * tabStop - at;
            // A tab at the top of a column shorter than one stop fills the column.
            return wrap && c == columnStart ? std::min(toStop, height) : toStop;
        }
        return static_cast<double>(cl.advance);
    };
    for (int c = 0; c < count;) {
        auto& cl = clusters[static_cast<size_t>(c)];
        const double advance = advanceOf(c);
        // A column takes at least one cell even if that cell is taller than the column, or the
        // loop would not advance. The 0.01 absorbs rounding in the sums.
        if (wrap && c > columnStart && along + advance > height + 0.01) {
            // The cell stays past the bottom and ends the column: with a height of 160 already
            // full, a 。 of 16 makes the column 176 long.
            if (cl.flags & (kHang | kSpace)) {
                cl.along = static_cast<float>(along);
                cl.advance = static_cast<float>(advance);
                along += advance;
                ++c;
                columns.push_back({columnStart, c, along});
                columnStart = c;
                along = 0;
                continue;
            }
            // Goes back to the nearest break opportunity; c itself counts, which cuts just before
            // it.
            int b = c;
            while (b > columnStart && !(clusters[static_cast<size_t>(b)].flags & kBreakBefore))
                --b;
            // No opportunity in this column: the cut goes at c and moves back while it would
            // separate a joined pair, start a column with a closing mark or end one with an
            // opening bracket. It stops with one cell left in the column.
            if (b == columnStart) {
                b = c;
                while (b - 1 > columnStart
                       && ((clusters[static_cast<size_t>(b)].flags & (kNoStart | kJoinPrev))
                           || (clusters[static_cast<size_t>(b) - 1].flags & kNoEnd)))
                    --b;
            }
            // Cells before c have been placed, so their along is valid; that of c is not set yet,
            // hence the running sum.
            const double length = b < c ? static_cast<double>(clusters[static_cast<size_t>(b)].along) : along;
            columns.push_back({columnStart, b, length});
            columnStart = b;
            along = 0;
            // Cells from b on are placed again, because their positions and tab lengths count from
            // the new column's top.
            c = b;
            continue;
        }
        cl.along = static_cast<float>(along);
        cl.advance = static_cast<float>(advance);
        along += advance;
        ++c;
    }
    // Empty text still gets one empty column. If the last cell hung past the bottom its column is
    // already closed, and no empty one follows.
    if (columnStart < count || columns.empty())
        columns.push_back({columnStart, count, along});
    clusters[static_cast<size_t>(count)].along = static_cast<float>(along);
    return out;
}

} // namespace pomira
