// The editor widget: events in (keys, mouse, wheel, input method, timers, document changes), calls out to the geometry, motion, painter, repaint, drag, idle, input method and scroll bar classes.
#include "editor/view/VerticalTextEdit.h"

#include "editor/layout/ColumnRenderer.h"
#include "editor/view/EditorKeys.h"
#include "editor/layout/EditorPages.h"
#include "editor/view/ViewPainter.h"
#include "editor/layout/FontSet.h"
#include "platform/fonts/ScreenResolution.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace pomira {

namespace {

// Before a line is laid out its columns are estimated from its bytes: a full-width character of
// one em is two bytes in CP932 and three in UTF-8, where one-byte characters of half an em mix in.
constexpr double kEmsPerByteCp932 = 0.5;
// At an em of 20 pixels relayout() passes 7.2 pixels a byte for UTF-8 and 10 for CP932.
constexpr double kEmsPerByteUtf8 = 0.36;
// A change of the wrap height smaller than this keeps the wrapped layout.
constexpr double kRewrapPixels = 0.5;

} // namespace

void VerticalTextEdit::clear() { document_.clear(); }

// The first idle callback holds the gap in place during an update bracket or a composition. The
// second lets the bars follow the refined estimates, and repaints only when pieces that may be in
// view were cut again.
VerticalTextEdit::VerticalTextEdit(QWidget* parent, const CodePage& codePage)
    : QAbstractScrollArea(parent), document_(codePage), cache_(document_), columns_(document_),
      geometry_(document_, cache_, *viewport()), motion_(document_, cache_), ime_(document_, cache_, geometry_, *viewport()),
      bars_(*horizontalScrollBar(), *verticalScrollBar(), geometry_, cache_, columns_),
      idle_(document_, columns_, cache_, [this] { return updateDepth_ > 0 || ime_.composing(); },
            [this](bool moved) { updateScrollBars(); if (moved) viewport()->update(); }),
      repaint_(*viewport()), drag_(geometry_, *viewport(), dragActions())
{
    // Qt sends input method events only to widgets with this attribute.
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    // Bars that came and went would change the viewport's height, and with it the wrap height,
    // which would start a new layout.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Value 0 at the right: the start of the text.
    horizontalScrollBar()->setLayoutDirection(Qt::RightToLeft);
    viewport()->setCursor(Qt::IBeamCursor);
    // Qt no longer clears the background, so paintEvent() has to fill the whole exposed area
    // itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    document_.addListener(this);
    cache_.track(&geometry_.top, &geometry_.alongOffset);

    // Values set by the bars' own update are skipped: they come from the geometry, and turning
    // them back into a column would move the view.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (bars_.updating())
            return;
        geometry_.top = bars_.columnAt(value);
        barMoved();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (bars_.updating())
            return;
        // At its maximum the bar means the end of the longest line in view, which may need laying
        // out first. The test for a value above 0 keeps a bar without a range, where 0 is also the
        // maximum, at the top.
        geometry_.alongOffset = value > 0 && value >= verticalScrollBar()->maximum() ? bars_.alongAtEnd(viewport()->height()) : value;
        barMoved();
    });
    applyFont();
}

// Unregisters while the document, a member, still exists.
VerticalTextEdit::~VerticalTextEdit() { document_.removeListener(this); }

// ---- Properties

void VerticalTextEdit::setSelectionStart(TextPos pos)
{
    // A position given from outside names no side of a wrap, so the caret shows at the start of
    // the later column.
    caretAffinity_ = Affinity::Downstream;
    document_.setSelStart(pos);
}

void VerticalTextEdit::setSelectionLength(TextPos length)
{
    document_.setSelLength(length);
    // The end is shown first and the start last, so when the selection is too long for the view
    // its start stays visible.
    ensureVisible(document_.selStart() + document_.selLength(), Affinity::Downstream);
    ensureVisible(document_.selStart(), Affinity::Downstream);
}

void VerticalTextEdit::replaceSelection(std::string_view text)
{
    document_.setSelText(text);
    caretAffinity_ = Affinity::Downstream;
    ensureCaretVisible();
}

void VerticalTextEdit::selectAll() { document_.selectAll(); }

