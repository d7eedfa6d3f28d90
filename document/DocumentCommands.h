// The document of the main window: its name, caption, save prompt and the file commands.
#pragma once

#include "platform/CodePage.h"

#include <string>
#include <vector>

class QWidget;

namespace pomira {

class TApplication;
class TFileDialog;
class TRichEdit;

// Every command raises pomira::Exception on a file error and leaves the name, both captions and
// the modified flag as they were; the form's handlers pass it on to the error report.
class DocumentCommands {
public:
    DocumentCommands(QWidget& form, TRichEdit& edit, TApplication& application, TFileDialog& openDialog,
                     TFileDialog& saveDialog, const CodePage& codePage = CodePage::current());

    // The form description's settings of the two dialogs.
    static void SetUpOpenDialog(TFileDialog& dialog);
    static void SetUpSaveDialog(TFileDialog& dialog);

    // The document's name as the file system's bytes, or the untitled marker.
    const std::string& FileName() const { return fileName_; }
    bool Untitled() const;

    // Caption: the whole name + " - ﾎﾟﾐﾗ"; application title: its last component + " - ﾎﾟﾐﾗ".
    void UpdateCaption();
    // Asks whether to save the changes. True: the caller may go on (saved, or not to be saved).
    bool QuerySaveChanges();
    // Saves under the name, asking for one when untitled. False when the name dialog was cancelled.
    bool SaveDocument();
    // Empty, untitled, unchanged.
    void ResetDocument();

    void New1Click();
    void Open1Click();
    void Save1Click();
    void SaveAs1Click();
    // Files dropped onto the window: the first is opened, the rest are ignored.
    void WMDropFiles(const std::vector<std::string>& files);

    // Start-up: the document becomes untitled and unchanged.
    void MarkUntitled();
    // Start-up: loads the file that the first argument names, when it is not empty; the name
    // stays exactly as typed.
    void OpenCommandLineFile(const std::string& argument);
    // The first step of closing: true when the window may close.
    bool CloseQuery();

private:
    void SaveTo(const std::string& name);
    void LoadFrom(const std::string& name);

    QWidget& form_;
    TRichEdit& edit_;
    TApplication& application_;
    TFileDialog& openDialog_;
    TFileDialog& saveDialog_;
    const CodePage& codePage_;
    std::string fileName_;
};

} // namespace pomira
