// The main window: its menus from the menu table, its dialogs and commands, start-up and close.
#include "app/MainWindow.h"

#include "app/MenuShortcuts.h"
#include "document/DocumentCommands.h"
#include "editing/EditingCommands.h"
#include "output/OutputCommands.h"
#include "platform/text/CodePage.h"
#include "platform/desktop/DesktopConventions.h"
#include "platform/desktop/DroppedFiles.h"
#include "platform/text/LocaleService.h"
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
#include <stdexcept>
#include <type_traits>
#include <variant>

// Resources of a static library must be registered by hand, outside any namespace.
static void registerResources() { Q_INIT_RESOURCE(pomira); }

namespace pomira {

namespace {
// A drag without mime data counts as one without files, so the drag and drop handlers need a
// single test, empty().
std::vector<std::string> localFiles(const QMimeData* data)
{
    return data == nullptr ? std::vector<std::string>() : droppedLocalFiles(*data);
}

// MAINICON (32 × 32, 16 colours) with the pictures drawn for the other sizes.
QIcon mainIcon()
{
    // Must come before the first ":/icons" path is read; without it the linker may leave the
    // resource out and the icon stays empty. Calling it again does no harm.
    registerResources();
    QIcon icon(QStringLiteral(":/icons/MAINICON.xpm"));
    // 32 is missing from the list because the XPM supplies it. The size given with each file lets
    // QIcon choose a picture for a requested size without loading them all.
    for (int size : {16, 22, 24, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

// A window without one of its services is a mistake of the code that makes it.
MainWindowServices checkedServices(MainWindowServices services)
{
    const bool complete = services.codePage && services.clipboard && services.fontDialog && services.clock
                       && services.registry && services.fileDialogs && services.printers && services.helpViewer
                       && services.aboutBox;
    if (!complete)
        throw std::invalid_argument("MainWindow: a service is missing");
    return services;
}

// The application's title shown as the window's icon text.
struct TitleHook {
    // Not owned. The hook is a named type and not a lambda so that the destructor of MainWindow
    // can find it again with target<TitleHook>() and compare this pointer with itself.
    MainWindow* window;
    void operator()(const QString& title) const { window->setWindowIconText(title); }
};

// Puts Qt's session manager behind the interface that commitData takes, so that commitData can
// also be driven without a real session. It keeps a reference and lives just for one
// commitDataRequest call.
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
    // The document must outlive this object. It does: sessionEnd_ is a member of the window and
    // goes before the QWidget base deletes its child widgets, the editor and its document among
    // them.
    explicit SessionEndAnswer(TextDocument& document) : document_(document) { document_.addListener(this); }
    ~SessionEndAnswer() override { document_.removeListener(this); }
    // The document's listener list holds this object's address, so a copy would not be registered
    // and would unregister something it never added.
    SessionEndAnswer(const SessionEndAnswer&) = delete;
    SessionEndAnswer& operator=(const SessionEndAnswer&) = delete;

    // Set by commitData once the session may end; mayClose and a second commitData read it to skip
    // the save prompt.
    bool agreed = false;

private:
    void textChanged(const TextChange&) override { agreed = false; }
    void documentReset() override { agreed = false; }

    TextDocument& document_;
};

MainWindow::MainWindow(MainWindowServices services, QWidget* parent)
    : QMainWindow(parent), services_(checkedServices(std::move(services)))
{
    buildWindow();
    buildEditor();
    // The menus before the commands, which keep the wrap item's check mark.
    buildMenus();
    buildCommands();
    buildSearch();
    connectMenus();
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
    // The hook holds a bare pointer to this window, so leaving it installed would let the next
    // title change write to a destroyed object. target gives null when the function is empty or
    // holds some other callable.
    if (hook != nullptr && hook->window == this)
        application().onTitleChanged = nullptr;
    // A store still open here (the window was never closed) goes with it; nothing is written.
}

// ---------------------------------------------------------------------------------------------
// The components.

void MainWindow::buildWindow()
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("無題 - ﾎﾟﾐﾗ"));
    setWindowIcon(programIcon(mainIcon()));
    // Message boxes and dialogs show the program's icon as well.
    QApplication::setWindowIcon(windowIcon());
    // The window manager places the window; its size is a share of the screen like a new window's.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        resize(area.width() * 3 / 5, area.height() * 2 / 3);
    }
    menuBar()->setObjectName(QStringLiteral("menuBar"));
}

void MainWindow::buildEditor()
{
    editor_ = new VerticalTextEdit(this, *services_.codePage);
    editor_->setObjectName(QStringLiteral("editor"));
    EditorFont font;
    font.name = QStringLiteral("FixedSys");
    font.charset = kShiftJisCharset;
    font.height = -16;
    font.color = kWindowTextColor;
    editor_->setEditorFont(font);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor_->setAcceptDrops(false);
    setCentralWidget(editor_);
    setFocusProxy(editor_);
}

// The dialogs and the commands of the modules, on the services given.
void MainWindow::buildCommands()
{
    openDialog_ = std::make_unique<FileDialog>(FileDialogKind::Open, *services_.fileDialogs, this);
    DocumentCommands::setUpOpenDialog(*openDialog_);
    saveDialog_ = std::make_unique<FileDialog>(FileDialogKind::Save, *services_.fileDialogs, this);
    DocumentCommands::setUpSaveDialog(*saveDialog_);
    document_ = std::make_unique<DocumentCommands>(*this, *editor_, application(), *openDialog_, *saveDialog_,
                                                   editor_->document().codePage());
    printer_ = std::make_unique<CurrentPrinter>(*services_.printers);
    printDialog_ = std::make_unique<PrintDialog>(*printer_, this);
    printerSetupDialog_ = std::make_unique<PrinterSetupDialog>(*printer_, this);
    output_ = std::make_unique<OutputCommands>(OutputCommands::Parts{
        application(), *editor_, *printer_, *printDialog_, *printerSetupDialog_, *services_.helpViewer,
        *services_.aboutBox, [this] { return fileName(); }});
    fontDialog_ = std::make_unique<FontDialog>(*services_.fontDialog);
    fontDialog_->options.scriptOnly = true;
    fontDialog_->options.shiftJis = editor_->document().codePage().isCp932();
    fontDialog_->options.showEffects = true;
    fontDialog_->options.installedOnly = true;
    fontDialog_->options.minPointSize = 0;
    fontDialog_->options.maxPointSize = 0;
    editing_ = std::make_unique<EditingCommands>(
        *editor_, *wordWrapItem_, *this, *services_.clipboard, *fontDialog_,
        LocaleService::formatsFor(services_.timeLocale), services_.clock,
        [lock = std::make_shared<std::optional<DrawingLock>>()](QWidget* window) {
            if (window != nullptr)
                lock->emplace(*window);
            else
                lock->reset();
        });
}

void MainWindow::buildSearch()
{
    findDialog_ = new FindDialog(editor_->document().codePage(), this);
    findDialog_->setObjectName(QStringLiteral("findDialog"));
    findDialog_->onFind = [this](FindDialog* sender) { application().guard([&] { search_->findFromDialog(*sender); }); };
    replaceDialog_ = new ReplaceDialog(editor_->document().codePage(), this);
    replaceDialog_->setObjectName(QStringLiteral("replaceDialog"));
    replaceDialog_->onFind = [this](FindDialog* sender) { application().guard([&] { search_->findFromDialog(*sender); }); };
    replaceDialog_->onReplace = [this](ReplaceDialog*) { application().guard([&] { search_->replaceFromDialog(); }); };
    search_ = std::make_unique<SearchCommands>(application(), *this, *editor_, *findDialog_, *replaceDialog_);
}

void MainWindow::buildMenus()
{
    shortcuts_ = std::make_unique<MenuShortcuts>(*this, [this](QMenu& menu) { return refreshMenu(menu); });
    for (const MenuTable::Menu& table : MenuTable::menuBar())
        buildMenu(menuBar()->addMenu(table.caption), table);
    contextMenu_ = buildMenu(new QMenu(this), MenuTable::contextMenu());
    connect(editor_, &VerticalTextEdit::contextMenuRequested, contextMenu_, [this](const QPoint& at) { contextMenu_->popup(at); });
    editor_->setReservedShortcuts(MenuTable::keys());
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    menuKey->setContext(Qt::WindowShortcut);
    connect(menuKey, &QShortcut::activated, this, &MainWindow::activateMenuBar);
}

QMenu* MainWindow::buildMenu(QMenu* menu, const MenuTable::Menu& table)
{
    menu->setObjectName(QString::fromLatin1(table.objectName));
    EditingMenuItems editingItems;
    for (const MenuTable::Item& entry : table.items) {
        if (entry.isSeparator()) {
            menu->addSeparator()->setObjectName(QString::fromLatin1(entry.objectName));
            continue;
        }
        auto* item = new QAction(MenuShortcuts::captionWithKey(entry.caption, entry.key), this);
        item->setObjectName(QString::fromLatin1(entry.objectName));
        item->setCheckable(entry.checkMark);
        item->setChecked(entry.checkMark);
        menu->addAction(item);
        if (!entry.key.isEmpty())
            shortcuts_->add(entry.key, *item, *menu);
        if (const auto* run = std::get_if<void (EditingCommands::*)()>(&entry.command)) {
            if (*run == &EditingCommands::undo)
                editingItems.undoItem = item;
            else if (*run == &EditingCommands::cut)
                editingItems.cutItem = item;
            else if (*run == &EditingCommands::copy)
                editingItems.copyItem = item;
            else if (*run == &EditingCommands::paste)
                editingItems.pasteItem = item;
            else if (*run == &EditingCommands::deleteSelection)
                editingItems.deleteItem = item;
            else if (*run == &EditingCommands::toggleWordWrap)
                wordWrapItem_ = item;
        }
    }
    if (editingItems.undoItem != nullptr) {
        refreshedMenus_.push_back({menu, editingItems});
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { refreshMenu(*menu); });
    }
    return menu;
}

