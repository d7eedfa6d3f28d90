// The main window: its menus and dialogs, handler wiring, shortcut dispatch, start-up and close.
#include "app/MainWindow.h"

#include "document/DocumentCommands.h"
#include "editing/EditingCommands.h"
#include "output/OutputCommands.h"
#include "platform/text/CodePage.h"
#include "platform/desktop/DroppedFiles.h"
#include "platform/text/LocaleService.h"
#include "platform/dialogs/QtAboutBox.h"
#include "platform/desktop/QtClipboard.h"
#include "platform/dialogs/QtFileDialogs.h"
#include "platform/dialogs/QtFontDialogs.h"
#include "platform/desktop/BrowserHelpViewer.h"
#include "platform/printing/PrinterService.h"
#include "platform/desktop/SessionManager.h"
#include "platform/desktop/Application.h"
#include "platform/dialogs/FileDialog.h"
#include "search/FindDialog.h"
#include "platform/dialogs/FontDialog.h"
#include "platform/printing/PrintDialog.h"
#include "platform/printing/CurrentPrinter.h"
#include "platform/printing/PrinterSetupDialog.h"
#include "search/ReplaceDialog.h"
#include "platform/desktop/DrawingLock.h"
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

#include <memory>
#include <optional>

// Resources of a static library must be registered by hand, outside any namespace.
static void registerResources() { Q_INIT_RESOURCE(pomira); }

namespace pomira {

namespace {
std::vector<std::string> localFiles(const QMimeData* data)
{
    return data == nullptr ? std::vector<std::string>() : droppedLocalFiles(*data);
}

// MAINICON (32 × 32, 16 colours) with the pictures drawn for the other sizes.
QIcon mainIcon()
{
    registerResources();
    QIcon icon(QStringLiteral(":/icons/MAINICON.xpm"));
    for (int size : {16, 22, 24, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

// The application's title shown as the window's icon text.
struct TitleHook {
    MainWindow* window;
    void operator()(const QString& title) const { window->setWindowIconText(title); }
};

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
class MainWindow::SessionEndAnswer : private TextDocument::Listener {
public:
    explicit SessionEndAnswer(TextDocument& document) : document_(document) { document_.addListener(this); }
    ~SessionEndAnswer() override { document_.removeListener(this); }
    SessionEndAnswer(const SessionEndAnswer&) = delete;
    SessionEndAnswer& operator=(const SessionEndAnswer&) = delete;

    bool agreed = false;

private:
    void textChanged(const TextChange&) override { agreed = false; }
    void documentReset() override { agreed = false; }

    TextDocument& document_;
};

MainWindow::MainWindow(MainWindowServices services, QWidget* parent) : QMainWindow(parent), services_(std::move(services))
{
    buildMenus();
    buildEditor();
    buildCommands();
    buildContextMenu();
    buildSearch();
    connectShortcuts();
    application().onTitleChanged = TitleHook{this};
    setWindowIconText(application().title());
    sessionEnd_ = std::make_unique<SessionEndAnswer>(editor_->document());
    connect(
        qApp, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager& manager) {
            QtSessionManager session(manager);
            commitData(session);
        },
        Qt::DirectConnection);
    application().guard([this] { startUp(); });
}

MainWindow::~MainWindow()
{
    // A newer window of the same application keeps the title hook it installed.
    const auto* hook = application().onTitleChanged.target<TitleHook>();
    if (hook != nullptr && hook->window == this)
        application().onTitleChanged = nullptr;
    // A store still open here (the window was never closed) goes with it; nothing is written.
}

// ---------------------------------------------------------------------------------------------
// The components.

void MainWindow::buildMenus()
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("無題 - ﾎﾟﾐﾗ"));
    setWindowIcon(mainIcon());
    // Message boxes and dialogs show the program's icon as well.
    QApplication::setWindowIcon(windowIcon());
    // The window manager places the window; its size is a share of the screen like a new window's.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        resize(area.width() * 3 / 5, area.height() * 2 / 3);
    }

    menuBar_ = menuBar();
    menuBar_->setObjectName(QStringLiteral("menuBar"));