void VerticalTextEdit::setWordWrap(bool wrap)
{
    // Stands before the early return: the undo history goes even when the setting does not change.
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

QString VerticalTextEdit::drawnFamily() const { return QFontInfo(cache_.fonts()->qfont()).family(); }

void VerticalTextEdit::cut()
{
    // Without a selection the clipboard keeps what it holds.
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
    clipboard_->setText(document_.selText());
}

std::string VerticalTextEdit::clipboardText() const
{
    std::string text = clipboard_->text().value_or(std::string());
    // Text ends at the first NUL: a clipboard holding ab, NUL, cd pastes as ab.
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
    return text;
}

void VerticalTextEdit::paste()
{
    const std::string text = clipboardText();
    // An empty clipboard must not act as a deletion of the selection.
    if (!text.empty())
        replaceSelection(text);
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

void VerticalTextEdit::print(const QString& title, QPrinter& printer, PrintProgress* progress)
{
    EditorPages::print(document_, font_, title, printer, progress);
}

void VerticalTextEdit::beginUpdate()
{
    // Brackets may nest; only the outermost one stops the viewport's updates.
    if (updateDepth_++ == 0)
        viewport()->setUpdatesEnabled(false);
}

void VerticalTextEdit::endUpdate()
{
    // An end without a beginning is ignored, and inner ends only count down. The outermost one
    // does once what the edits inside put off.
    if (updateDepth_ > 0 && --updateDepth_ == 0) {
        viewport()->setUpdatesEnabled(true);
        // The top column is put right before the bars are set, since their values are taken from
        // it.
        if (std::exchange(topMayHaveGone_, false))
            geometry_.keepTopInText();
        updateScrollBars();
        // The observer hears of the batch's end before the selection change, the order
        // EditorObserver promises.
        if (observer_)
            observer_->batchEnded();
        if (selectionMovedWhileLocked_) {
            // The depth is already 0 here, so selectionChanged() does its full work instead of
            // setting the flag again.
            selectionMovedWhileLocked_ = false;
            selectionChanged();
        }
        idle_.wakeAfterInput();
        viewport()->update();
    }
}

// ---- Geometry

double VerticalTextEdit::emSize() const { return geometry_.emSize(); }
double VerticalTextEdit::columnPitch() const { return geometry_.columnPitch(); }

QRectF VerticalTextEdit::cellRect(TextPos pos) const
{
    // The stored affinity belongs to the caret alone; any other position is taken on the later
    // side of a wrap.
    return geometry_.cellRect(pos, pos == document_.caret() ? caretAffinity_ : Affinity::Downstream);
}

TextPos VerticalTextEdit::positionAt(QPointF point) const { return geometry_.hitPosition(point).pos; }

std::pair<TextPos, TextPos> VerticalTextEdit::columnRange(TextPos pos) const
{
    const auto [start, end] = geometry_.columnEdges(pos, pos == document_.caret() ? caretAffinity_ : Affinity::Downstream);
    return {start.pos, end.pos};
}

QColor VerticalTextEdit::textColour() const { return ColumnRenderer::colourOf(font_.color, &palette()); }

// A new font changes every measure, so the cache gets a new font set and the text is laid out
// afresh from it.
void VerticalTextEdit::applyFont()
{
    cache_.setFonts(std::make_shared<FontSet>(font_, FontSet::pixelSizeFor(font_, ScreenResolution::logicalDotsPerInch())));
    relayout();
}

// Starts the layout over for a new font, wrap mode or wrap height. The cache and the column index
// get the same height and the top is reset before the bars are updated, because the bars read all
// three.
void VerticalTextEdit::relayout()
{
    // Height 0 stands for wrapping off.
    const double height = wordWrap_ ? geometry_.wrapHeight() : 0;
    cache_.setColumnHeight(height);
    columns_.setMetrics(height, geometry_.emSize() * (document_.codePage().isCp932() ? kEmsPerByteCp932 : kEmsPerByteUtf8));
    bars_.forgetExtent();
    // Wrapped columns fit the viewport's height, so there is nothing to scroll down to.
    if (wordWrap_)
        geometry_.alongOffset = 0;
    // Piece and column numbers of the old layout may not exist in the new one, so the view goes
    // back to the start of its top line, at most the last line.
    geometry_.top = {std::min(geometry_.top.line, document_.lineCount() - 1), 0, 0};
    updateScrollBars();
    idle_.columnsChanged();
    viewport()->update();
}

void VerticalTextEdit::updateScrollBars()
{
    // Inside an update bracket the bars wait; endUpdate() sets them once.
    if (updateDepth_ == 0)
        bars_.update(wordWrap_, viewport()->height());
}

void VerticalTextEdit::barMoved()
{
    // With wrapping off, the columns now in view decide how far the bar down has to reach. Only
    // that bar is set, as the other may be the one the user is dragging.
    if (updateDepth_ == 0 && !wordWrap_)
        bars_.updateDown(wordWrap_, viewport()->height());
    viewport()->update();
    updateMicroFocus();
    idle_.wakeAfterInput();
}

// ---- Painting

void VerticalTextEdit::paintEvent(QPaintEvent* event)
{
    // Starts the count and the clock by which keyPressEvent() tells whether painting has fallen
    // behind.
    keysSincePaint_ = 0;
    lastPaint_ = std::chrono::steady_clock::now();
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    ViewPainter::Frame frame;
    frame.exposed = event->rect();
    frame.viewport = viewport()->rect();
    // The palette of the running style; the selection keeps its active colours while another
    // window (the find dialog) has the keyboard, and takes the disabled ones with the editor.
    const QPalette::ColorGroup selection = isEnabled() ? QPalette::Active : QPalette::Disabled;
    frame.colours = {textColour(), palette().color(selection, QPalette::Highlight),
                     palette().color(selection, QPalette::HighlightedText)};
    frame.caret = ColumnRenderer::contrasting(palette().color(QPalette::Text), palette().color(QPalette::Base));
    frame.wrap = wordWrap_;
    // The caret needs both the focus and the visible half of its blink.
    frame.showCaret = hasFocus() && caretShown_;
    frame.caretAffinity = caretAffinity_;
    ViewPainter(document_, cache_, geometry_, ime_).paint(painter, frame, repaint_.painted());
}

// ---- Document notifications

void VerticalTextEdit::textAboutToChange(TextPos position, TextPos removedLength)
{
    // The bytes are still in the document at this point, so the observer can read what is about to
    // go.
    if (observer_)
        observer_->textAboutToChange(position, removedLength, updateDepth_ > 0);
}

void VerticalTextEdit::textChanged(const TextChange& change)
{
    // The cache and the column index learn of the change first, because the steps below work
    // through them.
    cache_.textChanged(change);
    columns_.textChanged(change);
    const TextPos delta = change.linesInserted - change.linesRemoved;
    if (delta != 0 && change.firstLine < geometry_.top.line)
        geometry_.top = {std::max(change.firstLine, geometry_.top.line + delta), 0, 0};
    else if (change.firstLine <= geometry_.top.line && geometry_.top.line <= change.firstLine + change.linesRemoved)
        topMayHaveGone_ = true; // its line changed: its piece or column may be gone
    if (observer_)
        observer_->textChanged(change, updateDepth_ > 0);
    if (updateDepth_ > 0) {
        // No bars or repainting per edit in a bulk update; endUpdate() catches up, and a top that
        // may be gone stays flagged until then.
        idle_.columnsChangedDuringUpdate();
        return;
    }
    if (std::exchange(topMayHaveGone_, false))
        geometry_.keepTopInText();
    idle_.columnsChanged();
    repaint_.textChanged(change, wordWrap_, [&](const ViewPainter::PaintedLine& painted) {
        // Narrowing the repaint to the edited columns needs the line's earlier picture in full:
        // painted from its first column and complete. Otherwise nullopt is returned.
        const bool whole = painted.first == ColumnRef{change.firstLine, 0, 0} && painted.complete;
        return whole ? geometry_.editedColumns(change, painted.band, painted.columns) : std::nullopt;
    });
}

void VerticalTextEdit::selectionChanged()
{
    if (updateDepth_ > 0) {
        // Bulk edits (Replace All) move the selection a million times: the caret, its blink and
        // the input method's idea of it are brought up to date once, at endUpdate().
        selectionMovedWhileLocked_ = true;
        return;
    }
    // The caret shows at once and its blink starts over, so it stays visible while it is being
    // moved.
    caretShown_ = true;
    if (hasFocus())
        restartBlink();
    repaint_.selectionChanged(document_.selLength() > 0, ime_.composing(), cellRect(document_.caret()));
    updateMicroFocus();
    if (observer_)
        observer_->selectionChanged();
    // A moved caret changes where the next edit is expected, so the gap may have to follow.
    idle_.wakeAfterInput();
}

void VerticalTextEdit::documentReset()
{
    // Whatever was derived from the old text goes before the bars are updated, which would
    // otherwise measure columns that no longer exist.
    cache_.clear();
    columns_.reset();
    geometry_.top = {};
    geometry_.alongOffset = 0;
    bars_.forgetExtent();
    caretAffinity_ = Affinity::Downstream;
    // A negative value means that no goal is held; the next move across columns takes the caret's
    // own place.
    desiredAlong_ = -1;
    if (updateDepth_ == 0) {
        updateScrollBars();
        viewport()->update();
    }
    idle_.columnsChanged();
    if (observer_)
        observer_->documentReset();
}

// ---- Caret movement

void VerticalTextEdit::moveCaret(TextPos pos, SelectionMode mode, Affinity affinity, AlongGoal goal)
{
    // Only moves across columns keep the goal, so that the caret returns to its old depth after
    // passing a short column.
    if (goal == AlongGoal::Reset)
        desiredAlong_ = -1;
    // Set before the selection, since selectionChanged() uses it to find the caret's cell.
    caretAffinity_ = affinity;
    if (mode == SelectionMode::Extend)
        document_.setSelection(document_.anchor(), pos);
    else
        document_.setSelStart(pos);
    ensureCaretVisible();
}

void VerticalTextEdit::ensureCaretVisible() { ensureVisible(document_.caret(), caretAffinity_); }

void VerticalTextEdit::ensureVisible(TextPos pos, Affinity affinity)
{
    const ColumnGeometry::Place place = geometry_.placeOf(pos, affinity);
    const bool scrolled = geometry_.scrollToShow(place, wordWrap_);
    // The bar must know of this place before its range is set below, or the range could end short
    // of the caret.
    if (!wordWrap_)
        bars_.extendDown(place.along + ColumnGeometry::kAlongMarginEms * geometry_.emSize());
    updateScrollBars();
    if (scrolled)
        viewport()->update();
    updateMicroFocus();
}

// Positive counts go to later columns, on the left. The top moves one column at a time and stops
// early at either end of the text.
void VerticalTextEdit::scrollColumns(std::int64_t count)
{
    for (std::int64_t i = 0; i < std::abs(count); ++i)
        if (!(count > 0 ? cache_.next(geometry_.top) : cache_.previous(geometry_.top)))
            break;
    updateScrollBars();
    viewport()->update();
    updateMicroFocus();
}

void VerticalTextEdit::typeText(std::string_view bytes)
{
    // Replaces the selection if there is one; the kind tells the document that this is typing,
    // unlike replaceSelection().
    document_.setSelText(bytes, EditKind::Typing);
    caretAffinity_ = Affinity::Downstream;
    desiredAlong_ = -1;
    ensureCaretVisible();
}

void VerticalTextEdit::removeRange(TextPos from, TextPos to)
{
    // Deleting where there is nothing on that side gives an empty range, which must not reach the
    // document as an edit.
    if (to <= from)
        return;
    document_.replace(from, to - from, {});
    caretAffinity_ = Affinity::Downstream;
    desiredAlong_ = -1;
    ensureCaretVisible();
}

// The flash time covers one showing and one hiding, so the timer runs at half of it: 1000 ms
// toggles the caret every 500 ms.
void VerticalTextEdit::restartBlink() { blink_.start(std::max(100, QApplication::cursorFlashTime() / 2), this); }

void VerticalTextEdit::updateMicroFocus()
{
    // The input method serves the focused widget, so without the focus there is nothing to tell
    // it.
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImAnchorRectangle | Qt::ImSurroundingText
                                               | Qt::ImCursorPosition | Qt::ImAnchorPosition | Qt::ImCurrentSelection);
}

// ---- Keys

bool VerticalTextEdit::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        const QKeySequence seq(key->keyCombination());
        // Reserved keys are left to the window's shortcuts. Returning true without accepting keeps
        // the base class from claiming them.
        if (reserved_.contains(seq)) {
            e->ignore();
            return true;
        }
        if (EditorKeys::overridesShortcut(*key)) {
            // Accepting the override makes Qt deliver the keys as an ordinary key press instead of
            // running the shortcut.
            e->accept();
            return true;
        }
    }
    // Tab is the editor's own key, typed before QWidget would move the focus with it.
    if (e->type() == QEvent::KeyPress && EditorKeys::actionFor(*static_cast<QKeyEvent*>(e)) == EditorAction::Tab) {
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    return QAbstractScrollArea::event(e);
}

