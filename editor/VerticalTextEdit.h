// The form's editor control: the text model shown and edited in vertical layout.
#pragma once

#include "editor/ColumnIndex.h"
#include "editor/EditorFont.h"
#include "editor/LineLayoutCache.h"
#include "editor/TextDocument.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QList>

#include <memory>
#include <string>
#include <string_view>

class QPrinter;

namespace pomira {

class VerticalTextEdit : public QAbstractScrollArea, private TextDocument::Listener {
    Q_OBJECT
public:
    explicit VerticalTextEdit(QWidget* parent = nullptr, const CodePage& codePage = CodePage::current());
    ~VerticalTextEdit() override;

    TextDocument& document() { return document_; }
    const TextDocument& document() const { return document_; }
    // The whole text from a file and to a file (the wait cursor shows meanwhile), and emptied.
    void loadFile(const std::string& fileName);
    void saveFile(const std::string& fileName) const;
    void clear();
    // The number of lines, less one when the last line is empty.
    TextPos lineCountWithoutEmptyLast() const { return document_.lineCountWithoutEmptyLast(); }

    // EM_SETOPTIONS with ECO_VERTICAL: characters top to bottom, lines right to left.
    void setVerticalLayout();
    bool isVertical() const { return vertical_; }

    TextPos selectionStart() const { return document_.selStart(); }
    void setSelectionStart(TextPos pos);
    TextPos selectionLength() const { return document_.selLength(); }
    // Selects `length` bytes from SelStart and scrolls them into view.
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

    TextPos findText(std::string_view text, TextPos start, TextPos length, SearchOptions options) const
    {
        return document_.findText(text, start, length, options);
    }

    // The selection onto the clipboard as plain text with LF line breaks (Cut then deletes it).
    void cut();
    void copy();
    // The clipboard's text through the code page, cut at its first NUL, line breaks as CR LF.
    void paste();

    // EM_CANUNDO, EM_UNDO, EM_LINEINDEX.
    bool canUndo() const { return document_.canUndo(); }
    void undo();
    void redo();
    TextPos lineStart(TextPos line) const { return document_.lineStart(line); }

    // The whole text, page after page, on `printer` as a job titled `title`.
    void print(const QString& title, QPrinter& printer);

    // Form settings.
    TextPos MaxLength = TextDocument::MaxLength;
    bool HideSelection = false;
    bool HideScrollBars = false;
    bool PlainText = true;
    bool WantTabs = true;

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
    ColumnRef firstVisibleColumn() const { return top_; }
    // True when the caret stands at the end of a column rather than the start of the next.
    bool caretAtColumnEnd() const { return caretUpstream_; }
    // The current input method text (empty when none).
    QString preeditText() const { return preedit_; }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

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
    void textChanged(const TextChange& change) override;
    void selectionChanged() override;
    void documentReset() override;

    // Layout state
    void applyFont();
    void relayout();
    double topMargin() const;
    double rightMargin() const;
    double wrapHeight() const;
    int fullColumns() const;
    double columnCentre(int slot) const;
    QColor textColour() const;
    // The slot (0 at the right edge) that shows `ref`, or -1 when it is not in view.
    int slotOf(const ColumnRef& ref) const;
    bool columnAtSlot(int slot, ColumnRef* ref) const;
    // The boundary nearest to a viewport point; *upstream when it is the end of a wrapped column.
    TextPos hitPosition(QPointF point, bool* upstream) const;
    // The start of the cell under a viewport point.
    TextPos cellUnder(QPointF point) const;
    void updateScrollBars();
    void scheduleIdle();

    // Caret and selection
    struct Place {
        ColumnRef column;
        double along = 0;
    };
    Place placeOf(TextPos pos, bool upstream) const;
    TextPos nextCluster(TextPos pos) const;
    TextPos previousCluster(TextPos pos) const;
    TextPos wordBoundary(TextPos pos, bool forward) const;
    std::pair<TextPos, TextPos> wordAt(TextPos pos) const;
    void moveCaret(TextPos pos, bool extend, bool upstream = false, bool keepAlong = false);
    void ensureCaretVisible();
    void ensureVisible(TextPos pos, bool upstream);
    void typeText(std::string_view bytes);
    void removeRange(TextPos from, TextPos to);
    void updateMicroFocus();
    void scrollColumns(std::int64_t columns);
    void autoScroll();

    // Input method text: its bytes and marks in the caret's piece.
    struct Preedit {
        ColumnRef first;
        std::shared_ptr<LineLayout> layout;
        uint32_t at = 0;     // offset of the text in the piece
        uint32_t length = 0; // its bytes
        uint32_t cursor = 0; // the input method's cursor, from `at`
        double base = 0;     // where the piece starts down the column (wrapping off)
    };
    bool preeditLayout(Preedit* out) const;
    // The viewport box round every visible column part of the preedit (empty without one).
    QRectF preeditRect() const;

    TextDocument document_;
    EditorFont font_;
    bool vertical_ = false;
    bool wordWrap_ = true;
    int updateDepth_ = 0;
    QList<QKeySequence> reserved_;

    mutable LineLayoutCache cache_;
    mutable ColumnIndex columns_;
    ColumnRef top_;           // the column at the right edge
    double alongOffset_ = 0;  // pixels scrolled down the columns
    double alongExtent_ = 0;  // the longest column seen
    bool caretUpstream_ = false;
    double desiredAlong_ = -1;
    bool caretShown_ = true;
    bool syncingBars_ = false;
    bool dragging_ = false;
    QPointF dragPoint_;
    QBasicTimer blink_;
    QBasicTimer idle_;
    QBasicTimer scrollTimer_;
    QString preedit_;
    QList<QInputMethodEvent::Attribute> preeditAttributes_;
    // What the last paint put where, so that an edit repaints only what it changed.
    struct PaintedLine {
        TextPos line;
        QRect band;
    };
    std::vector<PaintedLine> painted_;
    QRect caretRect_;
    bool hadSelection_ = false;
    bool selectionMovedWhileLocked_ = false;
};

} // namespace pomira
