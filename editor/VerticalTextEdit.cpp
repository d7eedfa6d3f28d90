// The editor control: vertical painting, caret and selection, keys, mouse, wheel, input method, scroll bars.
#include "editor/VerticalTextEdit.h"

#include "editor/EditorPages.h"
#include "editor/FontSet.h"
#include "platform/SystemClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCharFormat>

#include <unicode/ubrk.h>

#include <algorithm>
#include <cmath>

namespace pomira {

namespace {

constexpr int kIdleSliceMs = 10;
constexpr int kAutoScrollMs = 50;

// Unit index of byte `offset` in a converted text whose unit offsets are `offsets`.
int unitOf(const std::vector<uint32_t>& offsets, uint32_t offset)
{
    // The offsets must ascend. With offsets 0, 3, 6, byte 3 gives unit 1, and byte 4, inside a
    // character, gives the next unit, 2.
    const auto it = std::lower_bound(offsets.begin(), offsets.end(), offset);
    return static_cast<int>(it - offsets.begin());
}

// One iterator serves wordAt and wordBoundary, so each sets its own text before use. If ICU cannot
// open it, the first returns an empty range and the second moves by one cluster.
UBreakIterator* wordIterator()
{
    static UBreakIterator* it = [] {
        UErrorCode error = U_ZERO_ERROR;
        UBreakIterator* b = ubrk_open(UBRK_WORD, "ja", nullptr, 0, &error);
        return U_SUCCESS(error) ? b : nullptr;
    }();
    return it;
}

} // namespace

namespace {
// The wait cursor while a whole file is read or written (a gigabyte takes about a second).
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs one restore. The destructor gives
    // that on every way out, exceptions included; a copy would restore twice, which is why copying
    // is deleted.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
} // namespace

void VerticalTextEdit::loadFile(const std::string& fileName)
{
    const WaitCursor wait;
    document_.loadFromFile(fileName);
}

void VerticalTextEdit::saveFile(const std::string& fileName) const
{
    const WaitCursor wait;
    document_.saveToFile(fileName);
}
void VerticalTextEdit::clear() { document_.clear(); }

// Listening to the document is what brings textChanged, selectionChanged and documentReset here;
// the destructor ends it. applyFont comes last because it runs relayout, which uses the scroll
// bars, the viewport and the caches.
VerticalTextEdit::VerticalTextEdit(QWidget* parent, const CodePage& codePage)
    : QAbstractScrollArea(parent), document_(codePage), cache_(document_), columns_(document_)
{
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Value 0 at the right: the start of the text.
    horizontalScrollBar()->setLayoutDirection(Qt::RightToLeft);
    viewport()->setCursor(Qt::IBeamCursor);
    // Qt no longer clears the background, so paintEvent must fill the whole exposed rectangle
    // itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    document_.addListener(this);

    // The value counts columns from the start of the text. columns_ finds the line and the number
    // of columns before it, and the rest is walked inside the line: value 12 with 10 columns
    // before means two steps from the line's head.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // updateScrollBars sets the bars from top_ and alongOffset_; without this guard that would
        // come back here and move the view.
        if (syncingBars_)
            return;
        std::int64_t before = 0;
        const TextPos line = columns_.lineAt(value, &before);
        top_ = {line, 0, 0};
        for (std::int64_t i = before; i < value; ++i) {
            ColumnRef next = top_;
            // Stops at the end of the line, since the columns counted for it may be an estimate
            // and more than it has.
            if (!cache_.next(next) || next.line != line)
                break;
            top_ = next;
        }
        viewport()->update();
        updateMicroFocus();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (syncingBars_)
            return;
        alongOffset_ = value;
        viewport()->update();
        updateMicroFocus();
    });
    applyFont();
}

VerticalTextEdit::~VerticalTextEdit() { document_.removeListener(this); }

// ---- Properties

void VerticalTextEdit::setVerticalLayout()
{
    vertical_ = true;
    viewport()->update();
}

void VerticalTextEdit::setSelectionStart(TextPos pos)
{
    // At a wrap one position is both the foot of a column and the top of the next; caretUpstream_
    // chooses the foot. It is cleared before the document is told, so that a selectionChanged that
    // follows reads the new value.
    caretUpstream_ = false;
    document_.setSelStart(pos);
}

void VerticalTextEdit::setSelectionLength(TextPos length)
{
    document_.setSelLength(length);
    // The end is brought into view first and the start second, so the start wins when both do not
    // fit.
    ensureVisible(document_.selStart() + document_.selLength(), false);
    ensureVisible(document_.selStart(), false);
}

void VerticalTextEdit::replaceSelection(std::string_view text)
{
    document_.setSelText(text);
    caretUpstream_ = false;
    ensureCaretVisible();
}

void VerticalTextEdit::selectAll() { document_.selectAll(); }

void VerticalTextEdit::setWordWrap(bool wrap)
{
    // The undo history is dropped even if the setting stays as it was.
    document_.clearUndo();
    if (wrap == wordWrap_)
        return;
    wordWrap_ = wrap;
    relayout();
    ensureCaretVisible();
}

void VerticalTextEdit::setEditorFont(const EditorFont& font)
{
    font_ = font;
    applyFont();
    ensureCaretVisible();
}

void VerticalTextEdit::cut()
{
    // With nothing selected the clipboard keeps what it has. Otherwise the copy must come before
    // the deletion, which removes the text it reads.
    if (document_.selLength() == 0)
        return;
    copy();
    document_.setSelText({});
    ensureCaretVisible();
}

void VerticalTextEdit::copy()
{
    if (document_.selLength() == 0)
        return;
    QGuiApplication::clipboard()->setText(SystemClipboard::PlainText(document_.selText(), document_.codePage()));
}

void VerticalTextEdit::paste()
{
    QString text = QGuiApplication::clipboard()->text();
    // Text after the first NUL is not pasted.
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    if (text.isEmpty())
        return;
    // Line ends are first folded to \n and then all written as \r\n, so that an existing \r\n is
    // not doubled: "a\r\nb\rc" becomes "a\r\nb\r\nc".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    document_.setSelText(document_.codePage().fromUnicode(text));
    caretUpstream_ = false;
    ensureCaretVisible();
}

void VerticalTextEdit::undo()
{
    document_.undo();
    ensureCaretVisible();
}

void VerticalTextEdit::redo()
{
    document_.redo();
    ensureCaretVisible();
}

void VerticalTextEdit::print(const QString& title, QPrinter& printer) { EditorPages::print(document_, font_, title, printer); }

void VerticalTextEdit::beginUpdate()
{
    // Calls nest, and each needs its endUpdate. Until the outermost one ends, document
    // notifications keep the caches right but leave repainting, scroll bars and the input method
    // alone.
    if (updateDepth_++ == 0)
        viewport()->setUpdatesEnabled(false);
}

void VerticalTextEdit::endUpdate()
{
    // A call without its beginUpdate is ignored. Updates are enabled again before anything is
    // repainted, because Qt drops update() while they are off. Selection moves made meanwhile are
    // reported once.
    if (updateDepth_ > 0 && --updateDepth_ == 0) {
        viewport()->setUpdatesEnabled(true);
        updateScrollBars();
        if (selectionMovedWhileLocked_) {
            selectionMovedWhileLocked_ = false;
            selectionChanged();
        }
        viewport()->update();
    }
}

