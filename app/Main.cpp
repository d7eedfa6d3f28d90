// The main window: the form description, handler wiring, shortcut dispatch, start-up and close.
#include "app/Main.h"

#include "document/DocumentCommands.h"
#include "editing/EditingCommands.h"
#include "output/OutputCommands.h"
#include "platform/CodePage.h"
#include "platform/DroppedFiles.h"
#include "platform/LocaleService.h"
#include "platform/QtAboutBox.h"
#include "platform/QtClipboardService.h"
#include "platform/QtFileDialogService.h"
#include "platform/QtFontDialogService.h"
#include "platform/QtHelpViewer.h"
#include "platform/QtPrinterService.h"
#include "platform/SessionManager.h"
#include "platform/TApplication.h"
#include "platform/TFileDialog.h"
#include "platform/TFindDialog.h"
#include "platform/TFontDialog.h"
#include "platform/TPrintDialog.h"
#include "platform/TPrinter.h"
#include "platform/TPrinterSetupDialog.h"
#include "platform/TReplaceDialog.h"
#include "platform/WindowFunctions.h"
#include "search/SearchCommands.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSessionManager>
#include <QShortcut>
#include <QStyle>
#include <QUrl>

// Resources of a static library must be registered by hand, outside any namespace.
static void registerResources() { Q_INIT_RESOURCE(pomira); }

