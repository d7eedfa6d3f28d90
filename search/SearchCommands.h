// Find, Find Next, Replace and Replace All: the search commands of the main window.
#pragma once

#include "editor/text/TextDocument.h"
#include "search/FindOptions.h"

#include <cstdint>
#include <string>

class QString;
class QWidget;

namespace pomira {

class Application;
class FindDialog;
class ReplaceDialog;
class VerticalTextEdit;

// Every search runs from the end of the selection to the end of the text and never wraps.
// The commands read the dialogs' state at the moment of each event and keep none of it.
class SearchCommands {
public:
    // `window` is the main window: it takes the focus after a hit and its drawing is suspended
    // during Replace All.
    SearchCommands(Application& application, QWidget& window, VerticalTextEdit& edit, FindDialog& findDialog,
                   ReplaceDialog& replaceDialog);

    void find();
    // F3: one search with the find dialog's text and boxes, whether it is open or not.
    void findNext();
    void replace();
    // One search for the dialog that raised the event.
    void findFromDialog(const FindDialog& sender);
    // Replace or Replace All, as the replace dialog's last event asks.
    void replaceFromDialog();
    // Replaces every occurrence of `findText` after the selection with `replacement`, as one undo
    // step, and reports the count. Returns the count.
    std::int64_t replaceAll(const std::string& findText, const std::string& replacement);

    static SearchOptions searchOptionsOf(const FindOptions& options);

private:
    // SetFocus on the main window: it becomes active and hands the keyboard focus to the editor.
    void focusEditor();
    // ShowMessage, after which the window that was active before is active again.
    void showMessage(const QString& text);

    Application& application_;
    QWidget& window_;
    VerticalTextEdit& edit_;
    FindDialog& findDialog_;
    ReplaceDialog& replaceDialog_;
};

} // namespace pomira
