// The main window: its menus, its editor and dialogs, the start-up and close order, and Exit.
#pragma once

#include "app/MainWindowServices.h"
#include "editor/view/VerticalTextEdit.h"
#include "settings/SettingsStore.h"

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

class AboutService;
class ClipboardService;
class DocumentCommands;
class EditingCommands;
class FileDialogService;
class FontDialogService;
class HelpService;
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

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Builds every component on `services` (none may be missing), then runs startUp (its failures
    // go to the error report).
    explicit MainWindow(MainWindowServices services, QWidget* parent = nullptr);
    ~MainWindow() override;

    VerticalTextEdit* editor() const { return editor_; }
    FindDialog* findDialog() const { return findDialog_; }
    ReplaceDialog* replaceDialog() const { return replaceDialog_; }
    QMenu* contextMenu() const { return contextMenu_; }
    FontDialog* fontDialog() const { return fontDialog_.get(); }
    FileDialog* openDialog() const { return openDialog_.get(); }
    // The stored settings: open from start-up until a completed close.
    SettingsStore& settings() { return settings_; }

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

    // A print job is being produced: the text must not change and the program must not end.
    bool isPrinting() const;

    // The keys that the menus own, in menu order.
    QList<QKeySequence> menuShortcuts() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void startUp();
    void open();
    void newDocument();
    void save();
    void saveAs();
    void undo();
    void cut();
    void copy();
    void paste();
    void deleteSelection();
    void selectAll();
    void toggleWordWrap();
    void showAbout();
    void showHelp();
    void setUpPrinter();
    void print();
    void find();
    void findNext();
    void insertDateTime();
    void updateEditMenu();
    void quit();
    void updateContextMenu();
    void chooseFont();
    void replace();
    void replaceFromDialog();
    // F10: the menu bar's first title becomes active, as when Alt is pressed and released alone.
    void activateMenuBar();

private:
    Application& application() const { return services_.application; }
    void findFromDialog(const FindDialog& dialog);

    // The close request's first steps: true when the window may close. Throws when the settings
    // could not be written (the window closes all the same).
    bool mayClose();

    // Start-up and close steps of the other modules.
    void markUntitled();        // document module
    void openCommandLineFile(); // document module
    void openSettings();        // settings module
    void showGreeting();        // settings module
    void applySettings();       // settings module
    void writeSettings();       // settings module

    void buildMenus();
    void buildEditor();
    void buildCommands();
    void buildContextMenu();
    void buildSearch();
    QAction* addItem(QMenu* menu, const char* name, const QString& caption, void (MainWindow::*handler)(),
                     const QKeySequence& shortcut = {});
    QAction* addSeparator(QMenu* menu, const char* name);
    void connectShortcuts();
    void dispatchShortcut(QAction* item, QMenu* menu);
    // Refreshes the items of the Edit menu before it opens or runs a key; false when that failed.
    bool refreshMenu(QMenu* menu);
    void step(std::string_view name);

    MainWindowServices services_;
    SettingsStore settings_;

    QMenuBar* menuBar_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QAction* newAction_ = nullptr;
    QAction* openAction_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* saveAsAction_ = nullptr;
    QAction* printSetupAction_ = nullptr;
    QAction* printAction_ = nullptr;
    QAction* exitAction_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* cutAction_ = nullptr;
    QAction* copyAction_ = nullptr;
    QAction* pasteAction_ = nullptr;
    QAction* deleteAction_ = nullptr;
    QAction* selectAllAction_ = nullptr;
    QAction* dateTimeAction_ = nullptr;
    QAction* wordWrapAction_ = nullptr;
    QAction* fontAction_ = nullptr;
    QMenu* searchMenu_ = nullptr;
    QAction* findAction_ = nullptr;
    QAction* findNextAction_ = nullptr;
    QAction* replaceAction_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QAction* helpTopicsAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QMenu* contextMenu_ = nullptr;
    QAction* contextUndoAction_ = nullptr;
    QAction* contextCutAction_ = nullptr;
    QAction* contextCopyAction_ = nullptr;
    QAction* contextPasteAction_ = nullptr;
    QAction* contextDeleteAction_ = nullptr;

    VerticalTextEdit* editor_ = nullptr;
    std::unique_ptr<FileDialog> openDialog_;
    std::unique_ptr<FileDialog> saveDialog_;
    std::unique_ptr<PrintDialog> printDialog_;
    std::unique_ptr<PrinterSetupDialog> printerSetupDialog_;
    FindDialog* findDialog_ = nullptr;
    ReplaceDialog* replaceDialog_ = nullptr;
    std::unique_ptr<FontDialog> fontDialog_;

    std::unique_ptr<SearchCommands> search_;
    std::unique_ptr<EditingCommands> editing_;
    std::unique_ptr<DocumentCommands> document_;
    // output module: the current printer, the commands, and a close or a drop that came while a
    // job was being produced.
    std::unique_ptr<CurrentPrinter> printer_;
    std::unique_ptr<OutputCommands> output_;
    bool closeAfterPrinting_ = false;
    std::vector<std::string> dropAfterPrinting_;
    // The end of the session was agreed to (the save prompt, if any, has had its answer).
    class SessionEndAnswer;
    std::unique_ptr<SessionEndAnswer> sessionEnd_;
};

} // namespace pomira