// ---- Geometry

double VerticalTextEdit::emSize() const { return cache_.fonts()->pixelSize(); }
double VerticalTextEdit::columnPitch() const { return VerticalLayout::columnPitch(emSize()); }
double VerticalTextEdit::topMargin() const { return std::round(emSize() / 2); }
double VerticalTextEdit::rightMargin() const { return std::round(emSize() / 2); }

double VerticalTextEdit::wrapHeight() const
{
    // One em below the last cell stays free for hanging 、。
    return std::max(emSize(), viewport()->height() - topMargin() - emSize());
}

int VerticalTextEdit::fullColumns() const
{
    // Counts columns that fit whole, and at least one so that paging still moves: a width of 500
    // with margin 8 and pitch 24 gives 492 / 24 = 20.
    return std::max(1, static_cast<int>((viewport()->width() - rightMargin()) / columnPitch()));
}

double VerticalTextEdit::columnCentre(int slot) const
{
    // Slot 0 is the rightmost column and higher slots lie further left. With a width of 500,
    // margin 8 and pitch 24, slot 0 is centred at 480 and slot 1 at 456.
    return viewport()->width() - rightMargin() - columnPitch() / 2 - slot * columnPitch();
}

QColor VerticalTextEdit::textColour() const
{
    // With 0x80 in the top byte the lower bits select a palette role, so the colour follows the
    // theme. Otherwise the lowest byte is red: 0x0000FF is pure red and 0xFF0000 pure blue.
    const auto c = static_cast<std::uint32_t>(font_.color);
    if ((c & 0xFF000000u) == 0x80000000u) {
        switch (c & 0xFFFFFFu) {
        case 5: return palette().color(QPalette::Base);
        case 13: return palette().color(QPalette::Highlight);
        case 14: return palette().color(QPalette::HighlightedText);
        case 15: return palette().color(QPalette::Button);
        case 18: return palette().color(QPalette::ButtonText);
        default: return palette().color(QPalette::Text);
        }
    }
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

void VerticalTextEdit::applyFont()
{
    // The new fonts must be in the cache before relayout, since emSize() and all sizes drawn from
    // it read them there.
    cache_.setFonts(std::make_shared<FontSet>(font_, FontSet::pixelSizeFor(font_, 96)));
    relayout();
}

void VerticalTextEdit::relayout()
{
    // A height of 0 turns wrapping off, both in the cached layouts and in the column counts.
    const double height = wordWrap_ ? wrapHeight() : 0;
    cache_.setColumnHeight(height);
    // The second value is the length assumed per byte for text that is not laid out yet: two CP932
    // bytes make 1 em, three UTF-8 bytes 1.08 em.
    columns_.setMetrics(height, emSize() * (document_.codePage().isCp932() ? 0.5 : 0.36));
    alongExtent_ = 0;
    if (wordWrap_)
        alongOffset_ = 0;
    // The old piece and column numbers mean nothing in the new layout, so the view restarts at the
    // head of the same line.
    top_ = {std::min(top_.line, document_.lineCount() - 1), 0, 0};
    updateScrollBars();
    scheduleIdle();
    viewport()->update();
}

// Gives the place of a column on screen, counted from top_, or -1 if it lies before top_ or more
// than two slots beyond the full columns. The limit also bounds the walk in a long document.
int VerticalTextEdit::slotOf(const ColumnRef& column) const
{
    const ColumnRef ref = cache_.head(column);
    // With wrapping off, a later piece continues the same column, so it is looked up by the
    // column's head.
    if (ref < top_)
        return -1;
    ColumnRef at = top_;
    const int limit = fullColumns() + 2;
    for (int slot = 0; slot <= limit; ++slot) {
        if (at.line == ref.line && at.piece == ref.piece) {
            // Inside one piece the slot follows by subtraction: from column 2 in slot 0, column 5
            // is in slot 3.
            const int s = slot + ref.column - at.column;
            return s <= limit ? s : -1;
        }
        if (!cache_.next(at))
            return -1;
    }
    return -1;
}

// Returns false and leaves *ref as it was if the text ends before the slot.
bool VerticalTextEdit::columnAtSlot(int slot, ColumnRef* ref) const
{
    ColumnRef at = top_;
    for (int i = 0; i < slot; ++i)
        if (!cache_.next(at))
            return false;
    *ref = at;
    return true;
}

VerticalTextEdit::Place VerticalTextEdit::placeOf(TextPos pos, bool upstream) const
{
    Place place;
    place.column = cache_.columnOf(pos, upstream);
    const auto layout = cache_.layout(place.column.line, place.column.piece);
    const TextPos base = cache_.position(place.column, 0);
    // Without wrapping a column runs through several pieces, so the length of the pieces before is
    // added. The clamp keeps a position before the column's base from turning into a huge unsigned
    // offset.
    place.along = cache_.pieceAlong(place.column.line, place.column.piece)
                + layout->alongOf(static_cast<uint32_t>(std::max<TextPos>(0, pos - base)), place.column.column);
    return place;
}

QRectF VerticalTextEdit::cellRect(TextPos pos) const
{
    // The caret's own side of a wrap counts for the caret's position alone; other positions at a
    // wrap belong to the later column.
    const Place place = placeOf(pos, pos == document_.caret() && caretUpstream_);
    const int slot = slotOf(place.column);
    if (slot < 0)
        return {};
    const auto layout = cache_.layout(place.column.line, place.column.piece);
    const uint32_t offset = static_cast<uint32_t>(pos - cache_.position(place.column, 0));
    const int cell = layout->cellAt(offset);
    // A position at the end of a line, or upstream at a wrap, has no cell of its own in this
    // column and gets a nominal length of one em.
    const bool inColumn = cell < layout->cellCount() && layout->cellColumn(cell) == place.column.column
                       && layout->cellStart(cell) == offset;
    const double length = inColumn ? layout->cellAdvance(cell) : emSize();
    const double em = emSize();
    // The minimum of one pixel keeps a cell without advance from looking empty, since callers take
    // an empty rectangle to mean off screen.
    return QRectF(columnCentre(slot) - em / 2, topMargin() - alongOffset_ + place.along, em, std::max(1.0, length));
}

TextPos VerticalTextEdit::positionAt(QPointF point) const { return hitPosition(point, nullptr); }

TextPos VerticalTextEdit::hitPosition(QPointF point, bool* upstream) const
{
    if (upstream)
        *upstream = false;
    const double pitch = columnPitch();
    const double fromRight = viewport()->width() - rightMargin() - point.x();
    // A point in the right margin gives a negative slot and is taken as slot 0; one left of the
    // last column gives the end of the document.
    const int slot = std::max(0, static_cast<int>(std::floor(fromRight / pitch)));
    ColumnRef ref;
    if (!columnAtSlot(slot, &ref))
        return document_.length();
    double base = 0;
    const double along = point.y() - topMargin() + alongOffset_;
    // Finds the piece of an unwrapped column that the point falls in, and where that piece begins,
    // so that the layout is asked with a distance of its own.
    ref = cache_.segmentAt(ref, along, &base);
    const auto layout = cache_.layout(ref.line, ref.piece);
    bool atEnd = false;
    const uint32_t offset = layout->hitTest(ref.column, along - base, &atEnd);
    const bool lastOfLine = ref.column + 1 == layout->columnCount() && cache_.lastPiece(ref.line, ref.piece);
    // Upstream matters at the foot of a wrapped column that continues. At the end of a line the
    // position has one place, so the flag stays false.
    if (upstream)
        *upstream = atEnd && !lastOfLine && wordWrap_;
    return cache_.position(ref, offset);
}

// Takes the same path as hitPosition but asks for the start of the cell at the point, so a
// double-click picks its word by that cell.
TextPos VerticalTextEdit::cellUnder(QPointF point) const
{
    const double fromRight = viewport()->width() - rightMargin() - point.x();
    ColumnRef ref;
    if (!columnAtSlot(std::max(0, static_cast<int>(std::floor(fromRight / columnPitch()))), &ref))
        return document_.length();
    double base = 0;
    const double along = point.y() - topMargin() + alongOffset_;
    ref = cache_.segmentAt(ref, along, &base);
    const auto layout = cache_.layout(ref.line, ref.piece);
    return cache_.position(ref, layout->cellStartAt(ref.column, along - base));
}

void VerticalTextEdit::updateScrollBars()
{
    if (updateDepth_ > 0)
        return;
    // Makes the valueChanged handlers ignore what is set here. Inside beginUpdate the bars are
    // left alone, and endUpdate calls this again.
    syncingBars_ = true;
    const std::int64_t total = columns_.total();
    const int full = fullColumns();
    QScrollBar* h = horizontalScrollBar();
    // Column counts are 64-bit while a scroll bar holds an int, so the range is cut to the largest
    // int.
    const auto hmax = static_cast<int>(std::clamp<std::int64_t>(total - full, 0, 0x7FFFFFFF));
    h->setRange(0, hmax);
    h->setPageStep(full);
    h->setSingleStep(1);
    // Pieces before top_ in its line are counted by estimate, to avoid laying them out: 100
    // columns before the line, piece 2 at 10 columns each and column 3 give 123.
    const std::int64_t estimatePerPiece = columns_.estimate(static_cast<TextPos>(VerticalLayout::kPieceBytes));
    h->setValue(static_cast<int>(std::clamp<std::int64_t>(
        columns_.columnsBefore(top_.line) + top_.piece * estimatePerPiece + top_.column, 0, hmax)));
    h->setEnabled(hmax > 0);

    QScrollBar* v = verticalScrollBar();
    const double available = viewport()->height() - topMargin() - emSize();
    const double extent = wordWrap_ ? 0 : alongExtent_;
    const auto vmax = static_cast<int>(std::ceil(std::max(0.0, extent - available)));
    // The range reaches at least to the current offset. Otherwise a shorter measured extent would
    // clamp the bar while the view stayed where it is.
    v->setRange(0, std::max(vmax, static_cast<int>(alongOffset_)));
    v->setPageStep(std::max(1, static_cast<int>(available)));
    v->setSingleStep(std::max(1, static_cast<int>(emSize())));
    v->setValue(static_cast<int>(alongOffset_));
    v->setEnabled(v->maximum() > 0);
    syncingBars_ = false;
}

void VerticalTextEdit::scheduleIdle()
{
    // A timer of 0 ms fires when the event loop has nothing else waiting. timerEvent then refines
    // the column counts in slices and stops the timer when they are done.
    if (!idle_.isActive())
        idle_.start(0, this);
}

// ---- Painting

bool VerticalTextEdit::preeditLayout(Preedit* out) const
{
    // Lays out the caret's piece with the composed text inserted, without changing the document.
    // The offsets in the result are bytes in that combined text, apart from length and cursor,
    // which count within the composed text.
    if (preedit_.isEmpty())
        return false;
    const TextPos caret = document_.caret();
    const ColumnRef ref = cache_.columnOf(caret, false);
    const TextPos offset = caret - cache_.position(ref, 0);
    const std::string bytes = document_.codePage().fromUnicode(preedit_);
    out->first = {ref.line, ref.piece, 0};
    out->layout = cache_.layoutWithInsert(ref.line, ref.piece, offset, bytes);
    out->base = cache_.pieceAlong(ref.line, ref.piece);
    out->at = static_cast<uint32_t>(offset);
    out->length = static_cast<uint32_t>(bytes.size());
    // The cursor stands at the end unless the input method gives a place. Attributes count UTF-16
    // units, so the text before the place is converted to find its length in bytes.
    out->cursor = out->length;
    for (const auto& a : preeditAttributes_)
        if (a.type == QInputMethodEvent::Cursor)
            out->cursor = static_cast<uint32_t>(document_.codePage().fromUnicode(preedit_.left(a.start)).size());
    return true;
}

void VerticalTextEdit::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    // An edit may have left top_ pointing at text that is gone. Line, piece and column are
    // corrected in that order, since each check asks the cache with the values before it.
    if (top_.line >= document_.lineCount())
        top_ = {document_.lineCount() - 1, 0, 0};
    if (!cache_.hasPiece(top_.line, top_.piece))
        top_ = cache_.last(top_.line);
    if (top_.column >= cache_.layout(top_.line, top_.piece)->columnCount())
        top_.column = cache_.layout(top_.line, top_.piece)->columnCount() - 1;

    const QColor text = textColour();
    const QColor highlight = palette().color(QPalette::Active, QPalette::Highlight);
    const QColor highlightedText = palette().color(QPalette::Active, QPalette::HighlightedText);
    const TextPos selStart = document_.selStart();
    const TextPos selEnd = selStart + document_.selLength();
    const double em = emSize();
    const double pitch = columnPitch();
    const double top = topMargin() - alongOffset_;
    Preedit pre;
    const bool hasPreedit = preeditLayout(&pre);
    const double extentBefore = alongExtent_;

    // Rebuilt on each paint for every visible slot, exposed or not, because textChanged uses it to
    // tell which lines are on screen and where.
    painted_.clear();
    ColumnRef ref = top_;
    for (int slot = 0;; ++slot) {
        const double cx = columnCentre(slot);
        if (cx + pitch / 2 < 0)
            break;
        {
            const QRect column = QRectF(cx - pitch / 2, 0, pitch, viewport()->height()).toAlignedRect();
            // Wrapped columns of one line follow one another, so their bands grow into a single
            // entry.
            if (!painted_.empty() && painted_.back().line == ref.line)
                painted_.back().band |= column;
            else
                painted_.push_back({ref.line, column});
        }
        const QRectF band(cx - pitch / 2, 0, pitch, viewport()->height());
        // Columns outside the exposed area are walked but not drawn.
        const bool shown = event->rect().intersects(band.toAlignedRect());
        // One piece's part of the column; with wrapping off a column runs on through the pieces.
        const auto paintSegment = [&](const ColumnRef& seg, const std::shared_ptr<LineLayout>& layout, double segTop,
                                      bool inPreedit) {
            const int k = seg.column;
            if (k >= layout->columnCount())
                return;
            // Grows as longer columns are drawn, so without wrapping the vertical range follows
            // what has been seen. It is not reduced here; relayout and documentReset set it back
            // to 0.
            alongExtent_ = std::max(alongExtent_, segTop - top + layout->columnLength(k) + em);
            const TextPos base = cache_.position(seg, 0);
            QRectF selection;
            // In the composed layout the inserted bytes shift the offsets after them, so document
            // positions would mark the wrong cells.
            if (selEnd > selStart && !inPreedit) {
                const auto clampOffset = [&](TextPos p) {
                    return static_cast<uint32_t>(std::clamp<TextPos>(p - base, 0, layout->byteLength()));
                };
                auto [a0, a1] = layout->span(k, clampOffset(selStart), clampOffset(selEnd));
                // A selected line break: half a cell after the line's last column.
                const TextPos lineEnd = document_.lineEnd(seg.line);
                const bool lastColumn = k + 1 == layout->columnCount() && cache_.lastPiece(seg.line, seg.piece);
                if (lastColumn && selStart <= lineEnd && selEnd > lineEnd) {
                    // If no text of the column is selected, the mark for the line break starts at
                    // the column's end. A selection from the line's end into the next line thus
                    // shows as half an em.
                    if (a1 <= a0)
                        a0 = a1 = layout->columnLength(k);
                    a1 += em / 2;
                }
                if (a1 > a0)
                    selection = QRectF(cx - em / 2 - 1, segTop + a0, em + 2, a1 - a0);
            }
            if (!selection.isEmpty())
                painter.fillRect(selection, highlight);
            // One em is added on both sides so that glyphs reaching over the edge of the exposed
            // area are drawn too.
            const double shownFrom = event->rect().top() - segTop - em;
            const double shownTo = event->rect().bottom() - segTop + em;
            layout->paintColumn(painter, k, QPointF(cx, segTop), text, shownFrom, shownTo);
            if (!selection.isEmpty()) {
                // The column is painted a second time, clipped to the selection, so a glyph that
                // crosses the edge is split between the two colours.
                painter.save();
                painter.setClipRect(selection);
                layout->paintColumn(painter, k, QPointF(cx, segTop), highlightedText, shownFrom, shownTo);
                painter.restore();
            }
            if (inPreedit) {
                // The whole preedit gets a thin line beside it, and parts whose format has a
                // background get one 2.5 times as thick: at an em of 32 the lines are 2 and 5
                // pixels.
                const double thin = std::max(1.0, em / 16);
                layout->paintSideLine(painter, k, QPointF(cx, segTop), pre.at, pre.at + pre.length, thin, text);
                for (const auto& a : preeditAttributes_) {
                    if (a.type != QInputMethodEvent::TextFormat || a.length <= 0)
                        continue;
                    const QTextCharFormat format = a.value.value<QTextFormat>().toCharFormat();
                    if (format.background().style() == Qt::NoBrush)
                        continue;
                    const auto from = static_cast<uint32_t>(document_.codePage().fromUnicode(preedit_.left(a.start)).size());
                    const auto to = static_cast<uint32_t>(document_.codePage().fromUnicode(preedit_.left(a.start + a.length)).size());
                    layout->paintSideLine(painter, k, QPointF(cx, segTop), pre.at + from, pre.at + to, thin * 2.5, text);
                }
            }
        };
        const bool inPreedit = hasPreedit && ref.line == pre.first.line && ref.piece == pre.first.piece;
        const auto layout = inPreedit ? pre.layout : cache_.layout(ref.line, ref.piece);
        if (shown && wordWrap_) {
            paintSegment(ref, layout, top, inPreedit);
        } else if (shown) {
            double base = 0;
            // Starts at the piece near the top of the exposed area, so a very long line is not
            // drawn from its beginning.
            ColumnRef seg = cache_.segmentAt(ref, event->rect().top() - top - em, &base);
            const double shownTo = event->rect().bottom() - top + em;
            const bool preeditLine = hasPreedit && ref.line == pre.first.line;
            // Pieces after the input method text move down by its length.
            const double grown = preeditLine ? pre.layout->columnLength(0)
                                                   - cache_.layout(ref.line, pre.first.piece)->columnLength(0)
                                             : 0;
            while (true) {
                const bool here = preeditLine && seg.piece == pre.first.piece;
                const double shift = preeditLine && seg.piece > pre.first.piece ? grown : 0;
                paintSegment(seg, here ? pre.layout : cache_.layout(seg.line, seg.piece), top + base + shift, here);
                if (!cache_.hasPiece(seg.line, seg.piece + 1))
                    break;
                ++seg.piece;
                base = cache_.pieceAlong(seg.line, seg.piece);
                if (base + shift > shownTo)
                    break;
            }
        }
        // The composed text can need more columns than the cached piece has, so these are gone
        // through first. ref is then set to the piece's last cached column, from which cache_.next
        // goes on to the following text.
        if (inPreedit && ref.column + 1 < layout->columnCount()) {
            ++ref.column;
            continue;
        }
        if (inPreedit)
            ref.column = cache_.layout(ref.line, ref.piece)->columnCount() - 1;
        if (!cache_.next(ref))
            break;
    }

    // The caret: a bar across the top of its cell.
    if (hasFocus() && caretShown_) {
        QRectF bar;
        // While composing, the caret's place comes from the combined layout, where the cursor can
        // stand inside the preedit.
        if (hasPreedit) {
            const int k = pre.layout->columnOf(pre.at + pre.cursor);
            const int slot = slotOf({pre.first.line, pre.first.piece, k});
            if (slot >= 0)
                bar = QRectF(columnCentre(slot) - em / 2, top + pre.base + pre.layout->alongOf(pre.at + pre.cursor, k) - 1, em, 2);
        } else {
            const Place place = placeOf(document_.caret(), caretUpstream_);
            const int slot = slotOf(place.column);
            if (slot >= 0)
                bar = QRectF(columnCentre(slot) - em / 2, top + place.along - 1, em, 2);
        }
        if (!bar.isEmpty())
            painter.fillRect(bar, text);
    }
    {
        // Kept even while the caret is blinked off, so that selectionChanged can erase it at its
        // old place. The rectangle goes two pixels beyond the bar on all sides; it is null off
        // screen, and the whole viewport while composing.
        const Place place = placeOf(document_.caret(), caretUpstream_);
        const int slot = slotOf(place.column);
        caretRect_ = slot < 0 ? QRect()
                              : QRectF(columnCentre(slot) - em / 2 - 2, top + place.along - 3, em + 4, 6).toAlignedRect();
        if (hasPreedit)
            caretRect_ = viewport()->rect();
    }
    // The extent is found out during painting, but scroll bars must not change in the middle of
    // it, so the call is queued.
    if (alongExtent_ != extentBefore && !wordWrap_)
        QMetaObject::invokeMethod(this, [this] { updateScrollBars(); }, Qt::QueuedConnection);
}

