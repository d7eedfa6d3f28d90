// The editor widget: the text model shown and edited in vertical layout.
#pragma once

#include "editor/view/CaretMotion.h"
#include "editor/view/ColumnGeometry.h"
#include "editor/layout/ColumnIndex.h"
#include "editor/view/ColumnScrollBars.h"
#include "editor/view/DragSelection.h"
#include "editor/view/EditorKeys.h"
#include "editor/layout/EditorFont.h"
#include "editor/view/EditorInputMethod.h"
#include "editor/view/EditorObserver.h"
#include "editor/view/IdleScheduler.h"
#include "editor/layout/LineLayoutCache.h"
#include "editor/text/TextDocument.h"
#include "platform/desktop/QtClipboard.h"
#include "editor/view/ViewPainter.h"
#include "editor/view/ViewRepaint.h"
#include "editor/view/WheelSteps.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QList>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

class QPrinter;

namespace pomira {

class PrintProgress;

class VerticalTextEdit : public QAbstractScrollArea, private TextDocument::Listener {
    Q_OBJECT
public:
    explicit VerticalTextEdit(QWidget* parent = nullptr, const CodePage& codePage = CodePage::current());
    ~VerticalTextEdit() override;

    TextDocument& document() { return document_; }
    const TextDocument& document() const { return document_; }
    // The whole text emptied.
    void clear();
    // The number of lines, less one when the last line is empty.
    TextPos lineCountWithoutEmptyLast() const { return document_.lineCountWithoutEmptyLast(); }

    TextPos selectionStart() const { return document_.selStart(); }
    void setSelectionStart(TextPos pos);
    TextPos selectionLength() const { return document_.selLength(); }
    // Selects `length` bytes from selectionStart() and scrolls them into view.
    void setSelectionLength(TextPos length);
    std::string selectedText() const { return document_.selText(); }
    void replaceSelection(std::string_view text);
    void selectAll();

    bool isModified() const { return document_.modified(); }
    void setModified(bool modified) { document_.setModified(modified); }

    bool wordWrap() const { return wordWrap_; }
    // Text, flag and vertical layout carry over; the undo history is emptied.
    void setWordWrap(bool wrap);

    const EditorFont& editorFont() const { return font_; }
    void setEditorFont(const EditorFont& font);
    // The family of the face the text is drawn in, as Qt and the font dialog name it: the stored
    // name may be one this system lacks (FixedSys) and stand for another face.
    QString drawnFamily() const;

    TextPos findText(std::string_view text, TextPos start, TextPos length, SearchOptions options) const
    {
        return document_.findText(text, start, length, options);
    }

    // The clipboard that cut, copy and paste use, every key and menu item alike; nullptr: the
    // system's. The editor does not own it.
    void setClipboard(ClipboardService* clipboard) { clipboard_ = clipboard != nullptr ? clipboard : &systemClipboard_; }
    // The selection onto the clipboard (Cut then deletes it).
    void cut();
    void copy();
    // The clipboard's text in place of the selection; nothing when clipboardText() is empty.
    void paste();
    // The clipboard's text cut at its first NUL; empty when it holds no text (a picture, a list
    // of files) or cannot be read.
    std::string clipboardText() const;

    bool canUndo() const { return document_.canUndo(); }
    void undo();
    void redo();
    TextPos lineStart(TextPos line) const { return document_.lineStart(line); }

    // The whole text, page after page, on `printer` as a job titled `title` (see EditorPages::print).
    void print(const QString& title, QPrinter& printer, PrintProgress* progress = nullptr);

    // Keys that the window's menus own: the editor never takes them as its own shortcuts.
    void setReservedShortcuts(const QList<QKeySequence>& keys) { reserved_ = keys; }

    void beginUpdate();
    void endUpdate();

