// Input method support for the vertical editor: replacement ranges, the preedit layout and box, and query answers in the caret's piece.
#include "editor/view/EditorInputMethod.h"

#include "editor/layout/FontSet.h"
#include "editor/text/WordBreaks.h"
#include "platform/text/CodePage.h"

#include <QTextCharFormat>
#include <QWidget>

#include <algorithm>

namespace pomira {

// Input method positions count UTF-16 units, the layout counts bytes in the document's code page.
// Encoding the prefix gives the offset: two kanji are 4 bytes in CP932 and 6 in UTF-8.
uint32_t EditorInputMethod::bytesBefore(int units) const
{
    return static_cast<uint32_t>(document_.codePage().fromUnicode(text_.left(units)).size());
}

std::optional<std::pair<TextPos, TextPos>> EditorInputMethod::replacementRange(const QInputMethodEvent& e) const
{
    if (e.replacementLength() <= 0 || document_.selLength() != 0)
        return std::nullopt;
    const TextPos caret = document_.caret();
    const ColumnRef ref = cache_.columnOf(caret, Affinity::Downstream);
    const TextPos base = cache_.position(ref, 0);
    std::vector<uint32_t> offsets;
    // The offsets give the byte where each UTF-16 unit starts. They are read at text.size() below,
    // so an entry for the end of the piece is needed too.
    const QString text = document_.codePage().toUnicode(cache_.pieceText(ref.line, ref.piece), &offsets);
    const int u = WordBreaks::unitOf(offsets, static_cast<uint32_t>(caret - base));
    // The event's start is relative to the caret and may be negative: with the caret at unit 5,
    // start -2 and length 2 give units 3 to 5. Both ends are clamped to the caret's piece, so a
    // replacement never reaches past it.
    const int from = std::clamp(u + e.replacementStart(), 0, static_cast<int>(text.size()));
    const int to = std::clamp(from + e.replacementLength(), from, static_cast<int>(text.size()));
    return std::pair{base + offsets[static_cast<size_t>(from)], base + offsets[static_cast<size_t>(to)]};
}

void EditorInputMethod::setPreedit(const QInputMethodEvent& e)
{
    text_ = e.preeditString();
    attributes_ = e.attributes();
}

bool EditorInputMethod::layout(Preedit* out) const
{
    if (text_.isEmpty())
        return false;
    const TextPos caret = document_.caret();
    const ColumnRef ref = cache_.columnOf(caret, Affinity::Downstream);
    const TextPos offset = caret - cache_.position(ref, 0);
    const std::string bytes = document_.codePage().fromUnicode(text_);
    out->first = {ref.line, ref.piece, 0};
    // The document itself is not changed by composing; the preedit's bytes are only put into this
    // layout of the piece.
    out->layout = cache_.layoutWithInsert(ref.line, ref.piece, offset, bytes);
    out->base = cache_.pieceAlong(ref.line, ref.piece);
    out->at = static_cast<uint32_t>(offset);
    out->length = static_cast<uint32_t>(bytes.size());
    // Without a Cursor attribute the cursor counts as standing at the preedit's end.
    out->cursor = out->length;
    out->highlighted.clear();
    for (const auto& a : attributes_) {
        if (a.type == QInputMethodEvent::Cursor)
            out->cursor = bytesBefore(a.start);
        if (a.type != QInputMethodEvent::TextFormat || a.length <= 0)
            continue;
        const QTextCharFormat format = a.value.value<QTextFormat>().toCharFormat();
        // Only a format with a background brush marks a highlighted part; one that merely
        // underlines does not.
        if (format.background().style() != Qt::NoBrush)
            out->highlighted.emplace_back(bytesBefore(a.start), bytesBefore(a.start + a.length));
    }
    return true;
}

std::pair<uint32_t, uint32_t> EditorInputMethod::segment(const Preedit& pre) const
{
    // Both ends count as inside, so a cursor on the border of two adjoining parts picks the one
    // listed first.
    for (const auto& part : pre.highlighted)
        if (part.first <= pre.cursor && pre.cursor <= part.second)
            return part;
    if (!pre.highlighted.empty())
        return pre.highlighted.front();
    return {0, pre.length};
}

QRectF EditorInputMethod::candidateRect() const
{
    Preedit pre;
    if (!layout(&pre))
        return {};
    const auto [first, last] = segment(pre);
    const uint32_t from = pre.at + first;
    // At least one byte wide, so that an empty segment still finds a column: first 4 and last 4
    // give the range 4 to 5.
    const uint32_t to = pre.at + std::max(last, first + 1);
    // The segment's part in the last column it reaches: where the text goes on after it.
    QRectF beside;
    const double pitch = geometry_.columnPitch();
    const double top = geometry_.topMargin() - geometry_.alongOffset + pre.base;
    // A segment may wrap over several columns. Each visible one overwrites the rectangle, so the
    // last one stays.
    for (int k = pre.layout->columnOf(from); k < pre.layout->columnCount() && pre.layout->columnStart(k) < to; ++k) {
        const auto [a0, a1] = pre.layout->span(k, from, to);
        const int slot = geometry_.slotOf({pre.first.line, pre.first.piece, k});
        if (a1 <= a0 || slot < 0)
            continue;
        // One pitch left of the segment's own column: with the centre at 300 and a pitch of 40
        // that column covers 280 to 320, the rectangle 240 to 280.
        beside = QRectF(geometry_.columnCentre(slot) - pitch / 2 - pitch, top + a0, pitch, a1 - a0);
    }
    if (beside.isEmpty())
        return {};
    // In the leftmost column the rectangle stays at the viewport's edge.
    const QRectF area(viewport_.rect());
    if (beside.left() < area.left())
        beside.moveLeft(area.left());
    // A segment partly scrolled out leaves only its visible part. One wholly outside gives an
    // empty rectangle, and query() then falls back to the caret's cell.
    return beside.intersected(area);
}

std::optional<QVariant> EditorInputMethod::query(Qt::InputMethodQuery query, Affinity caretAffinity) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhMultiLine);
    case Qt::ImFont:
        return cache_.fonts()->qfont();
    case Qt::ImInputItemClipRectangle:
        return viewport_.geometry();
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle: {
        // While composing, both are where the candidate list belongs; else the caret's cell.
        QRectF box = candidateRect();
        if (box.isEmpty()) {
            const TextPos pos = query == Qt::ImCursorRectangle ? document_.caret() : document_.anchor();
            box = geometry_.cellRect(pos, pos == document_.caret() ? caretAffinity : Affinity::Downstream);
        }
        // The geometry works in viewport coordinates, while the input method expects the widget's.
        return box.translated(viewport_.pos()).toAlignedRect();
    }
    case Qt::ImSurroundingText:
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition: {
        const TextPos caret = document_.caret();
        const ColumnRef ref = cache_.columnOf(caret, Affinity::Downstream);
        const TextPos base = cache_.position(ref, 0);
        std::vector<uint32_t> offsets;
        const std::string bytes = cache_.pieceText(ref.line, ref.piece);
        const QString text = document_.codePage().toUnicode(bytes, &offsets);
        // The surrounding text is the caret's piece alone. Both positions below are counted from
        // the same base, so the three answers fit together.
        if (query == Qt::ImSurroundingText)
            return text;
        const TextPos at = query == Qt::ImCursorPosition ? caret : document_.anchor();
        // The anchor may lie in another piece and is then clamped to this one's edge: with base
        // 100 and 40 bytes, anchor 90 gives 0 and anchor 200 gives 40.
        const TextPos inPiece = std::clamp<TextPos>(at - base, 0, static_cast<TextPos>(bytes.size()));
        return WordBreaks::unitOf(offsets, static_cast<uint32_t>(inPiece));
    }
    case Qt::ImCurrentSelection:
        return document_.codePage().toUnicode(document_.selText());
    case Qt::ImMaximumTextLength:
        // An empty QVariant is still an answer, so the base class is not asked; nullopt below is
        // what passes a query on.
        return QVariant();
    default:
        return std::nullopt;
    }
}

} // namespace pomira