// ---- Document notifications

void VerticalTextEdit::textChanged(const TextChange& change)
{
    // Both caches come before anything else here, and even during bulk edits, because the code
    // below and later calls rely on them matching the text.
    cache_.textChanged(change);
    columns_.textChanged(change);
    const TextPos delta = change.linesInserted - change.linesRemoved;
    if (delta != 0 && change.firstLine < top_.line)
        top_ = {std::max(change.firstLine, top_.line + delta), 0, 0};
    if (updateDepth_ > 0)
        return;
    scheduleIdle();
    // An empty list means that what is on screen is not known, so everything is repainted.
    if (painted_.empty()) {
        viewport()->update();
        return;
    }
    if (change.firstLine < painted_.front().line) {
        // Before the first column shown: what is shown stays, its lines move.
        for (auto& p : painted_)
            p.line += delta;
        return;
    }
    // The change lies to the left of the last visible line, so no pixel on screen is affected.
    if (change.firstLine > painted_.back().line)
        return;
    const auto found = std::find_if(painted_.begin(), painted_.end(),
                                    [&](const PaintedLine& p) { return p.line == change.firstLine; });
    if (found == painted_.end()) {
        viewport()->update();
    } else if (!wordWrap_ && change.linesInserted == 0 && change.linesRemoved == 0) {
        viewport()->update(found->band); // one column, as long as it was
    } else {
        // The line and everything to its left may move.
        viewport()->update(QRect(0, 0, found->band.right() + 1, viewport()->height()));
    }
    // The line numbers in the list no longer fit. Until the next paint refills it, a further
    // change repaints the whole viewport.
    if (change.linesInserted != 0 || change.linesRemoved != 0)
        painted_.clear();
}