    fileMenu_ = menuBar_->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    fileMenu_->setObjectName(QStringLiteral("fileMenu"));
    newAction_ = addItem(fileMenu_, "newAction", QStringLiteral("新規作成(&N)"), &MainWindow::newDocument, QKeySequence(Qt::CTRL | Qt::Key_N));
    openAction_ = addItem(fileMenu_, "openAction", QStringLiteral("開く(&O)"), &MainWindow::open, QKeySequence(Qt::CTRL | Qt::Key_O));
    saveAction_ = addItem(fileMenu_, "saveAction", QStringLiteral("上書き保存(&S)"), &MainWindow::save, QKeySequence(Qt::CTRL | Qt::Key_S));
    saveAsAction_ = addItem(fileMenu_, "saveAsAction", QStringLiteral("名前を付けて保存(&A)..."), &MainWindow::saveAs);
    addSeparator(fileMenu_, "fileSeparator1");
    printSetupAction_ = addItem(fileMenu_, "printSetupAction", QStringLiteral("ﾍﾟｰｼﾞ設定(&T)..."), &MainWindow::setUpPrinter);
    printAction_ = addItem(fileMenu_, "printAction", QStringLiteral("印刷(&P)"), &MainWindow::print, QKeySequence(Qt::CTRL | Qt::Key_P));
    addSeparator(fileMenu_, "fileSeparator2");
    exitAction_ = addItem(fileMenu_, "exitAction", QStringLiteral("ﾎﾟﾐﾗの終了(&X)"), &MainWindow::quit);

    editMenu_ = menuBar_->addMenu(QStringLiteral("編集(&E)"));
    editMenu_->setObjectName(QStringLiteral("editMenu"));
    connect(editMenu_, &QMenu::aboutToShow, this, [this] { refreshMenu(editMenu_); });
    undoAction_ = addItem(editMenu_, "undoAction", QStringLiteral("元に戻す(&U)"), &MainWindow::undo, QKeySequence(Qt::CTRL | Qt::Key_Z));
    addSeparator(editMenu_, "editSeparator1");
    cutAction_ = addItem(editMenu_, "cutAction", QStringLiteral("切り取り(&T)"), &MainWindow::cut, QKeySequence(Qt::CTRL | Qt::Key_X));
    copyAction_ = addItem(editMenu_, "copyAction", QStringLiteral("ｺﾋﾟｰ(&C)"), &MainWindow::copy, QKeySequence(Qt::CTRL | Qt::Key_C));
    pasteAction_ = addItem(editMenu_, "pasteAction", QStringLiteral("貼り付け(&P)"), &MainWindow::paste, QKeySequence(Qt::CTRL | Qt::Key_V));
    deleteAction_ = addItem(editMenu_, "deleteAction", QStringLiteral("削除(&L)"), &MainWindow::deleteSelection);
    addSeparator(editMenu_, "editSeparator2");
    selectAllAction_ = addItem(editMenu_, "selectAllAction", QStringLiteral("すべて選択(&A)"), &MainWindow::selectAll);
    dateTimeAction_ = addItem(editMenu_, "dateTimeAction", QStringLiteral("日付と時刻(&D)"), &MainWindow::insertDateTime);
    addSeparator(editMenu_, "editSeparator3");
    wordWrapAction_ = addItem(editMenu_, "wordWrapAction", QStringLiteral("下端で折り返す(&H)"), &MainWindow::toggleWordWrap);
    wordWrapAction_->setCheckable(true);
    wordWrapAction_->setChecked(true);
    addSeparator(editMenu_, "editSeparator4");
    fontAction_ = addItem(editMenu_, "fontAction", QStringLiteral("ﾌｫﾝﾄ(&F)..."), &MainWindow::chooseFont);

    searchMenu_ = menuBar_->addMenu(QStringLiteral("検索(&S)"));
    searchMenu_->setObjectName(QStringLiteral("searchMenu"));
    findAction_ = addItem(searchMenu_, "findAction", QStringLiteral("検索(&F)..."), &MainWindow::find);
    findNextAction_ = addItem(searchMenu_, "findNextAction", QStringLiteral("次を検索(&N)"), &MainWindow::findNext, QKeySequence(Qt::Key_F3));
    replaceAction_ = addItem(searchMenu_, "replaceAction", QStringLiteral("置換(&R)..."), &MainWindow::replace);

