// The editor widget: events in (keys, mouse, wheel, input method, timers, document changes), calls out to the geometry, motion, painter and input method classes; the scroll bars.
#include "editor/view/VerticalTextEdit.h"

#include "editor/layout/ColumnRenderer.h"
#include "editor/view/EditorKeys.h"
#include "editor/layout/EditorPages.h"
#include "editor/view/ViewPainter.h"
#include "editor/layout/FontSet.h"
#include "editor/accessibility/TextAccessibility.h"
#include "platform/desktop/QtClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace pomira {

namespace {

// Idle work runs in short slices, and rests after the user's input, so that a key or a click is
// handled and painted before the next slice starts.
constexpr int kIdleSliceMs = 4;
constexpr int kIdleRestMs = 150;
constexpr int kAutoScrollMs = 50;
// The gap moves toward the caret in steps of this many bytes until the slice is used up: a step
// takes about 0.1 ms, or a few ms where it first touches fresh pages of a gap.
constexpr TextPos kGapStepBytes = 1 << 20;

} // namespace

namespace {
// The wait cursor while a whole file is read or written (a gigabyte takes about a second).
class WaitCursor {
public:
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

void VerticalTextEdit::saveFile(const std::string& fileName)
{
    const WaitCursor wait;
    document_.saveToFile(fileName);
}
void VerticalTextEdit::clear() { document_.clear(); }

VerticalTextEdit::VerticalTextEdit(QWidget* parent, const CodePage& codePage)
    : QAbstractScrollArea(parent), document_(codePage), cache_(document_), columns_(document_),
      geometry_(document_, cache_, *viewport()), motion_(document_, cache_), ime_(document_, cache_, geometry_, *viewport()),
      bars_(*horizontalScrollBar(), *verticalScrollBar(), geometry_, cache_, columns_)
{
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Value 0 at the right: the start of the text.
    horizontalScrollBar()->setLayoutDirection(Qt::RightToLeft);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    document_.addListener(this);

    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (bars_.updating())
            return;
        geometry_.top = bars_.columnAt(value);
        viewport()->update();
        updateMicroFocus();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (bars_.updating())
            return;
        geometry_.alongOffset = value;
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
    caretAffinity_ = Affinity::Downstream;
    document_.setSelStart(pos);
}

void VerticalTextEdit::setSelectionLength(TextPos length)
{
    document_.setSelLength(length);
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
    QGuiApplication::clipboard()->setText(QtClipboard::toClipboardText(document_.selText(), document_.codePage()));
}

std::string VerticalTextEdit::pastedBytes(QString text, const CodePage& codePage)
{
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return codePage.fromUnicode(text);
}

void VerticalTextEdit::paste()
{
    const std::string bytes = pastedBytes(QGuiApplication::clipboard()->text(), document_.codePage());
    if (bytes.empty())
        return;
    document_.setSelText(bytes);
    caretAffinity_ = Affinity::Downstream;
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
    if (updateDepth_++ == 0)
        viewport()->setUpdatesEnabled(false);
}

void VerticalTextEdit::endUpdate()
{
    if (updateDepth_ > 0 && --updateDepth_ == 0) {
        viewport()->setUpdatesEnabled(true);
        updateScrollBars();
        if (accessibility_)
            accessibility_->batchEnded();
        if (selectionMovedWhileLocked_) {
            selectionMovedWhileLocked_ = false;
            selectionChanged();
        }
        scheduleGapMove();
        viewport()->update();
    }
}

// ---- Geometry

double VerticalTextEdit::emSize() const { return geometry_.emSize(); }
double VerticalTextEdit::columnPitch() const { return geometry_.columnPitch(); }

QRectF VerticalTextEdit::cellRect(TextPos pos) const
{
    return geometry_.cellRect(pos, pos == document_.caret() ? caretAffinity_ : Affinity::Downstream);
}

TextPos VerticalTextEdit::positionAt(QPointF point) const { return geometry_.hitPosition(point).pos; }

std::pair<TextPos, TextPos> VerticalTextEdit::columnRange(TextPos pos) const
{
    const ColumnRef column = geometry_.placeOf(pos, pos == document_.caret() ? caretAffinity_ : Affinity::Downstream).column;
    const auto layout = cache_.layout(column.line, column.piece);
    return {cache_.position(column, layout->columnStart(column.column)), cache_.position(column, layout->columnEnd(column.column))};
}

TextAccessibility& VerticalTextEdit::accessibility()
{
    if (!accessibility_)
        accessibility_ = std::make_unique<TextAccessibility>(*this, document_);
    return *accessibility_;
}

QColor VerticalTextEdit::textColour() const { return ColumnRenderer::colourOf(font_.color, &palette()); }

void VerticalTextEdit::applyFont()
{
    cache_.setFonts(std::make_shared<FontSet>(font_, FontSet::pixelSizeFor(font_, 96)));
    relayout();
}

void VerticalTextEdit::relayout()
{
    const double height = wordWrap_ ? geometry_.wrapHeight() : 0;
    cache_.setColumnHeight(height);
    columns_.setMetrics(height, geometry_.emSize() * (document_.codePage().isCp932() ? 0.5 : 0.36));
    alongExtent_ = 0;
    if (wordWrap_)
        geometry_.alongOffset = 0;
    geometry_.top = {std::min(geometry_.top.line, document_.lineCount() - 1), 0, 0};
    updateScrollBars();
    scheduleIdle();
    viewport()->update();
}

void VerticalTextEdit::updateScrollBars()
{
    if (updateDepth_ > 0)
        return;
    bars_.update(wordWrap_, alongExtent_, viewport()->height());
}

void VerticalTextEdit::scheduleIdle()
{
    refineDone_ = false;
    if (!idle_.isActive())
        idle_.start(0, this);
}

void VerticalTextEdit::restIdle()
{
    // Also when no idle work is waiting: the input may start some, which waits the rest out too.
    idle_.start(kIdleRestMs, this);
    idleResting_ = true;
}

void VerticalTextEdit::scheduleGapMove()
{
    // After a bulk update the column count may wait too, though the gap stands where it should.
    if (idle_.isActive() || (refineDone_ && !gapWaits()))
        return;
    restIdle();
}

bool VerticalTextEdit::gapWaits() const
{
    return updateDepth_ == 0 && !ime_.composing() && !document_.isPreparedForEditAt(document_.editPosition());
}

// ---- Painting

void VerticalTextEdit::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    if (geometry_.top.line >= document_.lineCount())
        geometry_.top = {document_.lineCount() - 1, 0, 0};
    if (!cache_.hasPiece(geometry_.top.line, geometry_.top.piece))
        geometry_.top = cache_.last(geometry_.top.line);
    if (geometry_.top.column >= cache_.layout(geometry_.top.line, geometry_.top.piece)->columnCount())
        geometry_.top.column = cache_.layout(geometry_.top.line, geometry_.top.piece)->columnCount() - 1;