void VerticalTextEdit::selectionChanged()
{
    if (updateDepth_ > 0) {
        // Bulk edits (Replace All) move the selection a million times: the caret, its blink and
        // the input method's idea of it are brought up to date once, at EndUpdate.
        selectionMovedWhileLocked_ = true;
        return;
    }
    // The caret shows at once and its blink starts over, so it does not vanish while it moves. The
    // flash time is a full cycle: 1000 ms gives a tick of 500 ms.
    caretShown_ = true;
    if (hasFocus())
        blink_.start(std::max(100, QApplication::cursorFlashTime() / 2), this);
    const bool hasSelection = document_.selLength() > 0;
    // With a selection before or after the move, many columns may change colour, so everything is
    // repainted. For a bare caret its old rectangle and its new cell are enough.
    if (hasSelection || hadSelection_ || caretRect_.isNull() || !preedit_.isEmpty()) {
        viewport()->update();
    } else {
        viewport()->update(caretRect_);
        const QRectF cell = cellRect(document_.caret());
        if (cell.isEmpty())
            viewport()->update();
        else
            viewport()->update(cell.adjusted(-2, -3, 2, 3).toAlignedRect());
    }
    hadSelection_ = hasSelection;
    updateMicroFocus();
}

void VerticalTextEdit::documentReset()
{
    // Cached layouts, column counts and view positions all refer to the old text and are dropped
    // before the bars are set. A desiredAlong_ of -1 means that no position along the column is
    // remembered.
    cache_.clear();
    columns_.reset();
    top_ = {};
    alongOffset_ = 0;
    alongExtent_ = 0;
    caretUpstream_ = false;
    desiredAlong_ = -1;
    if (updateDepth_ == 0) {
        updateScrollBars();
        viewport()->update();
    }
    scheduleIdle();
}