    helpMenu_ = menuBar_->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    helpMenu_->setObjectName(QStringLiteral("helpMenu"));
    helpTopicsAction_ = addItem(helpMenu_, "helpTopicsAction", QStringLiteral("ﾄﾋﾟｯｸの検索(&H)"), &MainWindow::showHelp);
    addSeparator(helpMenu_, "helpSeparator");
    aboutAction_ = addItem(helpMenu_, "aboutAction", QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)..."), &MainWindow::showAbout);
}

void MainWindow::buildEditor()
{
    editor_ = new VerticalTextEdit(this, services_.codePage != nullptr ? *services_.codePage : CodePage::current());
    editor_->setObjectName(QStringLiteral("editor"));
    EditorFont font;
    font.name = QStringLiteral("FixedSys");
    font.charset = kShiftJisCharset;
    font.height = -16;
    font.color = kWindowTextColor;
    editor_->setEditorFont(font);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor_->WantTabs = true;
    editor_->setAcceptDrops(false);
    setCentralWidget(editor_);
    setFocusProxy(editor_);
}

// The dialogs and the commands of the modules, on the services given or the real ones.
void MainWindow::buildCommands()
{
    FileDialogService* fileDialogs = services_.fileDialogs;
    if (fileDialogs == nullptr) {
        ownFileDialogs_ = std::make_unique<QtFileDialogs>();
        fileDialogs = ownFileDialogs_.get();
    }
    openDialog_ = std::make_unique<FileDialog>(FileDialogKind::Open, *fileDialogs, this);
    DocumentCommands::setUpOpenDialog(*openDialog_);
    saveDialog_ = std::make_unique<FileDialog>(FileDialogKind::Save, *fileDialogs, this);
    DocumentCommands::setUpSaveDialog(*saveDialog_);
    document_ = std::make_unique<DocumentCommands>(*this, *editor_, application(), *openDialog_, *saveDialog_,
                                                   editor_->document().codePage());
    if (services_.printers == nullptr) {
        ownPrinters_ = systemPrinterService();
        services_.printers = ownPrinters_.get();
    }
    if (services_.helpViewer == nullptr) {
        ownHelpViewer_ = std::make_unique<BrowserHelpViewer>();
        services_.helpViewer = ownHelpViewer_.get();
    }
    if (services_.aboutBox == nullptr) {
        ownAboutBox_ = std::make_unique<QtAboutBox>();
        services_.aboutBox = ownAboutBox_.get();
    }
    printer_ = std::make_unique<CurrentPrinter>(*services_.printers);
    printDialog_ = std::make_unique<PrintDialog>(*printer_, this);
    printerSetupDialog_ = std::make_unique<PrinterSetupDialog>(*printer_, this);
    output_ = std::make_unique<OutputCommands>(OutputCommands::Parts{
        application(), *editor_, *printer_, *printDialog_, *printerSetupDialog_, *services_.helpViewer,
        *services_.aboutBox, [this] { return fileName(); }});
    if (services_.clipboard == nullptr) {
        ownClipboard_ = std::make_unique<QtClipboard>(editor_->document().codePage());
        services_.clipboard = ownClipboard_.get();
    }
    if (services_.fontDialog == nullptr) {
        ownFontDialog_ = std::make_unique<QtFontDialogs>();
        services_.fontDialog = ownFontDialog_.get();
    }
    fontDialog_ = std::make_unique<FontDialog>(*services_.fontDialog);
    fontDialog_->options.scriptOnly = true;
    fontDialog_->options.shiftJis = editor_->document().codePage().isCp932();
    fontDialog_->options.showEffects = true;
    fontDialog_->options.installedOnly = true;
    fontDialog_->options.minPointSize = 0;
    fontDialog_->options.maxPointSize = 0;
    editing_ = std::make_unique<EditingCommands>(
        *editor_, *wordWrapAction_, *this, *services_.clipboard, *fontDialog_,
        LocaleService::formatsFor(services_.timeLocale.empty() ? LocaleService::userTimeLocale() : services_.timeLocale),
        services_.clock ? services_.clock : [] { return QDateTime::currentDateTime(); },
        [lock = std::make_shared<std::optional<DrawingLock>>()](QWidget* window) {
            if (window != nullptr)
                lock->emplace(*window);
            else
                lock->reset();
        });
}

void MainWindow::buildContextMenu()
{
    contextMenu_ = new QMenu(this);
    contextMenu_->setObjectName(QStringLiteral("contextMenu"));
    connect(contextMenu_, &QMenu::aboutToShow, this, [this] { application().guard([this] { updateContextMenu(); }); });
    connect(editor_, &VerticalTextEdit::contextMenuRequested, contextMenu_, [this](const QPoint& at) { contextMenu_->popup(at); });
    contextUndoAction_ = addItem(contextMenu_, "contextUndoAction", QStringLiteral("元に戻す(&U)"), &MainWindow::undo);
    addSeparator(contextMenu_, "contextSeparator");
    contextCutAction_ = addItem(contextMenu_, "contextCutAction", QStringLiteral("切り取り(&T)"), &MainWindow::cut);
    contextCopyAction_ = addItem(contextMenu_, "contextCopyAction", QStringLiteral("ｺﾋﾟｰ(&C)"), &MainWindow::copy);
    contextPasteAction_ = addItem(contextMenu_, "contextPasteAction", QStringLiteral("貼り付け(&P)"), &MainWindow::paste);
    contextDeleteAction_ = addItem(contextMenu_, "contextDeleteAction", QStringLiteral("削除(&L)"), &MainWindow::deleteSelection);
}

void MainWindow::buildSearch()
{
    findDialog_ = new FindDialog(editor_->document().codePage(), this);
    findDialog_->setObjectName(QStringLiteral("findDialog"));
    findDialog_->onFind = [this](FindDialog* sender) { application().guard([&] { findFromDialog(*sender); }); };
    replaceDialog_ = new ReplaceDialog(editor_->document().codePage(), this);
    replaceDialog_->setObjectName(QStringLiteral("replaceDialog"));
    replaceDialog_->onFind = [this](FindDialog* sender) { application().guard([&] { findFromDialog(*sender); }); };
    replaceDialog_->onReplace = [this](ReplaceDialog*) { application().guard([&] { replaceFromDialog(); }); };
    search_ = std::make_unique<SearchCommands>(application(), *this, *editor_, *findDialog_, *replaceDialog_);
}

QAction* MainWindow::addItem(QMenu* menu, const char* name, const QString& caption, void (MainWindow::*handler)(),
                             const QKeySequence& shortcut)
{
    auto* item = new QAction(caption, this);
    item->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) {
        // Shown in the menu only; the window's own shortcut objects dispatch the key.
        item->setShortcut(shortcut);
        item->setShortcutContext(Qt::WidgetShortcut);
    }
    connect(item, &QAction::triggered, this, [this, item, handler] {
        // Qt has already turned the check mark over; the handler sets it itself.
        if (item->isCheckable())
            item->setChecked(!item->isChecked());
        application().guard([&] { (this->*handler)(); });
    });
    menu->addAction(item);
    return item;
}