    const double extentBefore = alongExtent_;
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
    frame.showCaret = hasFocus() && caretShown_;
    frame.caretAffinity = caretAffinity_;
    ViewPainter::Painted out{painted_, caretRect_, alongExtent_};
    ViewPainter(document_, cache_, geometry_, ime_).paint(painter, frame, out);
    if (alongExtent_ != extentBefore && !wordWrap_)
        QMetaObject::invokeMethod(this, [this] { updateScrollBars(); }, Qt::QueuedConnection);
}

// ---- Document notifications

void VerticalTextEdit::textAboutToChange(TextPos position, TextPos removedLength)
{
    if (accessibility_)
        accessibility_->textAboutToChange(position, removedLength, updateDepth_ > 0);
}

void VerticalTextEdit::textChanged(const TextChange& change)
{
    cache_.textChanged(change);
    columns_.textChanged(change);
    refineDone_ = false;
    const TextPos delta = change.linesInserted - change.linesRemoved;
    if (delta != 0 && change.firstLine < geometry_.top.line)
        geometry_.top = {std::max(change.firstLine, geometry_.top.line + delta), 0, 0};
    if (accessibility_)
        accessibility_->textChanged(change, updateDepth_ > 0);
    if (updateDepth_ > 0)
        return;
    scheduleIdle();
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
    if (change.firstLine > painted_.back().line)
        return;
    const auto found = std::find_if(painted_.begin(), painted_.end(),
                                    [&](const ViewPainter::PaintedLine& p) { return p.line == change.firstLine; });
    if (found == painted_.end()) {
        viewport()->update();
    } else if (!wordWrap_ && change.linesInserted == 0 && change.linesRemoved == 0) {
        viewport()->update(found->band); // one column, as long as it was
    } else {
        // The line and everything to its left may move.
        viewport()->update(QRect(0, 0, found->band.right() + 1, viewport()->height()));
    }
    if (change.linesInserted != 0 || change.linesRemoved != 0)
        painted_.clear();
}

void VerticalTextEdit::selectionChanged()
{
    if (updateDepth_ > 0) {
        // Bulk edits (Replace All) move the selection a million times: the caret, its blink and
        // the input method's idea of it are brought up to date once, at endUpdate().
        selectionMovedWhileLocked_ = true;
        return;
    }
    caretShown_ = true;
    if (hasFocus())
        blink_.start(std::max(100, QApplication::cursorFlashTime() / 2), this);
    const bool hasSelection = document_.selLength() > 0;
    if (hasSelection || hadSelection_ || caretRect_.isNull() || ime_.composing()) {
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
    if (accessibility_)
        accessibility_->selectionChanged();
    scheduleGapMove();
}

void VerticalTextEdit::documentReset()
{
    cache_.clear();
    columns_.reset();
    geometry_.top = {};
    geometry_.alongOffset = 0;
    alongExtent_ = 0;
    caretAffinity_ = Affinity::Downstream;
    desiredAlong_ = -1;
    if (updateDepth_ == 0) {
        updateScrollBars();
        viewport()->update();
    }
    scheduleIdle();
    if (accessibility_)
        accessibility_->documentReset();
}

// ---- Caret movement

void VerticalTextEdit::moveCaret(TextPos pos, SelectionMode mode, Affinity affinity, AlongGoal goal)
{
    if (goal == AlongGoal::Reset)
        desiredAlong_ = -1;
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
    const ColumnRef topBefore = geometry_.top;
    const double alongBefore = geometry_.alongOffset;
    const ColumnGeometry::Place place = geometry_.placeOf(pos, affinity);
    const int full = geometry_.fullColumns();
    if (cache_.head(place.column) < geometry_.top) {
        geometry_.top = cache_.head(place.column);
    } else {
        const int slot = geometry_.slotOf(place.column);
        if (slot < 0 || slot >= full) {
            geometry_.top = cache_.head(place.column);
            for (int i = 1; i < full; ++i)
                if (!cache_.previous(geometry_.top))
                    break;
        }
    }
    if (!wordWrap_) {
        const double em = geometry_.emSize();
        const double available = viewport()->height() - geometry_.topMargin() - em;
        if (place.along < geometry_.alongOffset)
            geometry_.alongOffset = std::max(0.0, place.along - 2 * em);
        else if (place.along + em > geometry_.alongOffset + available)
            geometry_.alongOffset = place.along + 3 * em - available;
        alongExtent_ = std::max(alongExtent_, place.along + 2 * em);
    }
    updateScrollBars();
    if (geometry_.top != topBefore || geometry_.alongOffset != alongBefore)
        viewport()->update();
    updateMicroFocus();
}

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
    document_.setSelText(bytes, EditKind::Typing);
    caretAffinity_ = Affinity::Downstream;
    desiredAlong_ = -1;
    ensureCaretVisible();
}

void VerticalTextEdit::removeRange(TextPos from, TextPos to)
{
    if (to <= from)
        return;
    document_.replace(from, to - from, {});
    caretAffinity_ = Affinity::Downstream;
    desiredAlong_ = -1;
    ensureCaretVisible();
}

void VerticalTextEdit::updateMicroFocus()
{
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
        if (reserved_.contains(seq)) {
            e->ignore();
            return true;
        }
        const auto mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        const bool printable = !key->text().isEmpty() && key->text().at(0).isPrint();
        const bool ownCtrl = mods == Qt::ControlModifier && EditorKeys::ownsControlKey(key->key());
        if ((mods == Qt::NoModifier && printable) || ownCtrl) {
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void VerticalTextEdit::keyPressEvent(QKeyEvent* e)
{
    restIdle();
    if (reserved_.contains(QKeySequence(e->keyCombination()))) {
        e->ignore();
        return;
    }
    const EditorAction action = EditorKeys::actionFor(*e, WantTabs);
    if (action != EditorAction::None) {
        perform(action, e->modifiers() & Qt::ShiftModifier ? SelectionMode::Extend : SelectionMode::Collapse);
        return;
    }
    // A letter with Ctrl or with Alt alone is a command key, never text (an access key that no
    // menu has goes unanswered); Ctrl+Alt is AltGr on some systems and types.
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool alt = e->modifiers() & Qt::AltModifier;
    const QString text = e->text();
    if (!text.isEmpty() && ctrl == alt && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); })) {
        typeText(document_.codePage().fromUnicode(text));
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void VerticalTextEdit::perform(EditorAction action, SelectionMode mode)
{
    const TextPos caret = document_.caret();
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
    if (desiredAlong_ < 0)
        desiredAlong_ = place.along;
    ColumnRef ref = place.column;
    bool moved = false;
    for (int i = 0; i < std::abs(count); ++i) {
        if (!(count > 0 ? cache_.next(ref) : cache_.previous(ref)))
            break;
        moved = true;
    }
    if (!moved) {
        moveCaret(count > 0 ? document_.length() : 0, mode);
        return;
    }
    const ColumnGeometry::Hit hit = geometry_.hitInColumn(ref, desiredAlong_);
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
    const ColumnGeometry::Place place = geometry_.placeOf(caret, caretAffinity_);
    const auto layout = cache_.layout(place.column.line, place.column.piece);
    if (direction == Direction::Backward) {
        moveCaret(cache_.position(place.column, layout->columnStart(place.column.column)), mode);
    } else {
        // The end of a wrapped column is the caret before the wrap, not the next column's start.
        const Affinity affinity = cache_.endsLine(place.column, *layout) ? Affinity::Downstream : Affinity::Upstream;
        moveCaret(cache_.position(place.column, layout->columnEnd(place.column.column)), mode, affinity);
    }
}

// ---- Mouse and wheel

void VerticalTextEdit::mousePressEvent(QMouseEvent* e)
{
    restIdle();
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(e);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPointF point = e->position();
    const ColumnGeometry::Hit hit = geometry_.hitPosition(point);
    moveCaret(hit.pos, e->modifiers() & Qt::ShiftModifier ? SelectionMode::Extend : SelectionMode::Collapse, hit.affinity);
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
    if (viewport()->rect().contains(dragPoint_.toPoint())) {
        scrollTimer_.stop();
        const ColumnGeometry::Hit hit = geometry_.hitPosition(dragPoint_);
        caretAffinity_ = hit.affinity;
        document_.setSelection(document_.anchor(), hit.pos);
    } else if (!scrollTimer_.isActive()) {
        scrollTimer_.start(kAutoScrollMs, this);
        autoScroll();
    }
}

void VerticalTextEdit::autoScroll()
{
    const QRect r = viewport()->rect();
    if (dragPoint_.x() < r.left())
        scrollColumns(1);
    else if (dragPoint_.x() > r.right())
        scrollColumns(-1);
    if (!wordWrap_) {
        if (dragPoint_.y() < r.top())
            verticalScrollBar()->setValue(verticalScrollBar()->value() - static_cast<int>(geometry_.emSize()));
        else if (dragPoint_.y() > r.bottom())
            verticalScrollBar()->setValue(verticalScrollBar()->value() + static_cast<int>(geometry_.emSize()));
    }
    const QPointF inside(std::clamp<double>(dragPoint_.x(), r.left(), r.right()), std::clamp<double>(dragPoint_.y(), r.top(), r.bottom()));
    document_.setSelection(document_.anchor(), positionAt(inside));
}

void VerticalTextEdit::mouseReleaseEvent(QMouseEvent* e)
{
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
    const auto [start, end] = motion_.wordAt(geometry_.cellUnder(e->position()));
    caretAffinity_ = Affinity::Downstream;
    document_.setSelection(start, end);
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
    const int steps = delta.y() != 0 ? delta.y() : delta.x();
    const bool alongColumns = (e->modifiers() & Qt::ShiftModifier) || delta.y() == 0;
    if (alongColumns) {
        if (!wordWrap_)
            verticalScrollBar()->setValue(verticalScrollBar()->value() - steps * 3 * static_cast<int>(geometry_.emSize()) / 120);
    } else {
        // Wheel down: later columns, to the left.
        scrollColumns(-steps * 3 / 120);
    }
    e->accept();
}

void VerticalTextEdit::scrollContentsBy(int, int) {}

void VerticalTextEdit::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    if (wordWrap_ && std::abs(cache_.columnHeight() - geometry_.wrapHeight()) > 0.5)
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
        const QRectF cell = cellRect(document_.caret());
        if (!cell.isEmpty())
            viewport()->update(cell.adjusted(-2, -3, 2, 3).toAlignedRect());
        else
            viewport()->update();
    } else if (e->timerId() == idle_.timerId()) {
        if (idleResting_) {
            idleResting_ = false;
            idle_.start(0, this);
            return;
        }
        // The gap's moves and the column refinement take turns, a slice each.
        if (gapWaits() && (gapTurn_ || refineDone_)) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kIdleSliceMs);
            while (!document_.prepareForEditAt(document_.editPosition(), kGapStepBytes) &&
                   std::chrono::steady_clock::now() < end) {
            }
        } else if (!refineDone_) {
            refineDone_ = !columns_.refine(kIdleSliceMs);
            updateScrollBars();
        }
        gapTurn_ = !gapTurn_;
        if (refineDone_ && !gapWaits())
            idle_.stop();
    } else if (e->timerId() == scrollTimer_.timerId()) {
        autoScroll();
    } else {
        QAbstractScrollArea::timerEvent(e);
    }
}

// ---- Input method

void VerticalTextEdit::inputMethodEvent(QInputMethodEvent* e)
{
    restIdle();
    if (const auto range = ime_.replacementRange(*e))
        document_.setSelection(range->first, range->second);
    if (!e->commitString().isEmpty())
        typeText(document_.codePage().fromUnicode(e->commitString()));
    else if (e->replacementLength() > 0 && document_.selLength() > 0)
        removeRange(document_.selStart(), document_.selStart() + document_.selLength());
    ime_.setPreedit(*e);
    if (ime_.composing())
        ensureCaretVisible();
    else
        scheduleGapMove();
    viewport()->update();
    updateMicroFocus();
    e->accept();
}

QVariant VerticalTextEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (const auto answer = ime_.query(query, caretAffinity_))
        return *answer;
    return QAbstractScrollArea::inputMethodQuery(query);
}

} // namespace pomira