// ---- Caret movement

TextPos VerticalTextEdit::nextCluster(TextPos pos) const
{
    const TextPos line = document_.lineOfPosition(pos);
    const TextPos end = document_.lineEnd(line);
    // At the end of a line one step crosses the whole line break to the next line's start; on the
    // last line the result is the end of the document.
    if (pos >= end)
        return line + 1 < document_.lineCount() ? document_.lineStart(line + 1) : document_.length();
    const TextPos offset = pos - document_.lineStart(line);
    const int piece = cache_.pieceOf(line, offset);
    const TextPos start = cache_.pieceStart(line, piece);
    const auto layout = cache_.layout(line, piece);
    return document_.lineStart(line) + start + layout->nextBoundary(static_cast<uint32_t>(offset - start));
}

TextPos VerticalTextEdit::previousCluster(TextPos pos) const
{
    const TextPos line = document_.lineOfPosition(pos);
    const TextPos lineStart = document_.lineStart(line);
    if (pos <= lineStart)
        return line > 0 ? document_.lineEnd(line - 1) : 0;
    // A position inside the line break is treated as the end of the line.
    const TextPos offset = std::min(pos, document_.lineEnd(line)) - lineStart;
    // Looks up the piece that holds the byte before the position, so at the start of a piece the
    // step goes back into the previous one.
    const int piece = cache_.pieceOf(line, offset - 1);
    const TextPos start = cache_.pieceStart(line, piece);
    const auto layout = cache_.layout(line, piece);
    return lineStart + start + layout->prevBoundary(static_cast<uint32_t>(offset - start));
}

std::pair<TextPos, TextPos> VerticalTextEdit::wordAt(TextPos pos) const
{
    const TextPos line = document_.lineOfPosition(pos);
    const TextPos lineStart = document_.lineStart(line);
    const TextPos offset = std::min(pos, document_.lineEnd(line)) - lineStart;
    const int piece = cache_.pieceOf(line, offset);
    const TextPos base = lineStart + cache_.pieceStart(line, piece);
    const std::string bytes = cache_.pieceText(line, piece);
    std::vector<uint32_t> offsets;
    const QString text = document_.codePage().toUnicode(bytes, &offsets);
    UBreakIterator* it = wordIterator();
    if (!it || text.isEmpty())
        return {pos, pos};
    UErrorCode error = U_ZERO_ERROR;
    ubrk_setText(it, reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()), &error);
    // A position at the end of the text uses the last unit, so the last word is found there too.
    const int u = std::min(unitOf(offsets, static_cast<uint32_t>(pos - base)), static_cast<int>(text.size()) - 1);
    // The boundary after u and the one before that enclose the word: in "ab cd" with u = 3 they
    // are 5 and 3, which gives "cd". The search stays inside one piece.
    int end = ubrk_following(it, u);
    int start = ubrk_preceding(it, end == UBRK_DONE ? static_cast<int32_t>(text.size()) : end);
    if (end == UBRK_DONE)
        end = static_cast<int>(text.size());
    if (start == UBRK_DONE)
        start = 0;
    return {base + offsets[static_cast<size_t>(start)], base + offsets[static_cast<size_t>(end)]};
}

TextPos VerticalTextEdit::wordBoundary(TextPos pos, bool forward) const
{
    const TextPos line = document_.lineOfPosition(pos);
    const TextPos lineStart = document_.lineStart(line);
    const TextPos lineEnd = document_.lineEnd(line);
    // At the end or start of a line a word step crosses the line break, as a step by one cluster
    // does.
    if (forward && pos >= lineEnd)
        return nextCluster(pos);
    if (!forward && pos <= lineStart)
        return previousCluster(pos);
    const TextPos offset = pos - lineStart;
    // Going back uses the piece of the byte before the position, so that a step from the start of
    // a piece has text to search.
    const int piece = cache_.pieceOf(line, forward ? offset : offset - 1);
    const TextPos base = lineStart + cache_.pieceStart(line, piece);
    const std::string bytes = cache_.pieceText(line, piece);
    std::vector<uint32_t> offsets;
    const QString text = document_.codePage().toUnicode(bytes, &offsets);
    UBreakIterator* it = wordIterator();
    if (!it)
        return forward ? nextCluster(pos) : previousCluster(pos);
    UErrorCode error = U_ZERO_ERROR;
    ubrk_setText(it, reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()), &error);
    const int u = unitOf(offsets, static_cast<uint32_t>(pos - base));
    const auto isSpace = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            if (!text.at(i).isSpace())
                return false;
        return true;
    };
    int b = 0;
    if (forward) {
        // Goes past the word and then past spaces to the start of the next one: in "ab cd" from 0,
        // the boundary 2 is followed by a space, so the result is 3.
        b = ubrk_following(it, u);
        while (b != UBRK_DONE && b < text.size()) {
            const int nextB = ubrk_following(it, b);
            if (nextB == UBRK_DONE || !isSpace(b, nextB))
                break;
            b = nextB;
        }
        if (b == UBRK_DONE)
            b = static_cast<int>(text.size());
    } else {
        // Going back skips segments made of spaces: in "ab cd" from 3, the segment at 2 is a
        // space, so the search goes on to 0.
        b = ubrk_preceding(it, u);
        while (b != UBRK_DONE && b > 0) {
            const int following = ubrk_following(it, b);
            if (!isSpace(b, following == UBRK_DONE ? static_cast<int>(text.size()) : following))
                break;
            b = ubrk_preceding(it, b);
        }
        if (b == UBRK_DONE)
            b = 0;
    }
    return base + offsets[static_cast<size_t>(b)];
}

