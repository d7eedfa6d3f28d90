// The editing commands acting on the editor, the clipboard and the font dialog.
#include "editing/EditingCommands.h"

#include "editing/DateTimeText.h"
#include "editor/view/VerticalTextEdit.h"
#include "platform/desktop/ClipboardService.h"
#include "platform/fonts/ScreenResolution.h"
#include "platform/dialogs/FontDialog.h"

#include <QAction>

#include <utility>

namespace pomira {

namespace {

// Runs `release` when the scope ends, also when an exception leaves it.
template <typename F>
class ScopeExit {
public:
    explicit ScopeExit(F release) : release_(std::move(release)) {}
    // Copying is deleted, so the release runs once per object. Destructors are noexcept by
    // default, so a release that throws ends the program.
    ~ScopeExit() { release_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F release_;
};

// The clipboard test copies at most this many bytes of the text.
constexpr std::size_t ProbeBytes = 9;

} // namespace

// References to the editor, the menu item, the window, the clipboard and the dialog are kept, so
// these must outlive this object. clock_ and lock_ are called without a test and must hold a
// function: an empty std::function throws when called.
EditingCommands::EditingCommands(VerticalTextEdit& edit, QAction& wordWrapItem, QWidget& window, ClipboardService& clipboard,
                                 FontDialog& fontDialog, LocaleFormats formats, Clock clock, WindowLock lock)
    : edit_(edit), wordWrapItem_(wordWrapItem), window_(window), clipboard_(clipboard), fontDialog_(fontDialog),
      formats_(std::move(formats)), clock_(std::move(clock)), lock_(std::move(lock))
{
    // The editor's own keys (Shift+Insert, Shift+Delete, Ctrl+Insert) use the same clipboard.
    edit_.setClipboard(&clipboard_);
}

void EditingCommands::undo() { edit_.undo(); }
void EditingCommands::cut() { edit_.cut(); }
void EditingCommands::copy() { edit_.copy(); }

// Also without text (a clipboard held open elsewhere): the selection is replaced by nothing.
void EditingCommands::paste() { edit_.replaceSelection(edit_.clipboardText()); }

void EditingCommands::deleteSelection() { edit_.replaceSelection({}); }
void EditingCommands::selectAll() { edit_.selectAll(); }

std::string EditingCommands::dateTimeFor(const QDateTime& when) const
{
    return DateTimeText::dateAndTime(when, formats_, edit_.document().codePage());
}

void EditingCommands::insertDateTime() { edit_.replaceSelection(dateTimeFor(clock_())); }

void EditingCommands::toggleWordWrap()
{
    // The guard follows beginUpdate() at once, so the update is also ended when setWordWrap()
    // throws.
    edit_.beginUpdate();
    const ScopeExit endUpdate([this] { edit_.endUpdate(); });
    // The menu item holds the state: it is flipped first and the editor is then set from it, so
    // the two agree.
    wordWrapItem_.setChecked(!wordWrapItem_.isChecked());
    edit_.setWordWrap(wordWrapItem_.isChecked());
}

void EditingCommands::chooseFont()
{
    fontDialog_.font = toDialogFont(edit_.editorFont());
    fontDialog_.options.pixelsPerInch = ScreenResolution::logicalDotsPerInch();
    // Cancelling returns before the lock is taken, with the editor's font unchanged.
    if (!fontDialog_.execute(&window_))
        return;
    // The lock covers only the font change, not the time the dialog is open; the guard releases it
    // with nullptr.
    lock_(&window_);
    const ScopeExit unlock([this] { lock_(nullptr); });
    edit_.setEditorFont(toEditorFont(fontDialog_.font));
}

bool EditingCommands::clipboardHasText()
{
    const std::string probe = clipboard_.text(ProbeBytes).value_or(std::string());
    // empty() has to be tested first, as an empty string has no first character. A probe that
    // starts with NUL counts as no text, whatever follows it.
    return !probe.empty() && probe.front() != '\0';
}

// The five pointers must be set, because none is tested for null.
void EditingCommands::updateItems(const EditingMenuItems& items)
{
    items.undoItem->setEnabled(edit_.canUndo());
    const bool selected = edit_.selectionLength() > 0;
    items.cutItem->setEnabled(selected);
    items.copyItem->setEnabled(selected);
    items.deleteItem->setEnabled(selected);
    items.pasteItem->setEnabled(clipboardHasText());
}

DialogFont EditingCommands::toDialogFont(const EditorFont& font)
{
    // The values go in by position: two flags swapped here would still compile and mix up the
    // styles.
    return {font.name, font.charset, font.height, font.color, font.bold, font.italic, font.underline, font.strikeOut};
}

EditorFont EditingCommands::toEditorFont(const DialogFont& font)
{
    EditorFont out;
    out.name = font.name;
    out.charset = font.charset;
    out.height = font.height;
    out.color = font.color;
    out.bold = font.bold;
    out.italic = font.italic;
    out.underline = font.underline;
    out.strikeOut = font.strikeOut;
    return out;
}

} // namespace pomira
