// The search commands over the editor's selection and find operation.
#include "search/SearchCommands.h"

#include "editor/view/VerticalTextEdit.h"
#include "platform/text/Format.h"
#include "platform/desktop/Application.h"
#include "search/FindDialog.h"
#include "search/ReplaceDialog.h"
#include "platform/desktop/DrawingLock.h"
#include "platform/desktop/WindowFunctions.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace pomira {

namespace {
// The editor's own update bracket (beginUpdate / endUpdate), closed also when an edit throws.
class EditorBatch {
public:
    explicit EditorBatch(VerticalTextEdit& edit) : edit_(edit) { edit_.beginUpdate(); }
    ~EditorBatch() { edit_.endUpdate(); }
    EditorBatch(const EditorBatch&) = delete;
    EditorBatch& operator=(const EditorBatch&) = delete;

private:
    VerticalTextEdit& edit_;
};
} // namespace

SearchCommands::SearchCommands(Application& application, QWidget& window, VerticalTextEdit& edit,
                               FindDialog& findDialog, ReplaceDialog& replaceDialog)
    : application_(application), window_(window), edit_(edit), findDialog_(findDialog), replaceDialog_(replaceDialog)
{
}

SearchOptions SearchCommands::searchOptionsOf(const FindOptions& options)
{
    SearchOptions result;
    result.wholeWord = options.contains(FindOption::WholeWord);
    result.matchCase = options.contains(FindOption::MatchCase);
    return result;
}

void SearchCommands::find() { findDialog_.execute(); }

void SearchCommands::findNext() { findFromDialog(findDialog_); }

void SearchCommands::replace() { replaceDialog_.execute(); }

void SearchCommands::findFromDialog(const FindDialog& sender)
{
    const std::string& text = sender.findText();
    const SearchOptions options = searchOptionsOf(sender.options());
    const TextPos start = edit_.selectionStart() + edit_.selectionLength();
    const TextPos found = edit_.findText(text, start, edit_.document().length() - start, options);
    if (found < 0) {
        showMessage(formatMessage(u"\"%s\"が見つかりません", {edit_.document().codePage().toUnicode(text)}));
        return;
    }
    edit_.setSelectionStart(found);
    edit_.setSelectionLength(static_cast<TextPos>(text.size()));
    focusEditor();
}

void SearchCommands::replaceFromDialog()
{
    const FindOptions& options = replaceDialog_.options();
    if (options.contains(FindOption::Replace)) {
        // Letter case always counts here, whatever the Match case box says.
        if (edit_.selectedText() == replaceDialog_.findText())
            edit_.replaceSelection(replaceDialog_.replaceText());
    } else if (options.contains(FindOption::ReplaceAll)) {
        replaceAll(replaceDialog_.findText(), replaceDialog_.replaceText());
    }
}

std::int64_t SearchCommands::replaceAll(const std::string& findText, const std::string& replacement)
{
    std::int64_t count = 0;
    const SearchOptions options = searchOptionsOf(replaceDialog_.options());
    TextDocument& doc = edit_.document();
    {
        DrawingLock drawing(window_, DrawingLock::When::Later);
        // An empty find text could be found again right after each insertion without end.
        if (!findText.empty()) {
            drawing.lock();
            // Every occurrence is replaced in one pass over the text, one undo step and one change
            // that the editor takes in as a batch, drawn once.
            EditorBatch batch(edit_);
            count = doc.replaceAll(findText, replacement, doc.selStart() + doc.selLength(), options);
        }
        if (count > 0) {
            // The caret after the last replacement, scrolled into view once.
            const TextPos caret = doc.caret();
            edit_.setSelectionStart(caret);
            edit_.setSelectionLength(0);
        }
    }
    showMessage(formatMessage(u"%d回の置換を行いました。", {count}));
    return count;
}

void SearchCommands::focusEditor() { activateAndFocus(&window_); }

void SearchCommands::showMessage(const QString& text)
{
    // The box belongs to the main window, which Qt activates when the box closes; the user goes
    // on in the window that was active before, often the find or replace dialog.
    const QPointer<QWidget> active = QApplication::activeWindow();
    application_.showMessage(text);
    if (active && active->isVisible() && QApplication::activeWindow() != active)
        active->activateWindow();
}

} // namespace pomira