void VerticalTextEdit::moveCaret(TextPos pos, bool extend, bool upstream, bool keepAlong)
{
    // desiredAlong_ is the height that moves between columns aim for. Other moves drop it;
    // keepAlong keeps it, so passing through a short column does not pull the caret up for good.
    if (!keepAlong)
        desiredAlong_ = -1;
    caretUpstream_ = upstream;
    // Extending keeps the anchor and moves the caret's end; otherwise the selection collapses to
    // the new position.
    if (extend)
        document_.setSelection(document_.anchor(), pos);
    else
        document_.setSelStart(pos);
    ensureCaretVisible();
}

void VerticalTextEdit::ensureCaretVisible() { ensureVisible(document_.caret(), caretUpstream_); }

void VerticalTextEdit::ensureVisible(TextPos pos, bool upstream)
{
    const ColumnRef topBefore = top_;
    const double alongBefore = alongOffset_;
    const Place place = placeOf(pos, upstream);
    const int full = fullColumns();
    // A column before the view becomes the first, at the right. One beyond the full columns is put
    // in the last full slot by stepping back from it: with 20 full columns that is 19 steps.
    if (cache_.head(place.column) < top_) {
        top_ = cache_.head(place.column);
    } else {
        const int slot = slotOf(place.column);
        if (slot < 0 || slot >= full) {
            top_ = cache_.head(place.column);
            for (int i = 1; i < full; ++i)
                if (!cache_.previous(top_))
                    break;
        }
    }
    if (!wordWrap_) {
        const double em = emSize();
        const double available = viewport()->height() - topMargin() - em;
        // Scrolls a little further than needed, leaving two em above the caret or two em below its
        // cell, so that the next few steps need no scrolling.
        if (place.along < alongOffset_)
            alongOffset_ = std::max(0.0, place.along - 2 * em);
        else if (place.along + em > alongOffset_ + available)
            alongOffset_ = place.along + 3 * em - available;
        // The range must reach the caret even if its part of the column has not been painted yet.
        alongExtent_ = std::max(alongExtent_, place.along + 2 * em);
    }
    updateScrollBars();
    if (top_ != topBefore || alongOffset_ != alongBefore)
        viewport()->update();
    updateMicroFocus();
}

void VerticalTextEdit::scrollColumns(std::int64_t count)
{
    // A positive count goes to later columns, to the left. The walk ends quietly at the start or
    // end of the text.
    for (std::int64_t i = 0; i < std::abs(count); ++i)
        if (!(count > 0 ? cache_.next(top_) : cache_.previous(top_)))
            break;
    updateScrollBars();
    viewport()->update();
    updateMicroFocus();
}

void VerticalTextEdit::typeText(std::string_view bytes)
{
    document_.setSelText(bytes, EditKind::Typing);
    caretUpstream_ = false;
    desiredAlong_ = -1;
    ensureCaretVisible();
}

void VerticalTextEdit::removeRange(TextPos from, TextPos to)
{
    // Makes Backspace at the start of the document and Delete at its end do nothing, since the
    // neighbouring position is then the caret itself.
    if (to <= from)
        return;
    document_.replace(from, to - from, {});
    caretUpstream_ = false;
    desiredAlong_ = -1;
    ensureCaretVisible();
}

void VerticalTextEdit::updateMicroFocus()
{
    // Tells the input method to ask again through inputMethodQuery; without focus it is not
    // talking to this control.
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImAnchorRectangle | Qt::ImSurroundingText
                                               | Qt::ImCursorPosition | Qt::ImAnchorPosition | Qt::ImCurrentSelection);
}

// ---- Keys