void MainWindow::connectMenus()
{
    const QList<QAction*> titles = menuBar()->actions();
    for (size_t i = 0; i < MenuTable::menuBar().size(); ++i)
        connectMenu(*titles[qsizetype(i)]->menu(), MenuTable::menuBar()[i]);
    connectMenu(*contextMenu_, MenuTable::contextMenu());
}

// `menu` holds the items of `table` in its order, as buildMenu made them.
void MainWindow::connectMenu(const QMenu& menu, const MenuTable::Menu& table)
{
    const QList<QAction*> items = menu.actions();
    for (size_t i = 0; i < table.items.size(); ++i) {
        const MenuTable::Item& entry = table.items[i];
        if (entry.isSeparator())
            continue;
        QAction* item = items[qsizetype(i)];
        connect(item, &QAction::triggered, this, [this, item, run = commandOf(entry.command)] {
            // Qt has already turned the check mark over; the command sets it itself.
            if (item->isCheckable())
                item->setChecked(!item->isChecked());
            application().guard(run);
        });
    }
}

std::function<void()> MainWindow::commandOf(const MenuTable::Command& command)
{
    return std::visit(
        [this](auto run) -> std::function<void()> {
            if constexpr (std::is_same_v<decltype(run), std::monostate>)
                return {};
            else
                return [target = targetOf(run), run] { (target->*run)(); };
        },
        command);
}