namespace pomira {

namespace {
// Key of the dynamic property that AddItem and AddSeparator set and GroupIndex reads back; all
// three must use the same string.
constexpr const char* groupIndexProperty = "GroupIndex";

// Missing mime data gives an empty list, so the three drag handlers need to test only for
// emptiness. They share this function and therefore agree on which drags they take.
std::vector<std::string> localFiles(const QMimeData* data)
{
    return data == nullptr ? std::vector<std::string>() : DroppedLocalFiles(*data);
}

// MAINICON (32 × 32, 16 colours) with larger renderings of the same picture for other sizes.
QIcon mainIcon()
{
    // Must come before the first ":/" path is opened; until the resources are registered, such
    // paths find nothing and the icon would stay empty.
    registerResources();
    QIcon icon(QStringLiteral(":/icons/MAINICON.xpm"));
    // For size 16 the path becomes ":/icons/16.png". Size 32 is left out because the XPM above
    // supplies it.
    for (int size : {16, 24, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

// Adapter that lets CommitData work on the SessionManager interface instead of Qt's class. It
// holds only a reference, so it must not outlive the commitDataRequest signal that delivered the
// manager.
class QtSessionManager : public SessionManager {
public:
    explicit QtSessionManager(QSessionManager& manager) : manager_(manager) {}
    bool allowsInteraction() override { return manager_.allowsInteraction(); }
    void release() override { manager_.release(); }
    void cancel() override { manager_.cancel(); }

private:
    QSessionManager& manager_;
};
} // namespace

// The session end's answer holds until the text changes: a shutdown that another program
// cancelled must not let a later close discard newer text without asking.
class TMainForm::SessionEndAnswer : private TextDocument::Listener {
public:
    // Listening lasts exactly as long as this object, so the document must outlive it. The form
    // keeps that order: sessionEnd_ is a member and goes before the base class deletes the child
    // widget Edit.
    explicit SessionEndAnswer(TextDocument& document) : document_(document) { document_.addListener(this); }
    ~SessionEndAnswer() override { document_.removeListener(this); }
    // A copy would not be registered as a listener, yet its destructor would try to remove it;
    // copying is therefore ruled out.
    SessionEndAnswer(const SessionEndAnswer&) = delete;
    SessionEndAnswer& operator=(const SessionEndAnswer&) = delete;

    // Set by CommitData once the session may end. FormClose reads it to skip the save prompt, and
    // CommitData reads it to skip a second question.
    bool agreed = false;

private:
    // Any edit counts, whatever its size: the earlier answer was given for a text that no longer
    // exists in that form.
    void textChanged(const TextChange&) override { agreed = false; }
    void documentReset() override { agreed = false; }

    TextDocument& document_;
};

// The order matters: the global pointer is set first so that code called during construction can
// reach the window, the components come next, and FormCreate runs last because its steps use
// nearly everything built before it.
TMainForm::TMainForm(MainFormServices services, QWidget* parent) : QMainWindow(parent), services_(std::move(services))
{
    MainForm = this;
    CreateComponents();
    // The hook reports later changes of the title only, so the current title is copied once by
    // hand right after it is installed.
    Application().onTitleChanged = [this](const QString& title) { setWindowIconText(title); };
    setWindowIconText(Application().Title());
    // Needs Edit, so it cannot move above CreateComponents; it must also exist before any close or
    // session request, since both dereference it.
    sessionEnd_ = std::make_unique<SessionEndAnswer>(Edit->Document());
    // The connection is direct because the manager is valid only while the signal is being
    // delivered, and the answer has to be given before the signal returns. Naming this window as
    // the context ends the connection when the window is destroyed.
    connect(
        qApp, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager& manager) {
            QtSessionManager session(manager);
            CommitData(session);
        },
        Qt::DirectConnection);
    // An exception in one start-up step leaves FormCreate at that point, so the steps after it do
    // not run.
    Application().Guard([this] { FormCreate(this); });
}

TMainForm::~TMainForm()
{
    // A newer window of the same application keeps the title hook it installed.
    if (MainForm == this) {
        // The hook captures this window; left in place, the next title change would call into a
        // destroyed object.
        Application().onTitleChanged = nullptr;
        MainForm = nullptr;
    }
    // A store still open here (the window was never closed) goes with it; nothing is written.
    RegIni.reset();
}

// An item without the property reads as 0, which is also the default group of AddItem and
// AddSeparator. WordWrap1, N8 and Font1 are created with group 1.
int TMainForm::GroupIndex(const QAction* item) { return item->property(groupIndexProperty).toInt(); }

// ---------------------------------------------------------------------------------------------
// The form description.

void TMainForm::CreateComponents()
{
    // The sequence below follows dependencies: Edit and WordWrap1 must exist before the command
    // objects take references to them, each service before the dialog built on it, and the menu
    // bar's items before ConnectShortcuts walks them at the end.
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("無題 - ﾎﾟﾐﾗ"));
    setWindowIcon(mainIcon());
    // Message boxes and dialogs show the program's icon as well.
    QApplication::setWindowIcon(windowIcon());
    // The window manager places the window; its size is a share of the screen like a new window's.
    if (const QScreen* screen = this->screen()) {
        // The available area leaves out space reserved by the desktop, such as a task bar.
        // Multiplying before dividing keeps the integer arithmetic useful, as 3 / 5 alone would be
        // 0: an area of 1920 × 1040 gives a window of 1152 × 693.
        const QRect area = screen->availableGeometry();
        resize(area.width() * 3 / 5, area.height() * 2 / 3);
    }

    MainMenu = menuBar();
    MainMenu->setObjectName(QStringLiteral("MainMenu"));

    File1 = MainMenu->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    File1->setObjectName(QStringLiteral("File1"));
    New1 = AddItem(File1, "New1", QStringLiteral("新規作成(&N)"), &TMainForm::New1Click, QKeySequence(Qt::CTRL | Qt::Key_N));
    Open1 = AddItem(File1, "Open1", QStringLiteral("開く(&O)"), &TMainForm::Open1Click, QKeySequence(Qt::CTRL | Qt::Key_O));
    Save1 = AddItem(File1, "Save1", QStringLiteral("上書き保存(&S)"), &TMainForm::Save1Click, QKeySequence(Qt::CTRL | Qt::Key_S));
    SaveAs1 = AddItem(File1, "SaveAs1", QStringLiteral("名前を付けて保存(&A)..."), &TMainForm::SaveAs1Click);
    N2 = AddSeparator(File1, "N2");
    PrintSetup1 = AddItem(File1, "PrintSetup1", QStringLiteral("ﾍﾟｰｼﾞ設定(&T)..."), &TMainForm::PrintSetup1Click);
    Print1 = AddItem(File1, "Print1", QStringLiteral("印刷(&P)"), &TMainForm::Print1Click, QKeySequence(Qt::CTRL | Qt::Key_P));
    N1 = AddSeparator(File1, "N1");
    Exit1 = AddItem(File1, "Exit1", QStringLiteral("ﾎﾟﾐﾗの終了(&X)"), &TMainForm::Exit1Click);

    Edit1 = MainMenu->addMenu(QStringLiteral("編集(&E)"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Opening the menu refreshes its items through the same function that a shortcut uses. The
    // result is ignored here, so the menu still opens after a failed refresh.
    connect(Edit1, &QMenu::aboutToShow, this, [this] { RunMenuClick(Edit1); });
    Undo1 = AddItem(Edit1, "Undo1", QStringLiteral("元に戻す(&U)"), &TMainForm::Undo1Click, QKeySequence(Qt::CTRL | Qt::Key_Z));
    N5 = AddSeparator(Edit1, "N5");
    Cut1 = AddItem(Edit1, "Cut1", QStringLiteral("切り取り(&T)"), &TMainForm::Cut1Click, QKeySequence(Qt::CTRL | Qt::Key_X));
    Copy1 = AddItem(Edit1, "Copy1", QStringLiteral("ｺﾋﾟｰ(&C)"), &TMainForm::Copy1Click, QKeySequence(Qt::CTRL | Qt::Key_C));
    Paste1 = AddItem(Edit1, "Paste1", QStringLiteral("貼り付け(&P)"), &TMainForm::Paste1Click, QKeySequence(Qt::CTRL | Qt::Key_V));
    Delete1 = AddItem(Edit1, "Delete1", QStringLiteral("削除(&L)"), &TMainForm::Delete1Click);
    N3 = AddSeparator(Edit1, "N3");
    SelectAll1 = AddItem(Edit1, "SelectAll1", QStringLiteral("すべて選択(&A)"), &TMainForm::SelectAll1Click);
    DateTime1 = AddItem(Edit1, "DateTime1", QStringLiteral("日付と時刻(&D)"), &TMainForm::DateTime1Click);
    N4 = AddSeparator(Edit1, "N4");
    WordWrap1 = AddItem(Edit1, "WordWrap1", QStringLiteral("下端で折り返す(&H)"), &TMainForm::WordWrap1Click, {}, 1);
    WordWrap1->setCheckable(true);
    // Setting the check mark from code emits toggled but not triggered, so WordWrap1Click does not
    // run here. This is the starting state until ApplySettings runs.
    WordWrap1->setChecked(true);
    N8 = AddSeparator(Edit1, "N8", 1);
    Font1 = AddItem(Edit1, "Font1", QStringLiteral("ﾌｫﾝﾄ(&F)..."), &TMainForm::Font1Click, {}, 1);

    Find1 = MainMenu->addMenu(QStringLiteral("検索(&S)"));
    Find1->setObjectName(QStringLiteral("Find1"));
    FindText1 = AddItem(Find1, "FindText1", QStringLiteral("検索(&F)..."), &TMainForm::FindText1Click);
    Next1 = AddItem(Find1, "Next1", QStringLiteral("次を検索(&N)"), &TMainForm::Next1Click, QKeySequence(Qt::Key_F3));
    Replace1 = AddItem(Find1, "Replace1", QStringLiteral("置換(&R)..."), &TMainForm::Replace1Click);

    Help1 = MainMenu->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    Help1->setObjectName(QStringLiteral("Help1"));
    SearchforHelpOn1 = AddItem(Help1, "SearchforHelpOn1", QStringLiteral("ﾄﾋﾟｯｸの検索(&H)"), &TMainForm::SearchforHelpOn1Click);
    N6 = AddSeparator(Help1, "N6");
    About1 = AddItem(Help1, "About1", QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)..."), &TMainForm::About1Click);

    Edit = new TRichEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    EditorFont font;
    font.name = QStringLiteral("FixedSys");
    font.charset = SHIFTJIS_CHARSET;
    font.height = -16;
    font.color = clWindowText;
    Edit->SetFont(font);
    Edit->HideSelection = false;
    Edit->HideScrollBars = false;
    Edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // 2 to the power of 30, which still fits a signed 32-bit integer.
    Edit->MaxLength = 1073741824;
    Edit->PlainText = true;
    Edit->WantTabs = true;
    // With drops refused by the editor, Qt offers a drag to the window around it, where the drag
    // handlers below take local files.
    Edit->setAcceptDrops(false);
    setCentralWidget(Edit);
    // Giving focus to the window puts it into the editor, so typing works without a click.
    setFocusProxy(Edit);

    // A service passed in by the caller is used as it is and stays the caller's; without one, a Qt
    // implementation is created and owned by this window. Only this service keeps its fallback in
    // a local pointer, so services_.fileDialogs stays null.
    FileDialogService* fileDialogs = services_.fileDialogs;
    if (fileDialogs == nullptr) {
        ownFileDialogs_ = std::make_unique<QtFileDialogService>();
        fileDialogs = ownFileDialogs_.get();
    }
    OpenDialog = std::make_unique<TFileDialog>(FileDialogKind::Open, *fileDialogs, this);
    DocumentCommands::SetUpOpenDialog(*OpenDialog);
    SaveDialog = std::make_unique<TFileDialog>(FileDialogKind::Save, *fileDialogs, this);
    DocumentCommands::SetUpSaveDialog(*SaveDialog);
    document_ = std::make_unique<DocumentCommands>(*this, *Edit, Application(), *OpenDialog, *SaveDialog);
    // From here on a fallback is also written back to services_, so the dereferences further down
    // never meet a null pointer and Services() shows the service really in use.
    if (services_.printers == nullptr) {
        ownPrinters_ = std::make_unique<QtPrinterService>();
        services_.printers = ownPrinters_.get();
    }
    if (services_.helpViewer == nullptr) {
        ownHelpViewer_ = std::make_unique<QtHelpViewer>();
        services_.helpViewer = ownHelpViewer_.get();
    }
    if (services_.aboutBox == nullptr) {
        ownAboutBox_ = std::make_unique<QtAboutBox>();
        services_.aboutBox = ownAboutBox_.get();
    }
    printer_ = std::make_unique<TPrinter>(*services_.printers);
    PrintDialog = std::make_unique<TPrintDialog>(*printer_, this);
    PrinterSetupDialog = std::make_unique<TPrinterSetupDialog>(*printer_, this);
    // The file name is handed over as a callable, not as a value, because it changes whenever
    // another document is opened or saved under a new name.
    output_ = std::make_unique<OutputCommands>(OutputCommands::Parts{
        Application(), *Edit, *printer_, *PrintDialog, *PrinterSetupDialog, *services_.helpViewer,
        *services_.aboutBox, [this] { return FileName(); }});
    FindDialog = new TFindDialog(this);
    FindDialog->setObjectName(QStringLiteral("FindDialog"));
    // The dialog calls back from its own event handling, so the search runs inside Guard, as the
    // menu items do.
    FindDialog->OnFind = [this](TFindDialog* sender) { Application().Guard([&] { FindDialogFind(sender); }); };
    if (services_.clipboard == nullptr) {
        // Takes the code page from the editor's document, which is one reason why Edit is created
        // earlier.
        ownClipboard_ = std::make_unique<QtClipboardService>(Edit->Document().codePage());
        services_.clipboard = ownClipboard_.get();
    }
    if (services_.fontDialog == nullptr) {
        ownFontDialog_ = std::make_unique<QtFontDialogService>();
        services_.fontDialog = ownFontDialog_.get();
    }
    FontDialog = std::make_unique<TFontDialog>(*services_.fontDialog);
    FontDialog->Options.ansiOnly = true;
    // The Shift-JIS option follows the document's code page instead of being fixed on.
    FontDialog->Options.shiftJis = Edit->Document().codePage().isCp932();
    FontDialog->Options.effects = true;
    FontDialog->Options.forceFontExist = true;
    FontDialog->Options.minFontSize = 0;
    FontDialog->Options.maxFontSize = 0;
    // An empty timeLocale selects the user's own locale, and a missing clock means the system
    // time. The formats are settled once here, while the clock is passed as a function so that the
    // time can be read at each use. The last argument wraps the window lock in the same way.
    editing_ = std::make_unique<EditingCommands>(
        *Edit, *WordWrap1, *this, *services_.clipboard, *FontDialog,
        LocaleService::FormatsFor(services_.timeLocale.empty() ? LocaleService::UserTimeLocale() : services_.timeLocale),
        services_.clock ? services_.clock : [] { return QDateTime::currentDateTime(); },
        [](QWidget* window) { LockWindowUpdate(window); });

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // The refresh happens on aboutToShow, that is after popup() is called but before the menu is
    // visible, so the user never sees old states. This menu has no place in RunMenuClick, which
    // serves the menu bar.
    connect(PopupMenu, &QMenu::aboutToShow, this, [this] { Application().Guard([this] { PopupMenuPopup(PopupMenu); }); });
    connect(Edit, &TRichEdit::contextMenuRequested, PopupMenu, [this](const QPoint& at) { PopupMenu->popup(at); });
    // The context items reuse the handlers of the Edit menu, which ignore their sender. They carry
    // no keys, as ConnectShortcuts looks only at the menus of the bar.
    Undo2 = AddItem(PopupMenu, "Undo2", QStringLiteral("元に戻す(&U)"), &TMainForm::Undo1Click);
    N7 = AddSeparator(PopupMenu, "N7");
    Cut2 = AddItem(PopupMenu, "Cut2", QStringLiteral("切り取り(&T)"), &TMainForm::Cut1Click);
    Copy2 = AddItem(PopupMenu, "Copy2", QStringLiteral("ｺﾋﾟｰ(&C)"), &TMainForm::Copy1Click);
    Paste2 = AddItem(PopupMenu, "Paste2", QStringLiteral("貼り付け(&P)"), &TMainForm::Paste1Click);
    Delete2 = AddItem(PopupMenu, "Delete2", QStringLiteral("削除(&L)"), &TMainForm::Delete1Click);

    ReplaceDialog = new TReplaceDialog(this);
    ReplaceDialog->setObjectName(QStringLiteral("ReplaceDialog"));
    // Searching from the replace dialog goes through the same handler as the find dialog; the
    // sender tells it whose settings to search with.
    ReplaceDialog->OnFind = [this](TFindDialog* sender) { Application().Guard([&] { FindDialogFind(sender); }); };
    ReplaceDialog->OnReplace = [this](TReplaceDialog* sender) {
        Application().Guard([&] { ReplaceDialogReplace(sender); });
    };
    search_ = std::make_unique<SearchCommands>(Application(), *this, *Edit, *FindDialog, *ReplaceDialog);

    // Has to stay after the last item of the menu bar: an item added later would get no working
    // key.
    ConnectShortcuts();
}

// Creates an item owned by the window and wires it to its handler. A mouse click and a key sent
// through DispatchShortcut both arrive at the triggered connection below, so failures are caught
// in one place and the handler receives the item as its sender.
QAction* TMainForm::AddItem(QMenu* menu, const char* name, const QString& caption, void (TMainForm::*handler)(QObject*),
                            const QKeySequence& shortcut, int groupIndex)
{
    auto* item = new QAction(caption, this);
    item->setObjectName(QString::fromLatin1(name));
    item->setProperty(groupIndexProperty, groupIndex);
    if (!shortcut.isEmpty()) {
        // Shown in the menu only; the window's own shortcut objects dispatch the key.
        item->setShortcut(shortcut);
        // With a window-wide context the action and the QShortcut for the same key would both
        // match, and Qt would treat the key press as ambiguous.
        item->setShortcutContext(Qt::WidgetShortcut);
    }
    // If WordWrap1 is checked and the user clicks it, Qt unchecks it, the lambda checks it again,
    // and the handler starts from the state the user saw. Restoring the mark emits no triggered
    // signal, so the lambda does not call itself.
    connect(item, &QAction::triggered, this, [this, item, handler] {
        // Qt has already turned the check mark over; the form's items leave that to their handler.
        if (item->isCheckable())
            item->setChecked(!item->isChecked());
        Application().Guard([&] { (this->*handler)(item); });
    });
    menu->addAction(item);
    return item;
}

QAction* TMainForm::AddSeparator(QMenu* menu, const char* name, int groupIndex)
{
    // The menu owns its separators, whereas AddItem makes the window the owner.
    QAction* item = menu->addSeparator();
    item->setObjectName(QString::fromLatin1(name));
    item->setProperty(groupIndexProperty, groupIndex);
    return item;
}

// ---------------------------------------------------------------------------------------------
// Shortcut dispatch: a menu key is always consumed; the parent menus' click handlers run first
// (Edit1Click refreshes the Edit menu), then the item runs only when it and its menu are enabled.

void TMainForm::ConnectShortcuts()
{
    // Visits only the direct items of the four menus; separators and items without a key have an
    // empty sequence and are skipped.
    for (QMenu* menu : {File1, Edit1, Find1, Help1}) {
        for (QAction* item : menu->actions()) {
            if (item->shortcut().isEmpty())
                continue;
            auto* key = new QShortcut(item->shortcut(), this);
            key->setContext(Qt::WindowShortcut);
            // Holding a key repeats its command, so a held F3 keeps searching.
            key->setAutoRepeat(true);
            connect(key, &QShortcut::activated, this, [this, item, menu] { DispatchShortcut(item, menu); });
            // Qt emits this signal instead of activated when another shortcut claims the same key
            // in this window. Connecting both keeps the menu key working in that case too.
            connect(key, &QShortcut::activatedAmbiguously, this, [this, item, menu] { DispatchShortcut(item, menu); });
        }
    }
    Edit->SetReservedShortcuts(MenuShortcuts());

    // F10 belongs to no menu item, so it gets its own shortcut and does not appear in
    // MenuShortcuts.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    menuKey->setContext(Qt::WindowShortcut);
    connect(menuKey, &QShortcut::activated, this, &TMainForm::ActivateMenuBar);
}

void TMainForm::ActivateMenuBar()
{
    // Read before the events are sent, since they change it. When the bar was already active, F10
    // is meant to leave it, and the fallback at the end must not open it again.
    const bool wasActive = MainMenu->activeAction() != nullptr;
    if (MainMenu->style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation, nullptr, MainMenu)) {
        // The menu bar enters (or leaves) its keyboard mode when Alt is pressed and released
        // alone; it watches the window for the press and the application for the release. The
        // press of a modifier key reports the state after it (so Alt) from no modifier.
        QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
        // sendEvent delivers at once, so events on the stack are sufficient and activeAction()
        // already shows the result in the test further down.
        QCoreApplication::sendEvent(this, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
        QCoreApplication::sendEvent(MainMenu, &release);
    }
    // A style without that keyboard mode opens the first menu instead.
    if (!wasActive && MainMenu->activeAction() == nullptr)
        MainMenu->setActiveAction(File1->menuAction());
}

// Walks the same menus by the same rule as ConnectShortcuts, so the list matches the keys that are
// dispatched. With the present form it is Ctrl+N, O, S, P, then Ctrl+Z, X, C, V, then F3.
QList<QKeySequence> TMainForm::MenuShortcuts() const
{
    QList<QKeySequence> keys;
    for (const QMenu* menu : {File1, Edit1, Find1, Help1}) {
        for (const QAction* item : menu->actions()) {
            if (!item->shortcut().isEmpty())
                keys.append(item->shortcut());
        }
    }
    return keys;
}

void TMainForm::DispatchShortcut(QAction* item, QMenu* menu)
{
    // A refresh that failed has been reported; the command does not run on stale states.
    if (!RunMenuClick(menu))
        return;
    // The states are read after the refresh above, because the menu may not have been opened since
    // the text or selection last changed. trigger() leads into the lambda of AddItem, with its own
    // Guard.
    if (menu->menuAction()->isEnabled() && menu->isEnabled() && item->isEnabled())
        item->trigger();
}

// Edit1 is the only menu with a click handler; for the others there is nothing that can fail, so
// they report success.
bool TMainForm::RunMenuClick(QMenu* menu)
{
    if (menu == Edit1)
        return Application().Guard([this] { Edit1Click(Edit1); });
    return true;
}

// ---------------------------------------------------------------------------------------------
// Start-up and close.

void TMainForm::Step(std::string_view name)
{
    // The observer is optional and is told the name before the step's work begins, so the last
    // name it received is the step that was under way when something failed.
    if (services_.onStep)
        services_.onStep(name);
}

// The untitled name is set before the command line is looked at, so the document has a name even
// when no file is given. The settings must be open before they are applied, with the greeting in
// between.
void TMainForm::FormCreate(QObject*)
{
    Step("accept drops");
    setAcceptDrops(true);
    Step("vertical layout");
    Edit->SetVerticalLayout();
    Step("untitled");
    MarkUntitled();
    Step("command line");
    OpenCommandLineFile();
    Step("open settings");
    OpenSettings();
    Step("greeting");
    ShowGreeting();
    Step("apply settings");
    ApplySettings();
}

void TMainForm::FormClose(QObject*, TCloseAction& Action)
{
    // The conditions below are tested from left to right, so the prompt appears only for modified
    // text that no session end has already settled. A refusal returns before the settings are
    // written, which leaves the store open for the next close.
    Step("close guard");
    // At the end of the session the prompt has already been answered (CommitData).
    if (Edit->Modified() && !sessionEnd_->agreed && !QuerySaveChanges()) {
        Action = TCloseAction::caNone;
        return;
    }
    Step("close action");
    // Decided before the settings are written: if writing throws, closeEvent still finds caFree
    // and lets the program end.
    Action = TCloseAction::caFree;
    Step("write settings");
    WriteSettings();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // A close asked for while a job is being produced waits until the job is spooled.
    if (Printing()) {
        // Picked up at the end of Print1Click, which asks for the close again.
        closeAfterPrinting_ = true;
        event->ignore();
        return;
    }
    // Anything but caFree keeps the window open. If the save prompt throws before FormClose has
    // decided, this starting value remains and the close is refused.
    TCloseAction action = TCloseAction::caHide;
    const bool completed = Application().Guard([&] { FormClose(this, action); });
    if (action != TCloseAction::caFree) {
        event->ignore();
        return;
    }
    // Settings that could not be written have been reported; the program ends all the same, and
    // the store goes with it so that nothing asks a second time.
    if (!completed)
        RegIni.reset();
    event->accept();
    Application().Terminate();
}

// Exit closes the window exactly as the close box does, so unsaved text is never lost silently.
void TMainForm::Exit1Click(QObject*) { close(); }

bool TMainForm::QueryEndSession(bool allowsInteraction)
{
    if (!allowsInteraction || !Edit->Modified())
        return true;
    // Starts as a refusal, so a prompt that fails counts as "do not end" and the text is kept.
    bool mayEnd = false;
    Application().Guard([&] { mayEnd = QuerySaveChanges(); });
    return mayEnd;
}

void TMainForm::CommitData(SessionManager& manager)
{
    if (sessionEnd_->agreed)
        return;
    // Interaction is requested only for modified text, because there is nothing to ask otherwise.
    // Suppose it is granted and the user cancels the prompt: QueryEndSession returns false, the
    // shutdown is cancelled, agreed stays false, and the permission is given back below.
    const bool interaction = Edit->Modified() && manager.allowsInteraction();
    if (QueryEndSession(interaction))
        sessionEnd_->agreed = true;
    else
        manager.cancel();
    // Returned only when it was granted, and only after the prompt is finished, whichever way it
    // was answered.
    if (interaction)
        manager.release();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag that is not accepted here brings no move or drop events, so dragged text, for
    // example, passes the window by.
    if (!localFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void TMainForm::dragMoveEvent(QDragMoveEvent* event)
{
    if (!localFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    // The names are copied out now, because the mime data belongs to the drag and may be gone when
    // the queued call runs.
    const std::vector<std::string> files = localFiles(event->mimeData());
    if (files.empty())
        return;
    event->acceptProposedAction();
    // Handled once the drag has finished, through the event loop: the save prompt must not hold
    // the file manager's drag open.
    QMetaObject::invokeMethod(
        this, [this, files] { Application().Guard([&] { WMDropFiles(files); }); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Start-up and close steps of other rooms.

void TMainForm::MarkUntitled() { document_->MarkUntitled(); }

void TMainForm::OpenCommandLineFile()
{
    // Only the first argument is used; with none, the document stays untitled.
    if (!services_.arguments.empty())
        document_->OpenCommandLineFile(services_.arguments.front());
}

// settings room: open RegIni.
void TMainForm::OpenSettings() { pomira::OpenSettings(services_.registry); }

// settings room: the first-run greeting.
void TMainForm::ShowGreeting() { GreetOnFirstRun(Application()); }

// settings room: WordWrap1 and Edit from the stored settings.
void TMainForm::ApplySettings() { ApplyStoredSettings(WordWrap1, *Edit); }

// settings room: if RegIni is open, write the settings and release it.
void TMainForm::WriteSettings() { pomira::WriteSettings(*Edit); }

// ---------------------------------------------------------------------------------------------
// Document room.

const std::string& TMainForm::FileName() const { return document_->FileName(); }

void TMainForm::Open1Click(QObject*) { document_->Open1Click(); }

void TMainForm::New1Click(QObject*) { document_->New1Click(); }

void TMainForm::Save1Click(QObject*) { document_->Save1Click(); }

void TMainForm::SaveAs1Click(QObject*) { document_->SaveAs1Click(); }

void TMainForm::WMDropFiles(const std::vector<std::string>& files)
{
    // A file dropped while a job is being produced opens once the job is spooled.
    if (Printing()) {
        // There is one waiting list, so a second drop during the same job replaces the first.
        // Print1Click sends it back to this function afterwards.
        dropAfterPrinting_ = files;
        return;
    }
    document_->WMDropFiles(files);
}

// True lets the caller go on and false stops it: FormClose then keeps the window, and
// QueryEndSession refuses the end of the session.
bool TMainForm::QuerySaveChanges() { return document_->QuerySaveChanges(); }

bool TMainForm::SaveDocument() { return document_->SaveDocument(); }

void TMainForm::UpdateCaption() { document_->UpdateCaption(); }

// ---------------------------------------------------------------------------------------------
// Editing room.

void TMainForm::Undo1Click(QObject*) { editing_->Undo1Click(); }

void TMainForm::Cut1Click(QObject*) { editing_->Cut1Click(); }

void TMainForm::Copy1Click(QObject*) { editing_->Copy1Click(); }

void TMainForm::Paste1Click(QObject*) { editing_->Paste1Click(); }

void TMainForm::Delete1Click(QObject*) { editing_->Delete1Click(); }

void TMainForm::SelectAll1Click(QObject*) { editing_->SelectAll1Click(); }

void TMainForm::WordWrap1Click(QObject*) { editing_->WordWrap1Click(); }

void TMainForm::DateTime1Click(QObject*) { editing_->DateTime1Click(); }

// This menu and the context menu have separate actions, so each refreshes its own set. Both lists
// keep the same order: undo, cut, copy, paste, delete.
void TMainForm::Edit1Click(QObject*) { editing_->UpdateItems({Undo1, Cut1, Copy1, Paste1, Delete1}); }

void TMainForm::PopupMenuPopup(QObject*) { editing_->UpdateItems({Undo2, Cut2, Copy2, Paste2, Delete2}); }

void TMainForm::Font1Click(QObject*) { editing_->Font1Click(); }

// ---------------------------------------------------------------------------------------------
// Search room.

void TMainForm::FindText1Click(QObject*) { search_->FindText1Click(); }

void TMainForm::FindDialogFind(QObject* Sender)
{
    // The cast gives null for a missing sender or one that is not a find dialog, and then nothing
    // is searched.
    if (const auto* dialog = qobject_cast<const TFindDialog*>(Sender))
        search_->FindDialogFind(*dialog);
}

// Passes the find dialog as the sender, so F3 searches with what that dialog holds, even if the
// last search came from the replace dialog.
void TMainForm::Next1Click(QObject*) { FindDialogFind(FindDialog); }

void TMainForm::Replace1Click(QObject*) { search_->Replace1Click(); }

void TMainForm::ReplaceDialogReplace(QObject*) { search_->ReplaceDialogReplace(); }

void TMainForm::ReplaceAll(const std::string& F, const std::string& R) { search_->ReplaceAll(F, R); }

// ---------------------------------------------------------------------------------------------
// Output room.

bool TMainForm::Printing() const { return output_ && output_->Printing(); }

void TMainForm::Print1Click(QObject*)
{
    // What waited for the job runs once it is spooled, also when it failed.
    struct AfterPrinting {
        // The work sits in a destructor so that it runs both on a normal return and when the print
        // command throws.
        TMainForm& form;
        ~AfterPrinting()
        {
            // If this command was started again while a job was still running, the inner call
            // leaves the waiting requests to the outer one.
            if (form.Printing())
                return;
            if (!form.dropAfterPrinting_.empty()) {
                std::vector<std::string> files;
                // Swapping empties the member at once, so the same drop cannot be opened again
                // after a later job.
                files.swap(form.dropAfterPrinting_);
                // Queued so that no file is opened and no prompt shown inside a destructor. With
                // the form as context, the call is dropped if the window is destroyed first.
                QMetaObject::invokeMethod(
                    &form, [&f = form, files] { f.Application().Guard([&] { f.WMDropFiles(files); }); },
                    Qt::QueuedConnection);
            }
            if (form.closeAfterPrinting_) {
                // Cleared before the close is requested; if the user then cancels the save prompt,
                // a later print job must not close the window.
                form.closeAfterPrinting_ = false;
                // Queued after the drop, so when both were waiting the file is handled first and
                // the close then asks about whatever text is there.
                QMetaObject::invokeMethod(&form, &QWidget::close, Qt::QueuedConnection);
            }
        }
    } afterPrinting{*this};
    // The guard object above must be declared before this call, as its destructor then runs once
    // the call has ended.
    output_->Print1Click();
}

void TMainForm::PrintSetup1Click(QObject*) { output_->PrintSetup1Click(); }

void TMainForm::SearchforHelpOn1Click(QObject*) { output_->SearchforHelpOn1Click(); }

void TMainForm::About1Click(QObject*) { output_->About1Click(); }

} // namespace pomira
