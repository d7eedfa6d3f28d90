// The editor as screen readers and magnifiers see it: an editable multi-line text read in characters.
#pragma once

#include <QAccessibleWidget>

#include <utility>

namespace pomira {

class CharacterOffsets;
class VerticalTextEdit;

// Offsets count the document's characters (see CharacterOffsets): a CR LF is one "\n", an invalid
// byte one U+FFFD. A reader's line is a displayed column, its paragraph a line of the text.
class VerticalTextEditAccessible : public QAccessibleWidget,
                                   public QAccessibleTextInterface,
                                   public QAccessibleEditableTextInterface {
public:
    explicit VerticalTextEditAccessible(VerticalTextEdit* edit);

    // Installs the factory that gives every VerticalTextEdit this interface; once, at start-up.
    static void install();
    static QAccessibleInterface* factory(const QString& className, QObject* object);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    // The widget's name and description stay reachable beside the text interface's text().
    using QAccessibleWidget::text;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    VerticalTextEdit& edit() const;
    CharacterOffsets& offsets() const;
    // The unit of `boundary` that holds the character at `offset`, in offsets.
    std::pair<int, int> unitAt(int offset, QAccessible::TextBoundaryType boundary) const;
    // Selects [startOffset, endOffset) and puts `text` in its place as one undoable edit.
    void replaceRange(int startOffset, int endOffset, const QString& text);
};

} // namespace pomira