void VerticalTextEdit::keyPressEvent(QKeyEvent* e)
{
    // Queued keys are all handled before the next paint: when they have kept it waiting for more
    // than a frame, this one is painted at once.
    const bool behind = keysSincePaint_++ > 0 && std::chrono::steady_clock::now() - lastPaint_ > std::chrono::milliseconds(16);
    handleKey(e);
    // repaint() paints immediately, where update() would wait until the queued keys are done.
    if (behind)
        viewport()->repaint();
}

void VerticalTextEdit::handleKey(QKeyEvent* e)
{
    // Comes before the key's own work, so that idle slices started by the edit wait out the rest
    // as well.
    idle_.rest();
    // A reserved key that no shortcut took still arrives here and goes on to the parent widget,
    // neither typed nor performed.
    if (reserved_.contains(QKeySequence(e->keyCombination()))) {
        e->ignore();
        return;
    }
    const EditorAction action = EditorKeys::actionFor(*e);
    if (action != EditorAction::None) {
        perform(action, e->modifiers() & Qt::ShiftModifier ? SelectionMode::Extend : SelectionMode::Collapse);
        return;
    }
    // A letter with Ctrl or with Alt alone is a command key, never text (an access key that no
    // menu has goes unanswered); Ctrl+Alt is AltGr on some systems and types.
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool alt = e->modifiers() & Qt::AltModifier;
    const QString text = e->text();
    // The modifiers must both be up or both be down. The print test keeps out control characters
    // such as Escape, which also carry text.
    if (!text.isEmpty() && ctrl == alt && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); })) {
        typeText(document_.codePage().fromUnicode(text));
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void VerticalTextEdit::perform(EditorAction action, SelectionMode mode)
{
    const TextPos caret = document_.caret();
    // All the delete keys share this: a selection is removed as a whole, and only without one does
    // the range beside the caret count.
    const auto removeSelectionOr = [&](TextPos from, TextPos to) {
        if (document_.selLength() > 0)
            removeRange(document_.selStart(), document_.selStart() + document_.selLength());
        else
            removeRange(from, to);
    };
    switch (action) {
    case EditorAction::None:
    case EditorAction::Ignore: return;
    case EditorAction::NextCluster: moveCaret(motion_.nextCluster(caret), mode); return;
    case EditorAction::PreviousCluster: moveCaret(motion_.previousCluster(caret), mode); return;
    case EditorAction::NextWord: moveCaret(motion_.wordBoundary(caret, Direction::Forward), mode); return;
    case EditorAction::PreviousWord: moveCaret(motion_.wordBoundary(caret, Direction::Backward), mode); return;
    case EditorAction::NextColumn: moveByColumns(1, mode); return;
    case EditorAction::PreviousColumn: moveByColumns(-1, mode); return;
    case EditorAction::NextLineStart: {
        const TextPos line = document_.lineOfPosition(caret);
        // On the last line there is no next start, so the caret goes to the end of the text.
        moveCaret(line + 1 < document_.lineCount() ? document_.lineStart(line + 1) : document_.length(), mode);
        return;
    }
    case EditorAction::LineStartOrPrevious: {
        const TextPos line = document_.lineOfPosition(caret);
        const TextPos start = document_.lineStart(line);
        moveCaret(caret > start || line == 0 ? start : document_.lineStart(line - 1), mode);
        return;
    }
    case EditorAction::ColumnStart:
    case EditorAction::ColumnEnd: moveToColumnEnd(action == EditorAction::ColumnStart ? Direction::Backward : Direction::Forward, mode); return;
    case EditorAction::DocumentStart: moveCaret(0, mode); return;
    case EditorAction::DocumentEnd: moveCaret(document_.length(), mode); return;
    case EditorAction::PageForward:
    case EditorAction::PageBack: {
        // View and caret move by the same number of columns, so the caret keeps its place on the
        // screen. The view goes first, so that showing the caret afterwards finds it already in
        // view.
        const int count = action == EditorAction::PageForward ? geometry_.fullColumns() : -geometry_.fullColumns();
        scrollColumns(count);
        moveByColumns(count, mode);
        return;
    }
    case EditorAction::DeleteBackward: removeSelectionOr(motion_.previousCluster(caret), caret); return;
    case EditorAction::DeleteWordBackward: removeSelectionOr(motion_.wordBoundary(caret, Direction::Backward), caret); return;
    case EditorAction::DeleteForward: removeSelectionOr(caret, motion_.nextCluster(caret)); return;
    case EditorAction::DeleteWordForward: removeSelectionOr(caret, motion_.wordBoundary(caret, Direction::Forward)); return;
    case EditorAction::Cut: cut(); return;
    case EditorAction::Copy: copy(); return;
    case EditorAction::Paste: paste(); return;
    case EditorAction::SelectAll: selectAll(); return;
    case EditorAction::Undo: undo(); return;
    case EditorAction::Redo: redo(); return;
    case EditorAction::NewLine: typeText("\r\n"); return;
    case EditorAction::Tab: typeText("\t"); return;
    }
}

void VerticalTextEdit::moveByColumns(int count, SelectionMode mode)
{
    const ColumnGeometry::Place place = geometry_.placeOf(document_.caret(), caretAffinity_);
    // The depth is taken on the first move of a series and reused by the following ones.
    if (desiredAlong_ < 0)
        desiredAlong_ = place.along;
    ColumnRef ref = place.column;
    bool moved = false;
    for (int i = 0; i < std::abs(count); ++i) {
        // Near an end the caret goes as many columns as there are; a page of 20 with 3 left moves
        // 3.
        if (!(count > 0 ? cache_.next(ref) : cache_.previous(ref)))
            break;
        moved = true;
    }
    if (!moved) {
        // Already in the first or last column: the caret goes to the very start or end of the
        // text.
        moveCaret(count > 0 ? document_.length() : 0, mode);
        return;
    }
    const ColumnGeometry::Hit hit = geometry_.hitInColumn(ref, desiredAlong_);
    // The place in a short column may lie above the goal, which is kept for the columns that
    // follow.
    moveCaret(hit.pos, mode, hit.affinity, AlongGoal::Keep);
}

void VerticalTextEdit::moveToColumnEnd(Direction direction, SelectionMode mode)
{
    const TextPos caret = document_.caret();
    if (!wordWrap_) {
        // The line is one column.
        const TextPos line = document_.lineOfPosition(caret);
        moveCaret(direction == Direction::Backward ? document_.lineStart(line) : document_.lineEnd(line), mode);
        return;
    }
    // The end of a wrapped column is the caret before the wrap, not the next column's start.
    const auto [start, end] = geometry_.columnEdges(caret, caretAffinity_);
    const ColumnGeometry::Hit& edge = direction == Direction::Backward ? start : end;
    // At a wrap one position is both the end of a column and the start of the next; the edge's
    // affinity says which of them shows the caret.
    moveCaret(edge.pos, mode, edge.affinity);
}

// ---- Mouse and wheel

void VerticalTextEdit::mousePressEvent(QMouseEvent* e)
{
    // Also for the other buttons, so that idle work does not delay what the click brings up.
    idle_.rest();
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(e);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    drag_.press(e->position(), e->modifiers() & Qt::ShiftModifier);
}

void VerticalTextEdit::mouseMoveEvent(QMouseEvent* e)
{
    // After a double click the button is still down but the drag is over, so small movements do
    // not spoil the selected word.
    if (drag_.dragging() && (e->buttons() & Qt::LeftButton))
        drag_.move(e->position());
    else
        QAbstractScrollArea::mouseMoveEvent(e);
}

void VerticalTextEdit::mouseReleaseEvent(QMouseEvent* e)
{
    // The menu for the mouse is asked for on release; contextMenuEvent() asks only for the
    // keyboard's, so one click does not bring up two.
    if (e->button() == Qt::RightButton)
        emit contextMenuRequested(e->globalPosition().toPoint());
    else if (e->button() == Qt::LeftButton)
        drag_.end();
    else
        QAbstractScrollArea::mouseReleaseEvent(e);
}

void VerticalTextEdit::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(e);
        return;
    }
    // Looks for the cell under the pointer, where a single press takes a boundary: a click on the
    // far half of a character still selects that character's word.
    const auto [start, end] = motion_.wordAt(geometry_.cellUnder(e->position()));
    caretAffinity_ = Affinity::Downstream;
    document_.setSelection(start, end);
    drag_.end();
}

