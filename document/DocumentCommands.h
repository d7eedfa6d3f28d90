// The document of the main window: its name, caption, save prompt and the file commands.
#pragma once

#include "editor/file/DocumentFile.h"
#include "platform/text/CodePage.h"

#include <string>
#include <vector>

class QWidget;

namespace pomira {

class Application;
class FileDialog;
class VerticalTextEdit;

// Every command raises pomira::Exception on a file error and leaves the name, both captions and
// the modified flag as they were; the main window's handlers pass it on to the error report.
class DocumentCommands {
public:
    DocumentCommands(QWidget& window, VerticalTextEdit& edit, Application& application, FileDialog& openDialog,
                     FileDialog& saveDialog, const CodePage& codePage);

    // The filters and options of the open and save dialogs.
    static void setUpOpenDialog(FileDialog& dialog);
    static void setUpSaveDialog(FileDialog& dialog);

    // The document's name as the file system's bytes, or the untitled marker.
    const std::string& fileName() const { return fileName_; }
    bool isUntitled() const;

    // Caption: the whole name + " - ﾎﾟﾐﾗ"; application title: its last component + " - ﾎﾟﾐﾗ".
    void updateCaption();
    // Asks whether to save the changes. True: the caller may go on (saved, or not to be saved).
    bool querySaveChanges();
    // Saves under the name, asking for one when untitled. False when the name dialog was cancelled,
    // or when another program changed the file and the user chose not to write over it.
    bool saveDocument();
    // Empty, untitled, unchanged.
    void resetDocument();

    void newDocument();
    void open();
    void save();
    void saveAs();
    // Files dropped onto the window: the first is opened, the rest are ignored.
    void openDroppedFiles(const std::vector<std::string>& files);

    // Start-up: the document becomes untitled and unchanged.
    void markUntitled();
    // Start-up: loads the file that the first argument names, when it is not empty; the name
    // stays exactly as typed.
    void openCommandLineFile(const std::string& argument);
    // The first step of closing: true when the window may close.
    bool closeQuery();

private:
    // True when `name` is the file of this named document (the same name, or the same file).
    bool isDocumentFile(const std::string& name) const;
    // Asks before a save writes over the document's file that another program has changed since
    // it was loaded or last saved; true when the save may go on.
    bool mayOverwrite(const std::string& name);
    void saveTo(const std::string& name);
    // Completes an interrupted save of the file (and says so), then loads it.
    void loadFrom(const std::string& name);
    void load(const std::string& name);

    QWidget& window_;
    VerticalTextEdit& edit_;
    Application& application_;
    FileDialog& openDialog_;
    FileDialog& saveDialog_;
    const CodePage& codePage_;
    DocumentFile file_;
    std::string fileName_;
};

} // namespace pomira
