// The editing commands acting on the editor, the clipboard and the font dialog.
#include "editing/EditingCommands.h"

#include "editing/DateTimeText.h"
#include "editor/TRichEdit.h"
#include "platform/ClipboardService.h"
#include "platform/TFontDialog.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

#include <utility>

namespace pomira {

namespace {

// Runs `release` when the scope ends, also when an exception leaves it.
template <typename F>
class ScopeExit {
public:
    explicit ScopeExit(F release) : release_(std::move(release)) {}
    ~ScopeExit() { release_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F release_;
};

// The clipboard test copies at most this many bytes of the text.
constexpr std::size_t ProbeBytes = 9;

// The points of the font dialog and of the stored settings count at the screen's logical density.
int screenPixelsPerInch(const QWidget& widget)
{
    const QScreen* screen = widget.screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    const long ppi = screen != nullptr ? std::lround(screen->logicalDotsPerInch()) : 0;
    return ppi > 0 ? static_cast<int>(ppi) : 96;
}

} // namespace

EditingCommands::EditingCommands(TRichEdit& edit, QAction& wordWrapItem, QWidget& window, ClipboardService& clipboard,
                                 TFontDialog& fontDialog, LocaleFormats formats, Clock clock, WindowLock lock)
    : edit_(edit), wordWrapItem_(wordWrapItem), window_(window), clipboard_(clipboard), fontDialog_(fontDialog),
      formats_(std::move(formats)), clock_(std::move(clock)), lock_(std::move(lock))
{
}

void EditingCommands::Undo1Click() { edit_.Undo(); }
void EditingCommands::Cut1Click() { edit_.CutToClipboard(); }
void EditingCommands::Copy1Click() { edit_.CopyToClipboard(); }

void EditingCommands::Paste1Click()
{
    std::string text = clipboard_.Text().value_or(std::string());
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
    edit_.SetSelText(text);
}

void EditingCommands::Delete1Click() { edit_.SetSelText({}); }
void EditingCommands::SelectAll1Click() { edit_.SelectAll(); }

std::string EditingCommands::DateTimeFor(const QDateTime& when) const
{
    return DateTimeText::DateTimeToStr(when, formats_, edit_.Document().codePage());
}

void EditingCommands::DateTime1Click() { edit_.SetSelText(DateTimeFor(clock_())); }

void EditingCommands::WordWrap1Click()
{
    edit_.Lines().BeginUpdate();
    const ScopeExit endUpdate([this] { edit_.Lines().EndUpdate(); });
    wordWrapItem_.setChecked(!wordWrapItem_.isChecked());
    edit_.SetWordWrap(wordWrapItem_.isChecked());
}

void EditingCommands::Font1Click()
{
    fontDialog_.Font = ToDialogFont(edit_.Font());
    fontDialog_.Options.pixelsPerInch = screenPixelsPerInch(edit_);
    if (!fontDialog_.Execute(&window_))
        return;
    lock_(&window_);
    const ScopeExit unlock([this] { lock_(nullptr); });
    edit_.SetFont(ToEditorFont(fontDialog_.Font));
}

bool EditingCommands::ClipboardHasText()
{
    const std::string probe = clipboard_.Text(ProbeBytes).value_or(std::string());
    return !probe.empty() && probe.front() != '\0';
}

void EditingCommands::UpdateItems(const EditingMenuItems& items)
{
    items.Undo->setEnabled(edit_.CanUndo());
    const bool selected = edit_.SelLength() > 0;
    items.Cut->setEnabled(selected);
    items.Copy->setEnabled(selected);
    items.Delete->setEnabled(selected);
    items.Paste->setEnabled(ClipboardHasText());
}

DialogFont EditingCommands::ToDialogFont(const EditorFont& font)
{
    return {font.name, font.charset, font.height, font.color, font.bold, font.italic, font.underline, font.strikeOut};
}

EditorFont EditingCommands::ToEditorFont(const DialogFont& font)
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
