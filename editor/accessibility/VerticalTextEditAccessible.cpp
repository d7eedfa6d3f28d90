// The editor's accessible interface: offsets through CharacterOffsets, edits through the editor's own undoable commands.
#include "editor/accessibility/VerticalTextEditAccessible.h"

#include "editor/accessibility/CharacterOffsets.h"
#include "editor/layout/ColumnRenderer.h"
#include "editor/accessibility/TextAccessibility.h"
#include "editor/view/VerticalTextEdit.h"
#include "platform/fonts/ScreenResolution.h"

#include <QPalette>

#include <algorithm>
#include <tuple>

namespace pomira {

namespace {
// Qt's format (that of IAccessible2), which its AT-SPI bridge turns into AT-SPI's names and values.
QString rgb(const QColor& c) { return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue()); }

// A reader's text as a paste gives it: cut at a NUL, every line break a CR LF, in the code page.
std::string insertedBytes(QString text, const CodePage& codePage)
{
    // The order of the replacements matters. CR LF is folded to LF first, so that the lone CR step
    // cannot turn one break into two. "a\r\nb\rc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return codePage.fromUnicode(text);
}
} // namespace

VerticalTextEditAccessible::VerticalTextEditAccessible(VerticalTextEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText)
{
    TextAccessibility::of(*edit); // from now on the editor tells its changes
}

void VerticalTextEditAccessible::install()
{
    QAccessible::installFactory(factory);
}

QAccessibleInterface* VerticalTextEditAccessible::factory(const QString&, QObject* object)
{
    // A null result for other objects lets Qt go on to its other factories. Qt keeps and later
    // deletes the interface returned here.
    if (auto* edit = qobject_cast<VerticalTextEdit*>(object))
        return new VerticalTextEditAccessible(edit);
    return nullptr;
}

// The static cast holds because the constructor accepts only this editor type. The result is
// dereferenced, so the interface may be used only while the editor exists.
VerticalTextEdit& VerticalTextEditAccessible::edit() const { return *static_cast<VerticalTextEdit*>(widget()); }
// Looked up on each call rather than stored, so the map is the one that the editor's present
// observer keeps up to date.
CharacterOffsets& VerticalTextEditAccessible::offsets() const { return TextAccessibility::of(edit()).offsets(); }

void* VerticalTextEditAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The result travels as a void pointer, so the cast to the exact base class must happen here:
    // each base sits at its own address within the object.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State VerticalTextEditAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.multiLine = true;
    s.editable = true;
    s.selectableText = true;
    s.focusable = true;
    return s;
}

// ---- Selection and caret

void VerticalTextEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    const TextDocument& doc = edit().document();
    // Zero for both offsets is the answer for an empty selection and for an index other than 0.
    if (selectionIndex != 0 || doc.selLength() == 0)
        return;
    *startOffset = static_cast<int>(offsets().offsetOf(doc.selStart()));
    *endOffset = static_cast<int>(offsets().offsetOf(doc.selStart() + doc.selLength()));
}

int VerticalTextEditAccessible::selectionCount() const { return edit().document().selLength() > 0 ? 1 : 0; }

// The editor has one selection: adding one replaces it.
void VerticalTextEditAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void VerticalTextEditAccessible::removeSelection(int selectionIndex)
{
    // There is at most one selection, so any other index is ignored.
    if (selectionIndex == 0)
        edit().setSelectionStart(edit().document().caret());
}

void VerticalTextEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    // The offsets may come in either order. byteOf() turns a negative one into 0 and one past the
    // end into the text's length, so no further range check is needed.
    const TextPos start = offsets().byteOf(std::min(startOffset, endOffset));
    const TextPos end = offsets().byteOf(std::max(startOffset, endOffset));
    // The start goes first, because the length is counted from it.
    edit().setSelectionStart(start);
    edit().setSelectionLength(end - start);
}

int VerticalTextEditAccessible::cursorPosition() const { return static_cast<int>(offsets().offsetOf(edit().document().caret())); }

