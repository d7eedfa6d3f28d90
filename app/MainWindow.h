// The main window: its menus, its editor and dialogs, the start-up and close order, and Exit.
#pragma once

#include "app/MainWindowServices.h"
#include "editor/VerticalTextEdit.h"

#include <QKeySequence>
#include <QList>
#include <QMainWindow>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace pomira {

class AboutBox;
class ClipboardService;
class DocumentCommands;
class EditingCommands;
class FileDialogService;
class FontDialogService;
class HelpViewer;
class OutputCommands;
class PrinterService;
class SearchCommands;
class SessionManager;
class Application;
class FileDialog;
class FindDialog;
class FontDialog;
class PrintDialog;
class CurrentPrinter;
class PrinterSetupDialog;
class ReplaceDialog;

// What a close request does with the window once FormClose has run.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Builds every component, then runs startUp (its failures go to the error report).
    explicit MainWindow(MainWindowServices services, QWidget* parent = nullptr);
    ~MainWindow() override;

    Application& application() const { return services_.application; }
    const MainWindowServices& services() const { return services_; }
    VerticalTextEdit* editor() const { return editor_; }
    FindDialog* findDialog() const { return findDialog_; }
    ReplaceDialog* replaceDialog() const { return replaceDialog_; }
    QMenu* contextMenu() const { return contextMenu_; }
    FontDialog* fontDialog() const { return fontDialog_.get(); }
    FileDialog* openDialog() const { return openDialog_.get(); }
    FileDialog* saveDialog() const { return saveDialog_.get(); }

    // The menu group of an item (kept from the form description; it has no visible effect).
    static int GroupIndex(const QAction* item);

    // The components, in the order of the form description.
    QMenuBar* menuBar_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QAction* exitAction_ = nullptr;
    QAction* fileSeparator2_ = nullptr;
    QAction* printSetupAction_ = nullptr;
    QAction* printAction_ = nullptr;
    QAction* fileSeparator1_ = nullptr;
    QAction* saveAsAction_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* openAction_ = nullptr;
    QAction* newAction_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QAction* pasteAction_ = nullptr;
    QAction* copyAction_ = nullptr;
    QAction* cutAction_ = nullptr;
    QAction* editSeparator1_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* deleteAction_ = nullptr;
    QAction* editSeparator2_ = nullptr;
    QAction* selectAllAction_ = nullptr;
    QAction* dateTimeAction_ = nullptr;
    QAction* editSeparator3_ = nullptr;
    QAction* wordWrapAction_ = nullptr;
    QMenu* searchMenu_ = nullptr;
    QAction* findAction_ = nullptr;
    QAction* findNextAction_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QAction* helpTopicsAction_ = nullptr;
    QAction* helpSeparator_ = nullptr;
    QAction* aboutAction_ = nullptr;
    VerticalTextEdit* editor_ = nullptr;
    std::unique_ptr<FileDialog> openDialog_;
    std::unique_ptr<FileDialog> saveDialog_;
    std::unique_ptr<PrintDialog> printDialog_;
    std::unique_ptr<PrinterSetupDialog> printerSetupDialog_;
    FindDialog* findDialog_ = nullptr;
    std::unique_ptr<FontDialog> fontDialog_;
    QMenu* contextMenu_ = nullptr;
    QAction* contextUndoAction_ = nullptr;
    QAction* contextSeparator_ = nullptr;
    QAction* contextCutAction_ = nullptr;
    QAction* contextCopyAction_ = nullptr;
    QAction* contextPasteAction_ = nullptr;
    QAction* contextDeleteAction_ = nullptr;
    QAction* editSeparator4_ = nullptr;
    QAction* fontAction_ = nullptr;
    ReplaceDialog* replaceDialog_ = nullptr;
    QAction* replaceAction_ = nullptr;

    // Event handlers.
    void startUp(QObject* Sender);
    void open(QObject* Sender);
    void newDocument(QObject* Sender);
    void save(QObject* Sender);
    void saveAs(QObject* Sender);
    void undo(QObject* Sender);
    void cut(QObject* Sender);
    void copy(QObject* Sender);
    void paste(QObject* Sender);
    void deleteSelection(QObject* Sender);
    void selectAll(QObject* Sender);
    void toggleWordWrap(QObject* Sender);
    void showAbout(QObject* Sender);
    void showHelp(QObject* Sender);
    void setUpPrinter(QObject* Sender);
    void print(QObject* Sender);
    void find(QObject* Sender);
    void findFromDialog(QObject* Sender);
    void findNext(QObject* Sender);
    void insertDateTime(QObject* Sender);
    void updateEditMenu(QObject* Sender);
    void quit(QObject* Sender);
    void FormClose(QObject* Sender, TCloseAction& Action);
    void updateContextMenu(QObject* Sender);
    void chooseFont(QObject* Sender);
    void replace(QObject* Sender);
    void replaceFromDialog(QObject* Sender);

    // The document's name: the file system's bytes of its path, or the untitled marker "無題".
    const std::string& fileName() const;

    // Local files dropped onto the window (only the first one is opened).
    void openDroppedFiles(const std::vector<std::string>& files);

    // The session is ending: true when the program may end (asks to save modified text when the
    // session manager allows interaction).
    bool mayEndSession(bool allowsInteraction);
    // The session manager asks whether the program may end (QGuiApplication::commitDataRequest).
    // Asked once per session end: the close that follows, or a second request, does not ask again
    // unless the text changed in between.
    void commitData(SessionManager& manager);

    // F10: the menu bar's first title becomes active, as when Alt is pressed and released alone.
    void ActivateMenuBar();

    // A print job is being produced: the text must not change and the program must not end.
    bool isPrinting() const;

    // The keys that the menus own, in menu order.
    QList<QKeySequence> menuShortcuts() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Document methods (document room).
    bool querySaveChanges();
    bool saveDocument();
    void updateCaption();
    // Search method (search room): replaces every occurrence of F after the selection with R.
    void replaceAll(const std::string& F, const std::string& R);

    // Start-up and close steps filled by other rooms.
    void markUntitled();       // document room
    void openCommandLineFile(); // document room
    void openSettings();       // settings room
    void showGreeting();       // settings room
    void applySettings();      // settings room
    void writeSettings();      // settings room

    void createComponents();
    QAction* addItem(QMenu* menu, const char* name, const QString& caption, void (MainWindow::*handler)(QObject*),
                     const QKeySequence& shortcut = {}, int groupIndex = 0);
    QAction* addSeparator(QMenu* menu, const char* name, int groupIndex = 0);
    void connectShortcuts();
    void dispatchShortcut(QAction* item, QMenu* menu);
    // Runs the menu's own click handler (Edit1Click for the Edit menu); false when it failed.
    bool refreshMenu(QMenu* menu);
    void step(std::string_view name);

    MainWindowServices services_;
    std::unique_ptr<SearchCommands> search_;
    // editing room: the real services when none were given, and the commands.
    std::unique_ptr<ClipboardService> ownClipboard_;
    std::unique_ptr<FontDialogService> ownFontDialog_;
    std::unique_ptr<EditingCommands> editing_;
    // document room: the real file dialogs when none were given, and the commands.
    std::unique_ptr<FileDialogService> ownFileDialogs_;
    std::unique_ptr<DocumentCommands> document_;
    // output room: the real services when none were given, the current printer, the commands,
    // and a close or a drop that came while a job was being produced.
    std::unique_ptr<PrinterService> ownPrinters_;
    std::unique_ptr<HelpViewer> ownHelpViewer_;
    std::unique_ptr<AboutBox> ownAboutBox_;
    std::unique_ptr<CurrentPrinter> printer_;
    std::unique_ptr<OutputCommands> output_;
    bool closeAfterPrinting_ = false;
    std::vector<std::string> dropAfterPrinting_;
    // The end of the session was agreed to (the save prompt, if any, has had its answer).
    class SessionEndAnswer;
    std::unique_ptr<SessionEndAnswer> sessionEnd_;
};

// The program's main window, set before its construction runs and cleared when it is destroyed.
inline MainWindow* MainForm = nullptr;

} // namespace pomira
