// The form's editor control: the text model shown and edited in vertical layout.
#pragma once

#include "editor/EditorFont.h"
#include "editor/TextDocument.h"

#include <QAbstractScrollArea>
#include <QKeySequence>
#include <QList>

#include <memory>
#include <string>
#include <string_view>

class QPrinter;

namespace pomira {

class TRichEdit;

// The control's Lines: load, save, clear, count and the drawing lock.
class TRichEditLines {
public:
    explicit TRichEditLines(TRichEdit& edit) : edit_(edit) {}
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;
    void Clear();
    TextPos Count() const;
    void BeginUpdate();
    void EndUpdate();

private:
    TRichEdit& edit_;
};

class TRichEdit : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TRichEdit(QWidget* parent = nullptr);
    ~TRichEdit() override;

    TextDocument& Document() { return document_; }
    const TextDocument& Document() const { return document_; }
    TRichEditLines& Lines() { return lines_; }
    const TRichEditLines& Lines() const { return lines_; }

    // EM_SETOPTIONS with ECO_VERTICAL: characters top to bottom, lines right to left.
    void SetVerticalLayout();
    bool VerticalLayout() const { return vertical_; }

    TextPos SelStart() const { return document_.selStart(); }
    void SetSelStart(TextPos pos);
    TextPos SelLength() const { return document_.selLength(); }
    // Selects `length` bytes from SelStart and scrolls them into view.
    void SetSelLength(TextPos length);
    std::string SelText() const { return document_.selText(); }
    void SetSelText(std::string_view text);
    void SelectAll();

    bool Modified() const { return document_.modified(); }
    void SetModified(bool modified) { document_.setModified(modified); }

    bool WordWrap() const { return wordWrap_; }
    // Text, flag and vertical layout carry over; the undo history is emptied.
    void SetWordWrap(bool wrap);

    const EditorFont& Font() const { return font_; }
    void SetFont(const EditorFont& font);

    TextPos FindText(std::string_view text, TextPos start, TextPos length, SearchOptions options) const
    {
        return document_.findText(text, start, length, options);
    }

    void CutToClipboard();
    void CopyToClipboard();

    // EM_CANUNDO, EM_UNDO, EM_LINEINDEX.
    bool CanUndo() const { return document_.canUndo(); }
    void Undo();
    TextPos LineIndex(TextPos line) const { return document_.lineStart(line); }

    // The whole text, page after page, on `printer` as a job titled `title`.
    void Print(const QString& title, QPrinter& printer);

    // Form settings.
    TextPos MaxLength = TextDocument::MaxLength;
    bool HideSelection = false;
    bool HideScrollBars = false;
    bool PlainText = true;
    bool WantTabs = true;

    // Keys that the window's menus own: the editor never takes them as its own shortcuts.
    void SetReservedShortcuts(const QList<QKeySequence>& keys) { reserved_ = keys; }

    void BeginUpdate();
    void EndUpdate();

signals:
    // Right-button release (at the pointer) or the Menu key (at the top-left corner).
    void contextMenuRequested(const QPoint& globalPos);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TextDocument document_;
    TRichEditLines lines_;
    EditorFont font_;
    bool vertical_ = false;
    bool wordWrap_ = true;
    int updateDepth_ = 0;
    QList<QKeySequence> reserved_;
};

} // namespace pomira