bool VerticalTextEdit::event(QEvent* e)
{
    // Accepting this event makes Qt deliver the key as a press instead of looking for a shortcut.
    // Reserved keys are turned down first, so they reach their shortcuts even where the editor
    // could use them.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        const QKeySequence seq(key->keyCombination());
        if (reserved_.contains(seq)) {
            e->ignore();
            return true;
        }
        // Shift is left out so that capitals and keys such as Ctrl+Shift+Z count too. A new Ctrl
        // key in keyPressEvent must also be listed here, or a shortcut with the same key takes it.
        const auto mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        const bool printable = !key->text().isEmpty() && key->text().at(0).isPrint();
        const bool ownCtrl = mods == Qt::ControlModifier
                          && (key->key() == Qt::Key_Z || key->key() == Qt::Key_Y || key->key() == Qt::Key_C
                              || key->key() == Qt::Key_X || key->key() == Qt::Key_V || key->key() == Qt::Key_A
                              || key->key() == Qt::Key_Home || key->key() == Qt::Key_End || key->key() == Qt::Key_Left
                              || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up || key->key() == Qt::Key_Down
                              || key->key() == Qt::Key_Insert || key->key() == Qt::Key_Backspace
                              || key->key() == Qt::Key_Delete);
        if ((mods == Qt::NoModifier && printable) || ownCtrl) {
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void VerticalTextEdit::keyPressEvent(QKeyEvent* e)
{
    if (reserved_.contains(QKeySequence(e->keyCombination()))) {
        e->ignore();
        return;
    }
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool alt = e->modifiers() & Qt::AltModifier;
    const TextPos caret = document_.caret();
    const bool hasSelection = document_.selLength() > 0;

    auto columnMove = [&](int count) {
        const Place place = placeOf(caret, caretUpstream_);
        // Remembered at the first of several moves and then kept, so the caret returns to its
        // height after a short column.
        if (desiredAlong_ < 0)
            desiredAlong_ = place.along;
        ColumnRef ref = place.column;
        bool moved = false;
        for (int i = 0; i < std::abs(count); ++i) {
            if (!(count > 0 ? cache_.next(ref) : cache_.previous(ref)))
                break;
            moved = true;
        }
        // With no column further that way, the caret goes to the start or end of the document. A
        // move that gets part of the way, as paging may, stops at the last column reached.
        if (!moved) {
            moveCaret(count > 0 ? document_.length() : 0, shift);
            return;
        }
        double base = 0;
        ref = cache_.segmentAt(ref, desiredAlong_, &base);
        const auto layout = cache_.layout(ref.line, ref.piece);
        bool atEnd = false;
        const uint32_t offset = layout->hitTest(ref.column, desiredAlong_ - base, &atEnd);
        const bool lastOfLine = ref.column + 1 == layout->columnCount() && cache_.lastPiece(ref.line, ref.piece);
        moveCaret(cache_.position(ref, offset), shift, atEnd && !lastOfLine && wordWrap_, true);
    };

    // Text runs downwards, so Up and Down move by character or, with Ctrl, by word, while Left and
    // Right change columns. Left goes on in the text.
    switch (e->key()) {
    case Qt::Key_Down:
        moveCaret(ctrl ? wordBoundary(caret, true) : nextCluster(caret), shift);
        return;
    case Qt::Key_Up:
        moveCaret(ctrl ? wordBoundary(caret, false) : previousCluster(caret), shift);
        return;
    case Qt::Key_Left:
        if (ctrl) {
            const TextPos line = document_.lineOfPosition(caret);
            moveCaret(line + 1 < document_.lineCount() ? document_.lineStart(line + 1) : document_.length(), shift);
        } else {
            columnMove(1);
        }
        return;
    case Qt::Key_Right:
        if (ctrl) {
            const TextPos line = document_.lineOfPosition(caret);
            const TextPos start = document_.lineStart(line);
            // Goes to the start of the line, or to that of the line before if the caret is already
            // there.
            moveCaret(caret > start || line == 0 ? start : document_.lineStart(line - 1), shift);
        } else {
            columnMove(-1);
        }
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (ctrl) {
            moveCaret(e->key() == Qt::Key_Home ? 0 : document_.length(), shift);
        } else if (!wordWrap_) {
            // The line is one column.
            const TextPos line = document_.lineOfPosition(caret);
            moveCaret(e->key() == Qt::Key_Home ? document_.lineStart(line) : document_.lineEnd(line), shift);
        } else {
            const Place place = placeOf(caret, caretUpstream_);
            const auto layout = cache_.layout(place.column.line, place.column.piece);
            if (e->key() == Qt::Key_Home) {
                moveCaret(cache_.position(place.column, layout->columnStart(place.column.column)), shift);
            } else {
                const bool lastOfLine = place.column.column + 1 == layout->columnCount()
                                     && cache_.lastPiece(place.column.line, place.column.piece);
                // The end of a wrapped column is the same position as the top of the next; the
                // upstream flag keeps the caret at the foot of this one.
                moveCaret(cache_.position(place.column, layout->columnEnd(place.column.column)), shift, !lastOfLine);
            }
        }
        return;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
        const int count = e->key() == Qt::Key_PageDown ? fullColumns() : -fullColumns();
        // The view moves before the caret, by the same number of columns, so the caret can keep
        // its place on screen.
        scrollColumns(count);
        columnMove(count);
        return;
    }
    case Qt::Key_Backspace:
        if (hasSelection)
            removeRange(document_.selStart(), document_.selStart() + document_.selLength());
        else
            removeRange(ctrl ? wordBoundary(caret, false) : previousCluster(caret), caret);
        return;
    case Qt::Key_Delete:
        if (shift && !ctrl) {
            cut();
            return;
        }
        if (hasSelection)
            removeRange(document_.selStart(), document_.selStart() + document_.selLength());
        else
            removeRange(caret, ctrl ? wordBoundary(caret, true) : nextCluster(caret));
        return;
    case Qt::Key_Insert:
        if (ctrl && !shift)
            copy();
        else if (shift && !ctrl)
            paste();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        typeText("\r\n");
        return;
    case Qt::Key_Tab:
        // When tabs are not wanted the key reaches the base class, because its text is not
        // printable and the typing branch below passes it over.
        if (!ctrl && !alt && WantTabs) {
            typeText("\t");
            return;
        }
        break;
    default:
        break;
    }
    if (ctrl && !alt) {
        switch (e->key()) {
        case Qt::Key_Z:
            shift ? redo() : undo();
            return;
        case Qt::Key_Y:
            redo();
            return;
        case Qt::Key_C:
            copy();
            return;
        case Qt::Key_X:
            cut();
            return;
        case Qt::Key_V:
            paste();
            return;
        case Qt::Key_A:
            selectAll();
            return;
        default:
            break;
        }
    }
    // A letter with Ctrl or with Alt alone is a command key, never text (an access key that no
    // menu has goes unanswered); Ctrl+Alt is AltGr on some systems and types.
    const QString text = e->text();
    // Each character must be printable, so the control characters of keys such as Escape are not
    // typed.
    if (!text.isEmpty() && ctrl == alt && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); })) {
        typeText(document_.codePage().fromUnicode(text));
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

// ---- Mouse and wheel

void VerticalTextEdit::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(e);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPointF point = e->position();
    bool upstream = false;
    const TextPos pos = hitPosition(point, &upstream);
    // Shift extends the selection from the existing anchor; a plain press sets a new one, which
    // the drag then extends from.
    moveCaret(pos, e->modifiers() & Qt::ShiftModifier, upstream);
    dragging_ = true;
    dragPoint_ = point;
}

void VerticalTextEdit::mouseMoveEvent(QMouseEvent* e)
{
    if (!dragging_ || !(e->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(e);
        return;
    }
    dragPoint_ = e->position();
    // Inside the viewport the selection follows the mouse directly. Outside, a timer keeps
    // scrolling while the mouse stands still, with the first step taken at once.
    if (viewport()->rect().contains(dragPoint_.toPoint())) {
        scrollTimer_.stop();
        const TextPos pos = hitPosition(dragPoint_, &caretUpstream_);
        document_.setSelection(document_.anchor(), pos);
    } else if (!scrollTimer_.isActive()) {
        scrollTimer_.start(kAutoScrollMs, this);
        autoScroll();
    }
}

void VerticalTextEdit::autoScroll()
{
    const QRect r = viewport()->rect();
    // Past the left edge the view goes on to later columns, past the right edge back to earlier
    // ones.
    if (dragPoint_.x() < r.left())
        scrollColumns(1);
    else if (dragPoint_.x() > r.right())
        scrollColumns(-1);
    if (!wordWrap_) {
        if (dragPoint_.y() < r.top())
            verticalScrollBar()->setValue(verticalScrollBar()->value() - static_cast<int>(emSize()));
        else if (dragPoint_.y() > r.bottom())
            verticalScrollBar()->setValue(verticalScrollBar()->value() + static_cast<int>(emSize()));
    }
    // The point is brought back to the edge of the viewport after scrolling, so the selection ends
    // in a column that has just come into view.
    const QPointF inside(std::clamp<double>(dragPoint_.x(), r.left(), r.right()), std::clamp<double>(dragPoint_.y(), r.top(), r.bottom()));
    document_.setSelection(document_.anchor(), positionAt(inside));
}

void VerticalTextEdit::mouseReleaseEvent(QMouseEvent* e)
{
    // The mouse opens the menu here, on release, and contextMenuEvent answers the keyboard alone,
    // so one click does not ask for two menus.
    if (e->button() == Qt::RightButton) {
        emit contextMenuRequested(e->globalPosition().toPoint());
        return;
    }
    if (e->button() == Qt::LeftButton) {
        dragging_ = false;
        scrollTimer_.stop();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(e);
}

void VerticalTextEdit::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(e);
        return;
    }
    const auto [start, end] = wordAt(cellUnder(e->position()));
    caretUpstream_ = false;
    document_.setSelection(start, end);
    // Without this, a small movement before the button is released would replace the selected word
    // by a drag.
    dragging_ = false;
}