void VerticalTextEditAccessible::setCursorPosition(int position)
{
    edit().setSelectionStart(offsets().byteOf(position));
    edit().setSelectionLength(0); // scrolls it into view
}

// ---- Text

int VerticalTextEditAccessible::characterCount() const { return static_cast<int>(offsets().count()); }

QString VerticalTextEditAccessible::text(int startOffset, int endOffset) const
{
    // A negative end means the end of the text.
    if (endOffset < 0)
        endOffset = characterCount();
    if (endOffset <= startOffset)
        return {};
    CharacterOffsets& map = offsets();
    return map.textOf(map.byteOf(startOffset), map.byteOf(endOffset));
}

std::pair<int, int> VerticalTextEditAccessible::unitAt(int offset, QAccessible::TextBoundaryType boundary) const
{
    // Returns the half-open range of the unit that holds `offset`, in characters. The unit is
    // found in bytes, as the document and the editor count, and converted at the end.
    CharacterOffsets& map = offsets();
    const TextDocument& doc = edit().document();
    const int count = characterCount();
    offset = std::clamp(offset, 0, count);
    if (boundary == QAccessible::NoBoundary)
        return {0, count};
    // At the end of the text this gives an empty range, since the upper end is held to the count.
    if (boundary == QAccessible::CharBoundary)
        return {offset, std::min(offset + 1, count)};
    // Sentences are not told apart from paragraphs: both take the whole document line, while
    // LineBoundary takes the column as wrapped on screen.
    const bool lines = boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary
                       || boundary == QAccessible::SentenceBoundary;
    // "ab" and a CR LF count as 3 characters, so offset 3 is the empty last line and gives {3, 3}.
    // In "ab" alone, offset 2 steps back to 1 and gives the line {0, 2}.
    if (offset == count) {
        // After a final line break stands an empty line; otherwise the end belongs to the last unit.
        if (count == 0 || (lines && doc.lineStart(doc.lineCount() - 1) == doc.length()))
            return {count, count};
        --offset;
    }
    const TextPos pos = map.byteOf(offset);
    const TextPos line = doc.lineOfPosition(pos);
    // The CR LF behind every line but the last, in bytes.
    const TextPos lineBreak = line + 1 < doc.lineCount() ? 2 : 0;
    TextPos start = 0;
    TextPos end = 0;
    if (boundary == QAccessible::WordBoundary) {
        std::tie(start, end) = edit().wordAt(pos);
        // Where the editor finds no word that holds this position, the single character stands as
        // the unit, so the range is never empty here.
        if (start >= end || pos < start || pos >= end)
            return {offset, offset + 1};
    } else if (boundary == QAccessible::LineBoundary) {
        std::tie(start, end) = edit().columnRange(pos);
        // Only the column that reaches the line's end takes in the line break. Without it the
        // break would belong to no unit, and stepping from one unit to the next would stall on it.
        if (end >= doc.lineEnd(line))
            end = doc.lineEnd(line) + lineBreak;
    } else {
        start = doc.lineStart(line);
        end = doc.lineEnd(line) + lineBreak;
    }
    return {static_cast<int>(map.offsetOf(start)), static_cast<int>(map.offsetOf(end))};
}

QString VerticalTextEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                                 int* endOffset) const
{
    // An offset of -2 stands for the caret's place; the two methods below treat it the same way.
    if (offset == -2)
        offset = cursorPosition();
    const auto [start, end] = unitAt(offset, boundaryType);
    *startOffset = start;
    *endOffset = end;
    return text(start, end);
}

QString VerticalTextEditAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                                     int* endOffset) const
{
    if (offset == -2)
        offset = cursorPosition();
    // The character just before this unit lies in the previous one. With units {0, 4} and {4, 9},
    // offset 6 gives a first of 4, and the unit at offset 3 is {0, 4}.
    const int first = unitAt(offset, boundaryType).first;
    if (first <= 0) {
        *startOffset = *endOffset = 0;
        return {};
    }
    return textAtOffset(first - 1, boundaryType, startOffset, endOffset);
}

