// The main window: its menus, its editor and dialogs, the start-up and close order, and Exit.
#pragma once

#include "app/MainFormServices.h"
#include "editor/TRichEdit.h"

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
class TApplication;
class TFileDialog;
class TFindDialog;
class TFontDialog;
class TPrintDialog;
class TPrinter;
class TPrinterSetupDialog;
class TReplaceDialog;

// What a close request does with the window once FormClose has run.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Builds every component, then runs FormCreate (its failures go to the error report).
    explicit TMainForm(MainFormServices services, QWidget* parent = nullptr);
    ~TMainForm() override;

    TApplication& Application() const { return services_.application; }
    const MainFormServices& Services() const { return services_; }

    // The menu group of an item (kept from the form description; it has no visible effect).
    static int GroupIndex(const QAction* item);

    // The components, in the order of the form description.
    QMenuBar* MainMenu = nullptr;
    QMenu* File1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* N1 = nullptr;
    QAction* PrintSetup1 = nullptr;
    QAction* Print1 = nullptr;
    QAction* N2 = nullptr;
    QAction* SaveAs1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* New1 = nullptr;
    QMenu* Edit1 = nullptr;
    QAction* Paste1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Cut1 = nullptr;
    QAction* N5 = nullptr;
    QAction* Undo1 = nullptr;
    QAction* Delete1 = nullptr;
    QAction* N3 = nullptr;
    QAction* SelectAll1 = nullptr;
    QAction* DateTime1 = nullptr;
    QAction* N4 = nullptr;
    QAction* WordWrap1 = nullptr;
    QMenu* Find1 = nullptr;
    QAction* FindText1 = nullptr;
    QAction* Next1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* SearchforHelpOn1 = nullptr;
    QAction* N6 = nullptr;
    QAction* About1 = nullptr;
    TRichEdit* Edit = nullptr;
    std::unique_ptr<TFileDialog> OpenDialog;
    std::unique_ptr<TFileDialog> SaveDialog;
    std::unique_ptr<TPrintDialog> PrintDialog;
    std::unique_ptr<TPrinterSetupDialog> PrinterSetupDialog;
    TFindDialog* FindDialog = nullptr;
    std::unique_ptr<TFontDialog> FontDialog;
    QMenu* PopupMenu = nullptr;
    QAction* Undo2 = nullptr;
    QAction* N7 = nullptr;
    QAction* Cut2 = nullptr;
    QAction* Copy2 = nullptr;
    QAction* Paste2 = nullptr;
    QAction* Delete2 = nullptr;
    QAction* N8 = nullptr;
    QAction* Font1 = nullptr;
    TReplaceDialog* ReplaceDialog = nullptr;
    QAction* Replace1 = nullptr;

    // Event handlers.
    void FormCreate(QObject* Sender);
    void Open1Click(QObject* Sender);
    void New1Click(QObject* Sender);
    void Save1Click(QObject* Sender);
    void SaveAs1Click(QObject* Sender);
    void Undo1Click(QObject* Sender);
    void Cut1Click(QObject* Sender);
    void Copy1Click(QObject* Sender);
    void Paste1Click(QObject* Sender);
    void Delete1Click(QObject* Sender);
    void SelectAll1Click(QObject* Sender);
    void WordWrap1Click(QObject* Sender);
    void About1Click(QObject* Sender);
    void SearchforHelpOn1Click(QObject* Sender);
    void PrintSetup1Click(QObject* Sender);
    void Print1Click(QObject* Sender);
    void FindText1Click(QObject* Sender);
    void FindDialogFind(QObject* Sender);
    void Next1Click(QObject* Sender);
    void DateTime1Click(QObject* Sender);
    void Edit1Click(QObject* Sender);
    void Exit1Click(QObject* Sender);
    void FormClose(QObject* Sender, TCloseAction& Action);
    void PopupMenuPopup(QObject* Sender);
    void Font1Click(QObject* Sender);
    void Replace1Click(QObject* Sender);
    void ReplaceDialogReplace(QObject* Sender);

    // The document's name: the file system's bytes of its path, or the untitled marker "無題".
    const std::string& FileName() const;

    // Local files dropped onto the window (only the first one is opened).
    void WMDropFiles(const std::vector<std::string>& files);

    // The session is ending: true when the program may end (asks to save modified text when the
    // session manager allows interaction).
    bool QueryEndSession(bool allowsInteraction);
    // The session manager asks whether the program may end (QGuiApplication::commitDataRequest).
    // Asked once per session end: the close that follows, or a second request, does not ask again
    // unless the text changed in between.
    void CommitData(SessionManager& manager);

    // F10: the menu bar's first title becomes active, as when Alt is pressed and released alone.
    void ActivateMenuBar();

    // A print job is being produced: the text must not change and the program must not end.
    bool Printing() const;

    // The keys that the menus own, in menu order.
    QList<QKeySequence> MenuShortcuts() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Document methods (document room).
    bool QuerySaveChanges();
    bool SaveDocument();
    void UpdateCaption();
    // Search method (search room): replaces every occurrence of F after the selection with R.
    void ReplaceAll(const std::string& F, const std::string& R);

    // Start-up and close steps filled by other rooms.
    void MarkUntitled();       // document room
    void OpenCommandLineFile(); // document room
    void OpenSettings();       // settings room
    void ShowGreeting();       // settings room
    void ApplySettings();      // settings room
    void WriteSettings();      // settings room

    void CreateComponents();
    QAction* AddItem(QMenu* menu, const char* name, const QString& caption, void (TMainForm::*handler)(QObject*),
                     const QKeySequence& shortcut = {}, int groupIndex = 0);
    QAction* AddSeparator(QMenu* menu, const char* name, int groupIndex = 0);
    void ConnectShortcuts();
    void DispatchShortcut(QAction* item, QMenu* menu);
    // Runs the menu's own click handler (Edit1Click for the Edit menu); false when it failed.
    bool RunMenuClick(QMenu* menu);
    void Step(std::string_view name);

    MainFormServices services_;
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
    std::unique_ptr<TPrinter> printer_;
    std::unique_ptr<OutputCommands> output_;
    bool closeAfterPrinting_ = false;
    std::vector<std::string> dropAfterPrinting_;
    // The end of the session was agreed to (the save prompt, if any, has had its answer).
    class SessionEndAnswer;
    std::unique_ptr<SessionEndAnswer> sessionEnd_;
};

// The program's main window, set before its construction runs and cleared when it is destroyed.
inline TMainForm* MainForm = nullptr;

} // namespace pomira
