// New, Open, Save, Save As, drops, the command line and the close guard of the one document.
#include "document/DocumentCommands.h"

#include "document/FileNameRules.h"
#include "editor/TRichEdit.h"
#include "platform/Exception.h"
#include "platform/FileSystemName.h"
#include "platform/Format.h"
#include "platform/TApplication.h"
#include "platform/TFileDialog.h"
#include "platform/WindowFunctions.h"

#include <QWidget>

#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace pomira {

namespace {

const QString kFilter = QStringLiteral("ﾃｷｽﾄ文書 (*.txt);;すべてのﾌｧｲﾙ (*.*) (*)");

// Drawing of the window stays off while this lives, also when the work in between fails.
class DrawingLock {
public:
    explicit DrawingLock(QWidget& window) { LockWindowUpdate(&window); }
    ~DrawingLock() { LockWindowUpdate(nullptr); }
    DrawingLock(const DrawingLock&) = delete;
    DrawingLock& operator=(const DrawingLock&) = delete;
};

} // namespace

DocumentCommands::DocumentCommands(QWidget& form, TRichEdit& edit, TApplication& application, TFileDialog& openDialog,
                                   TFileDialog& saveDialog, const CodePage& codePage)
    : form_(form), edit_(edit), application_(application), openDialog_(openDialog), saveDialog_(saveDialog),
      codePage_(codePage), fileName_(UntitledFileName(codePage))
{
}

void DocumentCommands::SetUpOpenDialog(TFileDialog& dialog)
{
    dialog.Filter = kFilter;
    dialog.FilterIndex = 1;
    dialog.Options = FileDialogOptions{};
    dialog.Options.hideReadOnly = true;
    dialog.Options.fileMustExist = true;
}

void DocumentCommands::SetUpSaveDialog(TFileDialog& dialog)
{
    dialog.Filter = kFilter;
    dialog.FilterIndex = 1;
    dialog.Options = FileDialogOptions{};
    dialog.Options.overwritePrompt = true;
    dialog.Options.hideReadOnly = true;
    dialog.Options.pathMustExist = true;
}

bool DocumentCommands::Untitled() const { return fileName_ == UntitledFileName(codePage_); }

void DocumentCommands::UpdateCaption()
{
    form_.setWindowTitle(EscapeWindowTitle(WindowCaption(fileName_, codePage_)));
    application_.SetTitle(ApplicationTitle(fileName_, codePage_));
}

bool DocumentCommands::QuerySaveChanges()
{
    const MessageAnswer answer = application_.MessageBox(SaveChangesPrompt(fileName_, codePage_), QStringLiteral("ﾎﾟﾐﾗ"),
                                                         MessageButtons::YesNoCancel, MessageIcon::Warning,
                                                         MessageAnswer::Yes);
    switch (answer) {
    case MessageAnswer::Yes: return SaveDocument();
    case MessageAnswer::No: return true;
    default: return false;
    }
}

bool DocumentCommands::SaveDocument()
{
    if (!Untitled()) {
        SaveTo(fileName_);
        edit_.SetModified(false);
        return true;
    }
    saveDialog_.FileName = fileName_ + ".txt";
    if (!saveDialog_.Execute())
        return false;
    const std::string name = saveDialog_.FileName;
    SaveTo(name);
    edit_.SetModified(false);
    fileName_ = name;
    UpdateCaption();
    return true;
}

void DocumentCommands::ResetDocument()
{
    edit_.Lines().Clear();
    fileName_ = UntitledFileName(codePage_);
    UpdateCaption();
    edit_.SetModified(false);
}

void DocumentCommands::New1Click()
{
    if (!edit_.Modified() || QuerySaveChanges())
        ResetDocument();
}

void DocumentCommands::Open1Click()
{
    if (edit_.Modified() && !QuerySaveChanges())
        return;
    // The dialog starts at the document, also when it came from the command line or a drop or was
    // last saved elsewhere; an untitled one starts at the dialog's previous choice.
    const std::string previousChoice = openDialog_.FileName;
    if (!Untitled()) {
        std::error_code error;
        const std::filesystem::path whole = std::filesystem::absolute(fileName_, error);
        openDialog_.FileName = error ? fileName_ : whole.string();
    }
    if (!openDialog_.Execute()) {
        openDialog_.FileName = previousChoice;
        return;
    }
    const std::string name = openDialog_.FileName;
    {
        DrawingLock lock(form_);
        LoadFrom(name);
    }
    fileName_ = name;
    UpdateCaption();
    edit_.SetModified(false);
}

void DocumentCommands::Save1Click() { SaveDocument(); }

void DocumentCommands::SaveAs1Click()
{
    saveDialog_.FileName = SaveAsProposal(fileName_, codePage_);
    if (!saveDialog_.Execute())
        return;
    const std::string name = saveDialog_.FileName;
    SaveTo(name);
    edit_.SetModified(false);
    fileName_ = name;
    UpdateCaption();
}

void DocumentCommands::WMDropFiles(const std::vector<std::string>& files)
{
    if (files.empty())
        return;
    const std::string name = files.front();
    if (edit_.Modified() && !QuerySaveChanges())
        return;
    LoadFrom(name);
    fileName_ = name;
    UpdateCaption();
    edit_.SetModified(false);
}

void DocumentCommands::MarkUntitled()
{
    fileName_ = UntitledFileName(codePage_);
    UpdateCaption();
    edit_.SetModified(false);
}

void DocumentCommands::OpenCommandLineFile(const std::string& argument)
{
    if (argument.empty())
        return;
    LoadFrom(argument);
    fileName_ = argument;
    UpdateCaption();
}

bool DocumentCommands::CloseQuery() { return !edit_.Modified() || QuerySaveChanges(); }

void DocumentCommands::LoadFrom(const std::string& name) { edit_.Lines().LoadFromFile(name); }

void DocumentCommands::SaveTo(const std::string& name)
{
    // A file without any write permission is read-only for everybody, the administrator included:
    // saving over it must not succeed just because the user has the rights to override it.
    struct stat st{};
    if (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throw Exception(Format(u"ﾌｧｲﾙ %s を作成できません", {FileSystemDisplayName(name, codePage_)}));
    edit_.Lines().SaveToFile(name);
}

} // namespace pomira