QAction* MainWindow::addSeparator(QMenu* menu, const char* name)
{
    QAction* item = menu->addSeparator();
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

// ---------------------------------------------------------------------------------------------
// Shortcut dispatch: a menu key is always consumed; the parent menus' click handlers run first
// (the Edit menu refreshes its items), then the item runs only when it and its menu are enabled.

void MainWindow::connectShortcuts()
{
    for (QMenu* menu : {fileMenu_, editMenu_, searchMenu_, helpMenu_}) {
        for (QAction* item : menu->actions()) {
            if (item->shortcut().isEmpty())
                continue;
            auto* key = new QShortcut(item->shortcut(), this);
            key->setContext(Qt::WindowShortcut);
            key->setAutoRepeat(true);
            connect(key, &QShortcut::activated, this, [this, item, menu] { dispatchShortcut(item, menu); });
            connect(key, &QShortcut::activatedAmbiguously, this, [this, item, menu] { dispatchShortcut(item, menu); });
        }
    }
    editor_->setReservedShortcuts(menuShortcuts());

    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    menuKey->setContext(Qt::WindowShortcut);
    connect(menuKey, &QShortcut::activated, this, &MainWindow::activateMenuBar);
}

void MainWindow::activateMenuBar()
{
    const bool wasActive = menuBar_->activeAction() != nullptr;
    if (menuBar_->style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation, nullptr, menuBar_)) {
        // The menu bar enters (or leaves) its keyboard mode when Alt is pressed and released
        // alone; it watches the window for the press and the application for the release. The
        // press of a modifier key reports the state after it (so Alt) from no modifier.
        QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
        QCoreApplication::sendEvent(menuBar_, &release);
    }
    // A style without that keyboard mode opens the first menu instead.
    if (!wasActive && menuBar_->activeAction() == nullptr)
        menuBar_->setActiveAction(fileMenu_->menuAction());
}

