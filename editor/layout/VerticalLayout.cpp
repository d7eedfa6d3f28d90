// The layout of one line: its phases in order, and the comparisons and piece ends that cutting long lines needs.
#include "editor/layout/VerticalLayout.h"

#include "editor/layout/CellOrientation.h"
#include "editor/layout/ColumnWrapper.h"
#include "editor/layout/FontSet.h"
#include "editor/layout/LineCells.h"
#include "editor/layout/Shaper.h"
#include "platform/text/CodePage.h"

#include <cmath>

namespace pomira {

// Turns one line's bytes into a finished layout by passing a single work record, borrowed from the
// shaper, through four phases, each reading what earlier ones left there. Cells must be found
// before orientation is chosen, and shaping comes before wrapping. The results are then moved into
// a new LineLayout, leaving the shaper's record for the next call. The other functions serve lines
// cut into pieces: pieceEnd picks a cut that keeps characters whole, and sameCells tells whether
// two layouts agree over a stretch of cells.
std::shared_ptr<LineLayout> VerticalLayout::layout(std::string_view bytes, const CodePage& codePage,
                                                   const std::shared_ptr<FontSet>& fonts, const LayoutOptions& options,
                                                   Shaper& shaper)
{
    LayoutWork& w = shaper.startWork();
    w.em = fonts->pixelSize();
    w.text = codePage.toUnicode(bytes, &w.offsets);
    w.n = static_cast<int>(w.text.size());
    // Points into w.text's own storage, so w.text must stay unchanged while the phases read it.
    w.units = reinterpret_cast<const UChar*>(w.text.utf16());

    LineCells::find(w, bytes, shaper);
    CellOrientation::choose(w, *fonts);
    shaper.shape(w, fonts);
    ColumnWrapper::wrap(w, options);

    auto out = std::make_shared<LineLayout>();
    out->fonts_ = fonts;
    out->em_ = w.em;
    out->clusters_ = std::move(w.clusters);
    out->glyphs_ = std::move(w.glyphs);
    out->columns_ = std::move(w.columns);
    out->marks_ = std::move(w.marks);
    return out;
}

QString VerticalLayout::markLabel(char32_t c, std::string_view bytes)
{
    static const char* const names[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS", "HT", "LF",
                                        "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                        "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    if (c < 0x20 && c != U'\t')
        return QString::fromLatin1(names[c]);
    if (c == 0x7F)
        return QStringLiteral("DEL");
    // A lone undecodable byte 0x85 gives "85"; a U+FFFD that takes several bytes in the text gets
    // no label.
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
    // Runs one entry past the last cell: that entry's byteStart closes the last cell, so only its
    // bytes are compared before the break.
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
    // Past this test line[start + kPieceBytes] exists, which the step back below relies on.
    if (line.size() - start <= kPieceBytes)
        return line.size();
    const size_t limit = start + kPieceBytes;
    if (!codePage.isCp932()) {
        size_t end = limit;
        // Steps back over UTF-8 continuation bytes: with start 0 and a three-byte character at
        // 4095, the end moves from 4096 to 4095. Stopping at start + 1 keeps every piece
        // non-empty, even in malformed text.
        while (end > start + 1 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
            --end;
        return end;
    }
    // A CP932 trail byte can look like a lead byte, so character boundaries are found by walking
    // forward from a known one.
    size_t at = start;
    while (true) {
        const size_t next = at + static_cast<size_t>(codePage.charLength(line.data() + at, line.size() - at));
        if (next > limit)
            return at > start ? at : next;
        at = next;
    }
}

} // namespace pomira
