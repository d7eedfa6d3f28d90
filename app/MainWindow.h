// The main window: its menus, its editor and dialogs, the start-up and close order, and Exit.
#pragma once

#include "app/MainWindowServices.h"
#include "app/MenuTable.h"
#include "editing/EditingCommands.h"
#include "editor/view/VerticalTextEdit.h"
#include "settings/SettingsStore.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QMenu;

namespace pomira {

class DocumentCommands;
class MenuShortcuts;
class OutputCommands;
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

    // Print: the output module's command; a close or a drop that came while the job was being
    // produced runs once it is spooled.
    void print();
    // Exit closes the window exactly as the close box does, so unsaved text is never lost silently.
    void quit();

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

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // A menu whose Edit items follow the editor and the clipboard, refreshed before it opens.
    struct RefreshedMenu {
        QMenu* menu;
        EditingMenuItems items;
    };

    Application& application() const { return services_.application; }

    void startUp();
    // The close request's first steps: true when the window may close. Throws when the settings
    // could not be written (the window closes all the same).
    bool mayClose();
    void step(std::string_view name);

    void buildWindow();
    void buildEditor();
    void buildCommands();
    void buildSearch();
    // The menus and their items from MenuTable, their keys and the F10 key; the items run their
    // commands once those exist (connectMenus).
    void buildMenus();
    QMenu* buildMenu(QMenu* menu, const MenuTable::Menu& table);
    void connectMenus();
    void connectMenu(const QMenu& menu, const MenuTable::Menu& table);
    // The command bound to the object it runs on.
    std::function<void()> commandOf(const MenuTable::Command& command);
    DocumentCommands* targetOf(void (DocumentCommands::*)()) const;
    EditingCommands* targetOf(void (EditingCommands::*)()) const;
    SearchCommands* targetOf(void (SearchCommands::*)()) const;
    OutputCommands* targetOf(void (OutputCommands::*)()) const;
    MainWindow* targetOf(void (MainWindow::*)());
    // Refreshes the Edit items of `menu` before it opens or runs a key; false when that failed.
    bool refreshMenu(QMenu& menu);
    // F10: the menu bar's first title becomes active, as when Alt is pressed and released alone.
    void activateMenuBar();

    MainWindowServices services_;
    SettingsStore settings_;

    std::vector<RefreshedMenu> refreshedMenus_;
    QAction* wordWrapItem_ = nullptr;
    QMenu* contextMenu_ = nullptr;
    std::unique_ptr<MenuShortcuts> shortcuts_;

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