DocumentCommands* MainWindow::targetOf(void (DocumentCommands::*)()) const { return document_.get(); }
EditingCommands* MainWindow::targetOf(void (EditingCommands::*)()) const { return editing_.get(); }
SearchCommands* MainWindow::targetOf(void (SearchCommands::*)()) const { return search_.get(); }
OutputCommands* MainWindow::targetOf(void (OutputCommands::*)()) const { return output_.get(); }
MainWindow* MainWindow::targetOf(void (MainWindow::*)()) { return this; }

bool MainWindow::refreshMenu(QMenu& menu)
{
    for (const RefreshedMenu& refreshed : refreshedMenus_)
        if (refreshed.menu == &menu)
            return application().guard([&] { editing_->updateItems(refreshed.items); });
    return true;
}

void MainWindow::activateMenuBar()
{
    const bool wasActive = menuBar()->activeAction() != nullptr;
    if (menuBar()->style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation, nullptr, menuBar())) {
        // The menu bar enters (or leaves) its keyboard mode when Alt is pressed and released
        // alone; it watches the window for the press and the application for the release. The
        // press of a modifier key reports the state after it (so Alt) from no modifier.
        QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
        QCoreApplication::sendEvent(menuBar(), &release);
    }
    // A style without that keyboard mode opens the first menu instead.
    if (!wasActive && menuBar()->activeAction() == nullptr)
        menuBar()->setActiveAction(menuBar()->actions().front());
}