QList<QKeySequence> MainWindow::menuShortcuts() const
{
    QList<QKeySequence> keys;
    for (const QMenu* menu : {fileMenu_, editMenu_, searchMenu_, helpMenu_}) {
        for (const QAction* item : menu->actions()) {
            if (!item->shortcut().isEmpty())
                keys.append(item->shortcut());
        }
    }
    return keys;
}

void MainWindow::dispatchShortcut(QAction* item, QMenu* menu)
{
    // A refresh that failed has been reported; the command does not run on stale states.
    if (!refreshMenu(menu))
        return;
    if (menu->menuAction()->isEnabled() && menu->isEnabled() && item->isEnabled())
        item->trigger();
}

bool MainWindow::refreshMenu(QMenu* menu)
{
    if (menu == editMenu_)
        return application().guard([this] { updateEditMenu(); });
    return true;
}

// ---------------------------------------------------------------------------------------------
// Start-up and close.

void MainWindow::step(std::string_view name)
{
    if (services_.onStep)
        services_.onStep(name);
}

void MainWindow::startUp()
{
    step("accept drops");
    setAcceptDrops(true);
    step("vertical layout");
    editor_->setVerticalLayout();
    step("untitled");
    markUntitled();
    step("command line");
    openCommandLineFile();
    step("open settings");
    openSettings();
    step("greeting");
    showGreeting();
    step("apply settings");
    applySettings();
}

bool MainWindow::mayClose()
{
    step("close guard");
    // At the end of the session the prompt has already been answered (commitData).
    if (!sessionEnd_->agreed && !document_->closeQuery())
        return false;
    step("close action");
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A close asked for while a job is being produced waits until the job is spooled.
    if (isPrinting()) {
        closeAfterPrinting_ = true;
        event->ignore();
        return;
    }
    bool closes = false;
    application().guard([&] { closes = mayClose(); });
    if (!closes) {
        event->ignore();
        return;
    }
    // Settings that could not be written have been reported; the program ends all the same, and
    // the store goes with it so that nothing asks a second time.
    const bool written = application().guard([this] {
        step("write settings");
        writeSettings();
    });
    if (!written)
        settings_.discard();
    event->accept();
    application().terminate();
}

// Exit closes the window exactly as the close box does, so unsaved text is never lost silently.
void MainWindow::quit() { close(); }

bool MainWindow::mayEndSession(bool allowsInteraction)
{
    if (!allowsInteraction || !editor_->isModified())
        return true;
    bool mayEnd = false;
    application().guard([&] { mayEnd = document_->querySaveChanges(); });
    return mayEnd;
}

