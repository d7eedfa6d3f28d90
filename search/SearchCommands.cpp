// The search commands over the editor's selection and find operation.
#include "search/SearchCommands.h"

#include "editor/TRichEdit.h"
#include "platform/Format.h"
#include "platform/TApplication.h"
#include "platform/TFindDialog.h"
#include "platform/TReplaceDialog.h"
#include "platform/WindowFunctions.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace pomira {

namespace {
// Keeps the window's drawing suspended for the life of the object, also when an edit throws.
class DrawingSuspended {
public:
    explicit DrawingSuspended(QWidget& window) : window_(window) {}
    ~DrawingSuspended()
    {
        if (held_)
            LockWindowUpdate(nullptr);
    }
    DrawingSuspended(const DrawingSuspended&) = delete;
    DrawingSuspended& operator=(const DrawingSuspended&) = delete;
    void lock()
    {
        if (!held_)
            held_ = LockWindowUpdate(&window_);
    }

private:
    QWidget& window_;
    bool held_ = false;
};

// The editor's own update bracket (BeginUpdate / EndUpdate), closed also when an edit throws.
class EditorBatch {
public:
    explicit EditorBatch(TRichEdit& edit) : edit_(edit) { edit_.BeginUpdate(); }
    ~EditorBatch() { edit_.EndUpdate(); }
    EditorBatch(const EditorBatch&) = delete;
    EditorBatch& operator=(const EditorBatch&) = delete;

private:
    TRichEdit& edit_;
};
} // namespace

SearchCommands::SearchCommands(TApplication& application, QWidget& window, TRichEdit& edit,
                               TFindDialog& findDialog, TReplaceDialog& replaceDialog)
    : application_(application), window_(window), edit_(edit), findDialog_(findDialog), replaceDialog_(replaceDialog)
{
}

SearchOptions SearchCommands::SearchOptionsOf(const TFindOptions& options)
{
    SearchOptions result;
    result.wholeWord = options.contains(TFindOption::frWholeWord);
    result.matchCase = options.contains(TFindOption::frMatchCase);
    return result;
}

void SearchCommands::FindText1Click() { findDialog_.Execute(); }

void SearchCommands::Next1Click() { FindDialogFind(findDialog_); }

void SearchCommands::Replace1Click() { replaceDialog_.Execute(); }

void SearchCommands::FindDialogFind(const TFindDialog& sender)
{
    const std::string& text = sender.FindText();
    const SearchOptions options = SearchOptionsOf(sender.Options());
    const TextPos start = edit_.SelStart() + edit_.SelLength();
    const TextPos found = edit_.FindText(text, start, edit_.Document().length() - start, options);
    if (found < 0) {
        showMessage(Format(u"\"%s\"が見つかりません", {edit_.Document().codePage().toUnicode(text)}));
        return;
    }
    edit_.SetSelStart(found);
    edit_.SetSelLength(static_cast<TextPos>(text.size()));
    focusEditor();
}

void SearchCommands::ReplaceDialogReplace()
{
    const TFindOptions& options = replaceDialog_.Options();
    if (options.contains(TFindOption::frReplace)) {
        // Letter case always counts here, whatever the Match case box says.
        if (edit_.SelText() == replaceDialog_.FindText())
            edit_.SetSelText(replaceDialog_.ReplaceText());
    } else if (options.contains(TFindOption::frReplaceAll)) {
        ReplaceAll(replaceDialog_.FindText(), replaceDialog_.ReplaceText());
    }
}

std::int64_t SearchCommands::ReplaceAll(const std::string& findText, const std::string& replacement)
{
    std::int64_t count = 0;
    const SearchOptions options = SearchOptionsOf(replaceDialog_.Options());
    TextDocument& doc = edit_.Document();
    {
        DrawingSuspended drawing(window_);
        {
            // Each hit is selected and replaced in the text itself: while nothing is drawn, the
            // editor need not scroll every hit into view, and it is told of the edits as a batch.
            EditorBatch batch(edit_);
            TextDocument::UndoGroup group(doc);
            // An empty find text could be found again right after each insertion without end.
            while (!findText.empty()) {
                drawing.lock();
                const TextPos start = doc.selStart() + doc.selLength();
                const TextPos found = doc.findText(findText, start, doc.length() - start, options);
                if (found < start)
                    break;
                doc.setSelStart(found);
                doc.setSelLength(static_cast<TextPos>(findText.size()));
                doc.setSelText(replacement);
                ++count;
            }
        }
        if (count > 0) {
            // The caret after the last replacement, scrolled into view once.
            const TextPos caret = doc.caret();
            edit_.SetSelStart(caret);
            edit_.SetSelLength(0);
        }
    }
    showMessage(Format(u"%d回の置換を行いました。", {count}));
    return count;
}

void SearchCommands::focusEditor() { SetFocus(&window_); }

void SearchCommands::showMessage(const QString& text)
{
    // The box belongs to the main window, which Qt activates when the box closes; the user goes
    // on in the window that was active before, often the find or replace dialog.
    const QPointer<QWidget> active = QApplication::activeWindow();
    application_.ShowMessage(text);
    if (active && active->isVisible() && QApplication::activeWindow() != active)
        active->activateWindow();
}

} // namespace pomira