// ---------------------------------------------------------------------------------------------
// Start-up and close.

void MainWindow::step(std::string_view name)
{
    // An exception from onStep passes through to the guard around the caller, so it has the same
    // effect as a failure of the step itself.
    if (services_.onStep)
        services_.onStep(name);
}

void MainWindow::startUp()
{
    step("accept drops");
    setAcceptDrops(true);
    step("untitled");
    document_->markUntitled();
    step("command line");
    if (!services_.arguments.empty())
        document_->openCommandLineFile(services_.arguments.front());
    step("open settings");
    settings_.open(services_.registry);
    step("greeting");
    settings_.greetOnFirstRun(application());
    step("apply settings");
    settings_.apply(wordWrapItem_, *editor_);
}

bool MainWindow::mayClose()
{
    step("close guard");
    // At the end of the session the prompt has already been answered (commitData).
    if (!sessionEnd_->agreed && !document_->closeQuery())
        return false;
    // Reached once the user has agreed; a failure of this step still keeps the window open,
    // because closeEvent then sees no permission.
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
        // When the store is open, writes the settings and closes it.
        settings_.write(*editor_);
    });
    if (!written)
        settings_.discard();
    event->accept();
    application().terminate();
}

// Exit closes the window exactly as the close box does, so unsaved text is never lost silently.
void MainWindow::quit() { close(); }

// Without permission to interact no prompt can be shown, so the answer is yes even for modified
// text. A prompt that fails with an exception leaves mayEnd false and holds the session back.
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
    // The order of the test matters: the manager is asked for interaction only when there is
    // something to save, and a granted interaction must be handed back with release. Example: the
    // text is modified, interaction is granted and the user cancels the prompt; the shutdown is
    // cancelled, the interaction released, and agreed stays false, so the next request asks again.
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
    // A drag that is not accepted here brings no drop to the window, so dragged text or remote
    // addresses are turned away from the start.
    if (!localFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

// Makes the same test as dragEnterEvent, so the answer does not change while the pointer moves
// across the window.
void MainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (!localFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    // Copied out now because the mime data belongs to the drag and is gone by the time the queued
    // call runs; the lambda carries its own copy of the list.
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
// Document and output modules.

const std::string& MainWindow::fileName() const { return document_->fileName(); }

void MainWindow::openDroppedFiles(const std::vector<std::string>& files)
{
    // A file dropped while a job is being produced opens once the job is spooled.
    if (isPrinting()) {
        // Replaces a list that was already waiting: of two drops during one job, the later one is
        // opened.
        dropAfterPrinting_ = files;
        return;
    }
    document_->openDroppedFiles(files);
}

bool MainWindow::isPrinting() const { return output_ && output_->isPrinting(); }

// Events can be handled while a job is being produced, so a close or a drop may arrive in the
// middle of output_->print(). They are put aside then and picked up by a local object whose
// destructor runs on a normal return and on an exception alike.
void MainWindow::print()
{
    // What waited for the job runs once it is spooled, also when it failed.
    struct AfterPrinting {
        MainWindow& window;
        ~AfterPrinting()
        {
            // Still true when print was called again during a running job; the inner call then
            // leaves the waiting work to the outer one.
            if (window.isPrinting())
                return;
            if (!window.dropAfterPrinting_.empty()) {
                std::vector<std::string> files;
                // Empties the member before the files are opened, so that they are not opened
                // again after the next job and a new drop can wait in its place.
                files.swap(window.dropAfterPrinting_);
                // Queued so that it runs after print has returned. The window is the context
                // object, so Qt drops the call if the window is destroyed first. When a close
                // waits too, it is posted second, and the file is opened before the close asks its
                // questions.
                QMetaObject::invokeMethod(
                    &window, [&w = window, files] { w.application().guard([&] { w.openDroppedFiles(files); }); },
                    Qt::QueuedConnection);
            }
            if (window.closeAfterPrinting_) {
                // Cleared first, so that a close the user then refuses is not repeated after the
                // next job. The queued close goes through closeEvent with all its steps.
                window.closeAfterPrinting_ = false;
                QMetaObject::invokeMethod(&window, &QWidget::close, Qt::QueuedConnection);
            }
        }
    } afterPrinting{*this};
    // afterPrinting has to be declared before this call: its destructor is what runs the waiting
    // work afterwards.
    output_->print();
}

} // namespace pomira