void MainWindow::commitData(SessionManager& manager)
{
    if (sessionEnd_->agreed)
        return;
    const bool interaction = editor_->isModified() && manager.allowsInteraction();
    if (mayEndSession(interaction))
        sessionEnd_->agreed = true;
    else
        manager.cancel();
    if (interaction)
        manager.release();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!localFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (!localFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const std::vector<std::string> files = localFiles(event->mimeData());
    if (files.empty())
        return;
    event->acceptProposedAction();
    // Handled once the drag has finished, through the event loop: the save prompt must not hold
    // the file manager's drag open.
    QMetaObject::invokeMethod(
        this, [this, files] { application().guard([&] { openDroppedFiles(files); }); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Start-up and close steps of the other modules.

void MainWindow::markUntitled() { document_->markUntitled(); }

void MainWindow::openCommandLineFile()
{
    if (!services_.arguments.empty())
        document_->openCommandLineFile(services_.arguments.front());
}

void MainWindow::openSettings() { settings_.open(services_.registry); }

void MainWindow::showGreeting() { settings_.greetOnFirstRun(application()); }

// wordWrapAction_ and editor_ from the stored settings.
void MainWindow::applySettings() { settings_.apply(wordWrapAction_, *editor_); }

// When the store is open, writes the settings and closes it.
void MainWindow::writeSettings() { settings_.write(*editor_); }

// ---------------------------------------------------------------------------------------------
// Document module.

const std::string& MainWindow::fileName() const { return document_->fileName(); }

void MainWindow::open() { document_->open(); }

void MainWindow::newDocument() { document_->newDocument(); }

void MainWindow::save() { document_->save(); }

void MainWindow::saveAs() { document_->saveAs(); }

void MainWindow::openDroppedFiles(const std::vector<std::string>& files)
{
    // A file dropped while a job is being produced opens once the job is spooled.
    if (isPrinting()) {
        dropAfterPrinting_ = files;
        return;
    }
    document_->openDroppedFiles(files);
}

// ---------------------------------------------------------------------------------------------
// Editing module.

void MainWindow::undo() { editing_->undo(); }

void MainWindow::cut() { editing_->cut(); }

void MainWindow::copy() { editing_->copy(); }

void MainWindow::paste() { editing_->paste(); }

void MainWindow::deleteSelection() { editing_->deleteSelection(); }

void MainWindow::selectAll() { editing_->selectAll(); }

void MainWindow::toggleWordWrap() { editing_->toggleWordWrap(); }

void MainWindow::insertDateTime() { editing_->insertDateTime(); }

void MainWindow::updateEditMenu() { editing_->updateItems({undoAction_, cutAction_, copyAction_, pasteAction_, deleteAction_}); }

void MainWindow::updateContextMenu() { editing_->updateItems({contextUndoAction_, contextCutAction_, contextCopyAction_, contextPasteAction_, contextDeleteAction_}); }

void MainWindow::chooseFont() { editing_->chooseFont(); }

// ---------------------------------------------------------------------------------------------
// Search module.

void MainWindow::find() { search_->find(); }

void MainWindow::findFromDialog(const FindDialog& dialog) { search_->findFromDialog(dialog); }

void MainWindow::findNext() { findFromDialog(*findDialog_); }

void MainWindow::replace() { search_->replace(); }

void MainWindow::replaceFromDialog() { search_->replaceFromDialog(); }

// ---------------------------------------------------------------------------------------------
// Output module.

bool MainWindow::isPrinting() const { return output_ && output_->isPrinting(); }

void MainWindow::print()
{
    // What waited for the job runs once it is spooled, also when it failed.
    struct AfterPrinting {
        MainWindow& window;
        ~AfterPrinting()
        {
            if (window.isPrinting())
                return;
            if (!window.dropAfterPrinting_.empty()) {
                std::vector<std::string> files;
                files.swap(window.dropAfterPrinting_);
                QMetaObject::invokeMethod(
                    &window, [&w = window, files] { w.application().guard([&] { w.openDroppedFiles(files); }); },
                    Qt::QueuedConnection);
            }
            if (window.closeAfterPrinting_) {
                window.closeAfterPrinting_ = false;
                QMetaObject::invokeMethod(&window, &QWidget::close, Qt::QueuedConnection);
            }
        }
    } afterPrinting{*this};
    output_->print();
}

void MainWindow::setUpPrinter() { output_->setUpPrinter(); }

void MainWindow::showHelp() { output_->showHelp(); }

void MainWindow::showAbout() { output_->showAbout(); }

} // namespace pomira