// Runs while the constructor is still initialising members, so it may only build the callbacks and
// not call them.
DragSelection::Actions VerticalTextEdit::dragActions()
{
    DragSelection::Actions actions;
    actions.moveCaret = [this](const ColumnGeometry::Hit& hit, bool extend) {
        moveCaret(hit.pos, extend ? SelectionMode::Extend : SelectionMode::Collapse, hit.affinity);
    };
    actions.selectTo = [this](const ColumnGeometry::Hit& hit) {
        // Sets the selection without ensureCaretVisible(): during a drag the scrolling is left to
        // the drag's own timer.
        caretAffinity_ = hit.affinity;
        document_.setSelection(document_.anchor(), hit.pos);
    };
    actions.scrollColumns = [this](int columns) { scrollColumns(columns); };
    actions.scrollDown = [this](int pixels) {
        // Going through the bar keeps the value within its range and lets its signal move the
        // view.
        if (!wordWrap_)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + pixels);
    };
    return actions;
}

void VerticalTextEdit::contextMenuEvent(QContextMenuEvent* e)
{
    if (e->reason() == QContextMenuEvent::Keyboard)
        emit contextMenuRequested(viewport()->mapToGlobal(QPoint(0, 0)));
    e->accept();
}

void VerticalTextEdit::wheelEvent(QWheelEvent* e)
{
    const int linesPerNotch = QApplication::wheelScrollLines();
    if (WheelSteps::downTheColumns(*e)) {
        // Part of a step left over in one direction must not add to a later turn in the other.
        acrossSteps_.reset();
        // Turning the wheel away from the user gives a positive step and lowers the value, hence
        // the minus.
        if (!wordWrap_)
            verticalScrollBar()->setValue(verticalScrollBar()->value() - alongSteps_.add(*e, linesPerNotch * geometry_.emSize(), 1));
    } else {
        alongSteps_.reset();
        // Wheel down: later columns, to the left.
        if (const int columns = acrossSteps_.add(*e, linesPerNotch, geometry_.columnPitch()))
            scrollColumns(-columns);
    }
    e->accept();
}