    // The view's geometry, for tests and the input method: the em and the column pitch in
    // pixels, the rectangle of the cell at `pos` (a bar's width at the end of a line), the
    // position nearest to a viewport point, and the first column shown (at the right edge).
    double emSize() const;
    double columnPitch() const;
    QRectF cellRect(TextPos pos) const;
    TextPos positionAt(QPointF viewportPoint) const;
    ColumnRef firstVisibleColumn() const { return geometry_.top; }
    // True when the caret stands at the end of a column rather than the start of the next.
    bool caretAtColumnEnd() const { return caretAffinity_ == Affinity::Upstream; }
    // The current input method text (empty when none).
    QString preeditText() const { return ime_.text(); }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // The one observer of the text's changes (the accessibility side, attached on first use);
    // the editor owns it and drops it before its document.
    EditorObserver* observer() const { return observer_.get(); }
    void setObserver(std::unique_ptr<EditorObserver> observer) { observer_ = std::move(observer); }
    // For the accessible interface: the word under `pos` as a double-click takes it, and the
    // displayed column that holds `pos`.
    std::pair<TextPos, TextPos> wordAt(TextPos pos) const { return motion_.wordAt(pos); }
    std::pair<TextPos, TextPos> columnRange(TextPos pos) const;

signals:
    // Right-button release (at the pointer) or the Menu key (at the top-left corner).
    void contextMenuRequested(const QPoint& globalPos);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // TextDocument::Listener
    void textAboutToChange(TextPos position, TextPos removedLength) override;
    void textChanged(const TextChange& change) override;
    void selectionChanged() override;
    void documentReset() override;

    // Layout state
    void applyFont();
    void relayout();
    QColor textColour() const;
    void updateScrollBars();
    // The user moved a bar: with wrapping off the bar down the columns follows what comes into
    // view; idle work goes on after a rest.
    void barMoved();

    // Caret and selection
    // Whether a caret move selects from the anchor or leaves a caret alone.
    enum class SelectionMode { Collapse, Extend };
    // Whether the distance down the column that ↑↓ across columns keep is forgotten.
    enum class AlongGoal { Reset, Keep };
    void perform(EditorAction action, SelectionMode mode);
    void moveCaret(TextPos pos, SelectionMode mode, Affinity affinity = Affinity::Downstream,
                   AlongGoal goal = AlongGoal::Reset);
    // ← and → (and Page Up/Down): `count` columns on, keeping the distance down the column.
    void moveByColumns(int count, SelectionMode mode);
    // Home and End: the caret's column's start or end.
    void moveToColumnEnd(Direction direction, SelectionMode mode);
    void ensureCaretVisible();
    void ensureVisible(TextPos pos, Affinity affinity);
    void typeText(std::string_view bytes);
    void removeRange(TextPos from, TextPos to);
    void updateMicroFocus();
    void handleKey(QKeyEvent* event);
    // The caret shows again and blinks from now on.
    void restartBlink();
    void scrollColumns(std::int64_t columns);
    DragSelection::Actions dragActions();

    TextDocument document_;
    QtClipboard systemClipboard_{document_.codePage()};
    ClipboardService* clipboard_ = &systemClipboard_;
    EditorFont font_;
    bool wordWrap_ = true;
    int updateDepth_ = 0;
    QList<QKeySequence> reserved_;

    mutable LineLayoutCache cache_;
    mutable ColumnIndex columns_;
    ColumnGeometry geometry_; // where the columns stand, scrolled
    CaretMotion motion_;
    EditorInputMethod ime_;
    ColumnScrollBars bars_;
    Affinity caretAffinity_ = Affinity::Downstream;
    double desiredAlong_ = -1;
    bool caretShown_ = true;
    QBasicTimer blink_;
    IdleScheduler idle_;
    WheelSteps acrossSteps_; // the wheel's columns
    WheelSteps alongSteps_;  // the wheel's pixels down the columns (wrapping off)
    ViewRepaint repaint_;
    // Keys handled since the last paint, and when it was: keys queued faster than they are
    // handled are painted once a frame, so that the caret shown is never far behind the caret.
    int keysSincePaint_ = 0;
    std::chrono::steady_clock::time_point lastPaint_;
    DragSelection drag_;
    bool selectionMovedWhileLocked_ = false;
    bool topMayHaveGone_ = false; // an edit changed the first column's line (checked after it or the bulk update)
    std::unique_ptr<EditorObserver> observer_; // last: it goes before the document
};

} // namespace pomira