QString VerticalTextEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                                    int* endOffset) const
{
    if (offset == -2)
        offset = cursorPosition();
    const int count = characterCount();
    // A unit's end is the first offset of the next unit, so it can be looked up directly. If it
    // reaches the count, nothing follows and the result is an empty range at the end.
    const int last = unitAt(offset, boundaryType).second;
    if (last >= count) {
        *startOffset = *endOffset = count;
        return {};
    }
    return textAtOffset(last, boundaryType, startOffset, endOffset);
}

// ---- Geometry

QRect VerticalTextEditAccessible::characterRect(int offset) const
{
    const QRectF cell = edit().cellRect(offsets().byteOf(offset));
    if (cell.isEmpty())
        return {};
    // The cell is rounded outwards to whole pixels and then moved from viewport to screen
    // coordinates.
    return cell.toAlignedRect().translated(edit().viewport()->mapToGlobal(QPoint(0, 0)));
}

int VerticalTextEditAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint local = edit().viewport()->mapFromGlobal(point);
    // Without this test a point outside would still give an offset, as positionAt() looks for the
    // nearest position.
    if (!edit().viewport()->rect().contains(local))
        return -1;
    return static_cast<int>(offsets().offsetOf(edit().positionAt(local)));
}

// The editor scrolls to what it selects; a reader's request to scroll moves nothing else.
void VerticalTextEditAccessible::scrollToSubstring(int, int) {}

QString VerticalTextEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // One font for the whole text: one run.
    *startOffset = 0;
    *endOffset = characterCount();
    // The offset just past the last character is still valid, as the caret can stand there. Beyond
    // it, both ends are set to -1.
    if (offset < 0 || offset > *endOffset) {
        *startOffset = *endOffset = -1;
        return {};
    }
    const EditorFont& font = edit().editorFont();
    const QPalette& palette = edit().palette();
    // The last call fills two places at once, the text colour and the background.
    QString out = QStringLiteral("font-family:%1;font-size:%2pt;color:%3;background-color:%4;")
                      .arg(edit().drawnFamily())
                      .arg(font.size(ScreenResolution::logicalDotsPerInch()))
                      .arg(rgb(ColumnRenderer::colourOf(font.color, &palette)), rgb(palette.color(QPalette::Base)));
    // The styles are added only when set, so a plain font gives just the four attributes above.
    if (font.bold)
        out += QStringLiteral("font-weight:bold;");
    if (font.italic)
        out += QStringLiteral("font-style:italic;");
    if (font.underline)
        out += QStringLiteral("text-underline-type:single;");
    if (font.strikeOut)
        out += QStringLiteral("text-line-through-type:single;");
    return out;
}

// ---- Editing

void VerticalTextEditAccessible::replaceRange(int startOffset, int endOffset, const QString& text)
{
    CharacterOffsets& map = offsets();
    // Both ends are converted before anything changes, because the offsets refer to the text as it
    // stands before the edit. The edit goes through the selection, so the user's own selection is
    // replaced.
    const TextPos start = map.byteOf(std::min(startOffset, endOffset));
    const TextPos end = map.byteOf(std::max(startOffset, endOffset));
    edit().setSelectionStart(start);
    edit().setSelectionLength(end - start);
    edit().replaceSelection(insertedBytes(text, edit().document().codePage()));
}

// An empty text stays empty in insertedBytes(), so the range is replaced with nothing.
void VerticalTextEditAccessible::deleteText(int startOffset, int endOffset) { replaceRange(startOffset, endOffset, {}); }

// Equal offsets select nothing, so the text goes in at that place and no character is removed.
void VerticalTextEditAccessible::insertText(int offset, const QString& text) { replaceRange(offset, offset, text); }

void VerticalTextEditAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    replaceRange(startOffset, endOffset, text);
}

} // namespace pomira
