// The Edit menu's and the context menu's commands, and the enabling of their items.
#pragma once

#include "editor/layout/EditorFont.h"
#include "platform/dialogs/FontDialogService.h"
#include "platform/text/LocaleFormats.h"

#include <QDateTime>

#include <functional>

class QAction;
class QWidget;

namespace pomira {

class ClipboardService;
class FontDialog;
class VerticalTextEdit;

// The five items of one menu whose state follows the editor and the clipboard.
struct EditingMenuItems {
    QAction* undoItem = nullptr;
    QAction* cutItem = nullptr;
    QAction* copyItem = nullptr;
    QAction* pasteItem = nullptr;
    QAction* deleteItem = nullptr;
};

class EditingCommands {
public:
    using Clock = std::function<QDateTime()>;
    // Locks drawing of the window given, or releases the lock for nullptr.
    using WindowLock = std::function<void(QWidget*)>;

    // `formats` are the locale's, read once when the program starts. The editor's own clipboard
    // keys use `clipboard` from now on, as the commands do.
    EditingCommands(VerticalTextEdit& edit, QAction& wordWrapItem, QWidget& window, ClipboardService& clipboard,
                    FontDialog& fontDialog, LocaleFormats formats, Clock clock, WindowLock lock);

    void undo();
    void cut();
    void copy();
    void paste();
    void deleteSelection();
    void selectAll();
    void insertDateTime();
    void toggleWordWrap();
    void chooseFont();

    // Before the Edit menu or the context menu opens: Undo by the editor's undo state, Cut, Copy and Delete by
    // the selection, Paste by the clipboard test, in that order.
    void updateItems(const EditingMenuItems& items);

    // True when the clipboard's first bytes hold at least one before a NUL.
    bool clipboardHasText();
    // The text that the date-and-time command inserts at `when`.
    std::string dateTimeFor(const QDateTime& when) const;

    static DialogFont toDialogFont(const EditorFont& font);
    static EditorFont toEditorFont(const DialogFont& font);

private:
    VerticalTextEdit& edit_;
    QAction& wordWrapItem_;
    QWidget& window_;
    ClipboardService& clipboard_;
    FontDialog& fontDialog_;
    LocaleFormats formats_;
    Clock clock_;
    WindowLock lock_;
};

} // namespace pomira