void VerticalTextEdit::contextMenuEvent(QContextMenuEvent* e)
{
    if (e->reason() == QContextMenuEvent::Keyboard)
        emit contextMenuRequested(viewport()->mapToGlobal(QPoint(0, 0)));
    e->accept();
}

void VerticalTextEdit::wheelEvent(QWheelEvent* e)
{
    const QPoint delta = e->angleDelta();
    // One wheel notch is 120 units and moves three columns: a turn down gives -120, so
    // scrollColumns(3). With Shift, or from a sideways wheel, the distance is three em along the
    // column, and nothing when wrapping is on.
    const int steps = delta.y() != 0 ? delta.y() : delta.x();
    const bool alongColumns = (e->modifiers() & Qt::ShiftModifier) || delta.y() == 0;
    if (alongColumns) {
        if (!wordWrap_)
            verticalScrollBar()->setValue(verticalScrollBar()->value() - steps * 3 * static_cast<int>(emSize()) / 120);
    } else {
        // Wheel down: later columns, to the left.
        scrollColumns(-steps * 3 / 120);
    }
    e->accept();
}

// The base class calls this when a bar moves. It stays empty because the valueChanged handlers set
// the position and repaint.
void VerticalTextEdit::scrollContentsBy(int, int) {}

void VerticalTextEdit::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // Wrapping depends on the height alone, so a change of width leaves the layouts as they are
    // and adjusts the bars.
    if (wordWrap_ && std::abs(cache_.columnHeight() - wrapHeight()) > 0.5)
        relayout();
    else
        updateScrollBars();
}

void VerticalTextEdit::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    caretShown_ = true;
    blink_.start(std::max(100, QApplication::cursorFlashTime() / 2), this);
    viewport()->update();
    updateMicroFocus();
}

void VerticalTextEdit::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    blink_.stop();
    viewport()->update();
}

void VerticalTextEdit::timerEvent(QTimerEvent* e)
{
    if (e->timerId() == blink_.timerId()) {
        caretShown_ = !caretShown_;
        // A blink repaints the caret's cell and a few pixels round it, or everything if the cell
        // is off screen.
        const QRectF cell = cellRect(document_.caret());
        if (!cell.isEmpty())
            viewport()->update(cell.adjusted(-2, -3, 2, 3).toAlignedRect());
        else
            viewport()->update();
    } else if (e->timerId() == idle_.timerId()) {
        // refine works for about kIdleSliceMs at a time so that input is not held up, and returns
        // false when nothing is left. The bars follow after each slice as estimates give way to
        // counts.
        if (!columns_.refine(kIdleSliceMs))
            idle_.stop();
        updateScrollBars();
    } else if (e->timerId() == scrollTimer_.timerId()) {
        autoScroll();
    } else {
        QAbstractScrollArea::timerEvent(e);
    }
}

// ---- Input method

void VerticalTextEdit::inputMethodEvent(QInputMethodEvent* e)
{
    const CodePage& cp = document_.codePage();
    // The input method gives the range to replace in UTF-16 units from the caret, so it is mapped
    // to bytes through the text of the caret's piece and clamped to that piece. Selecting it lets
    // the commit below replace it; an existing selection is left as it is.
    if (e->replacementLength() > 0 && document_.selLength() == 0) {
        const TextPos caret = document_.caret();
        const ColumnRef ref = cache_.columnOf(caret, false);
        const TextPos base = cache_.position(ref, 0);
        std::vector<uint32_t> offsets;
        const QString text = cp.toUnicode(cache_.pieceText(ref.line, ref.piece), &offsets);
        const int u = unitOf(offsets, static_cast<uint32_t>(caret - base));
        const int from = std::clamp(u + e->replacementStart(), 0, static_cast<int>(text.size()));
        const int to = std::clamp(from + e->replacementLength(), from, static_cast<int>(text.size()));
        document_.setSelection(base + offsets[static_cast<size_t>(from)], base + offsets[static_cast<size_t>(to)]);
    }
    // The commit comes before the new preedit is stored, because the preedit is laid out at the
    // caret, which the commit moves. A replacement without committed text is a deletion.
    if (!e->commitString().isEmpty())
        typeText(cp.fromUnicode(e->commitString()));
    else if (e->replacementLength() > 0 && document_.selLength() > 0)
        removeRange(document_.selStart(), document_.selStart() + document_.selLength());
    preedit_ = e->preeditString();
    preeditAttributes_ = e->attributes();
    if (!preedit_.isEmpty())
        ensureCaretVisible();
    viewport()->update();
    updateMicroFocus();
    e->accept();
}

QRectF VerticalTextEdit::preeditRect() const
{
    Preedit pre;
    if (!preeditLayout(&pre))
        return {};
    const double pitch = columnPitch();
    const double top = topMargin() - alongOffset_;
    const uint32_t from = pre.at;
    const uint32_t to = pre.at + pre.length;
    QRectF box;
    // Goes through the columns the preedit touches, up to the first that starts at or after its
    // end. Columns off screen are left out, so the result may be empty, and inputMethodQuery then
    // falls back to the caret's cell.
    for (int k = pre.layout->columnOf(from); k < pre.layout->columnCount() && pre.layout->columnStart(k) < to; ++k) {
        const int slot = slotOf({pre.first.line, pre.first.piece, k});
        if (slot < 0)
            continue;
        const auto [a0, a1] = pre.layout->span(k, from, to);
        if (a1 <= a0)
            continue;
        // The column's whole band, so that the side line beside the preedit is inside too.
        box |= QRectF(columnCentre(slot) - pitch / 2, top + pre.base + a0, pitch, a1 - a0);
    }
    return box.intersected(QRectF(viewport()->rect()));
}

QVariant VerticalTextEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhMultiLine);
    case Qt::ImFont:
        return cache_.fonts()->qfont();
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle: {
        // While composing, both are the box round the whole preedit, every column of it:
        // candidate windows open below the rectangle's bottom left (above its top when the
        // screen ends), so they stay beside the text being converted, wrapped or not.
        QRectF rect = preeditRect();
        if (rect.isEmpty())
            rect = cellRect(query == Qt::ImCursorRectangle ? document_.caret() : document_.anchor());
        // The rectangles are computed in viewport coordinates, while Qt expects those of the
        // control.
        return rect.translated(viewport()->pos()).toAlignedRect();
    }
    case Qt::ImSurroundingText:
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition: {
        // The surrounding text is the caret's piece and not the whole line or document, and both
        // positions count from its start. All three queries must use the same piece to agree.
        const TextPos caret = document_.caret();
        const ColumnRef ref = cache_.columnOf(caret, false);
        const TextPos base = cache_.position(ref, 0);
        std::vector<uint32_t> offsets;
        const std::string bytes = cache_.pieceText(ref.line, ref.piece);
        const QString text = document_.codePage().toUnicode(bytes, &offsets);
        if (query == Qt::ImSurroundingText)
            return text;
        const TextPos at = query == Qt::ImCursorPosition ? caret : document_.anchor();
        // An anchor outside the caret's piece is reported at the nearer end of it.
        const TextPos inPiece = std::clamp<TextPos>(at - base, 0, static_cast<TextPos>(bytes.size()));
        return unitOf(offsets, static_cast<uint32_t>(inPiece));
    }
    case Qt::ImCurrentSelection:
        return document_.codePage().toUnicode(document_.selText());
    case Qt::ImMaximumTextLength:
        return QVariant();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

} // namespace pomira