// Qt's default repaints the whole viewport on each bar change. The valueChanged handlers do that
// here, and only for moves that are not the bars' own update.
void VerticalTextEdit::scrollContentsBy(int, int) {}

void VerticalTextEdit::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // The width does not affect the wrapping, so a change of width alone only needs new bar
    // ranges.
    if (wordWrap_ && std::abs(cache_.columnHeight() - geometry_.wrapHeight()) > kRewrapPixels)
        relayout();
    else
        updateScrollBars();
}

void VerticalTextEdit::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    caretShown_ = true;
    restartBlink();
    viewport()->update();
    updateMicroFocus();
}

void VerticalTextEdit::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    // The caret disappears with the repaint below, as paintEvent() asks for the focus, so the
    // timer has nothing left to toggle.
    blink_.stop();
    viewport()->update();
}

void VerticalTextEdit::timerEvent(QTimerEvent* e)
{
    if (e->timerId() == blink_.timerId()) {
        caretShown_ = !caretShown_;
        // Only the caret's cell is repainted at each blink.
        repaint_.caret(cellRect(document_.caret()));
    } else {
        QAbstractScrollArea::timerEvent(e);
    }
}

// ---- Input method

void VerticalTextEdit::inputMethodEvent(QInputMethodEvent* e)
{
    idle_.rest();
    // The range to replace becomes the selection, so that typing or removing the selection below
    // replaces it.
    if (const auto range = ime_.replacementRange(*e))
        document_.setSelection(range->first, range->second);
    if (!e->commitString().isEmpty())
        typeText(document_.codePage().fromUnicode(e->commitString()));
    else if (e->replacementLength() > 0 && document_.selLength() > 0)
        removeRange(document_.selStart(), document_.selStart() + document_.selLength());
    // The new preedit is set after the committed text is in the document, so it is laid out at the
    // caret behind that text.
    ime_.setPreedit(*e);
    if (ime_.composing())
        ensureCaretVisible();
    else
        idle_.wakeAfterInput();
    viewport()->update();
    updateMicroFocus();
    e->accept();
}

QVariant VerticalTextEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Tests whether there is an answer, not whether it holds a value: an empty QVariant from the
    // input method class is returned as it is.
    if (const auto answer = ime_.query(query, caretAffinity_))
        return *answer;
    return QAbstractScrollArea::inputMethodQuery(query);
}

} // namespace pomira
