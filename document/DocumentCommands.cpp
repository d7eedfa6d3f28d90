// New, Open, Save, Save As, drops, the command line and the close guard of the one document.
#include "document/DocumentCommands.h"
#include "editor/view/WaitCursor.h"

#include "document/FileMessages.h"
#include "document/FileNameRules.h"
#include "document/InterruptedSaveNotices.h"
#include "editor/view/VerticalTextEdit.h"
#include "platform/Exception.h"
#include "platform/desktop/FileSystemName.h"
#include "platform/text/Format.h"
#include "platform/desktop/Application.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/desktop/DrawingLock.h"
#include "platform/files/FilePath.h"
#include "platform/files/FileStatus.h"

#include <QGuiApplication>
#include <QWidget>


namespace pomira {

namespace {

// Carries the commands that open or save the document through one order of steps: settle unsaved
// changes, choose a name, read or write through file_, and only then change fileName_, the
// captions and the modified flag. Loading and saving throw on failure, so those last steps are
// skipped and the old name stays in force. No flag records that a document is untitled; comparing
// fileName_ with the marker decides it. Questions to the user come before the call that writes,
// since saveTo itself asks nothing.
const QString kFilter = QStringLiteral("ﾃｷｽﾄ文書 (*.txt);;すべてのﾌｧｲﾙ (*.*) (*)");

} // namespace

// Holds its arguments by reference, so they must outlive this object. The name starts as the
// untitled marker, but no caption is set until updateCaption runs.
DocumentCommands::DocumentCommands(QWidget& window, VerticalTextEdit& edit, Application& application, FileDialog& openDialog,
                                   FileDialog& saveDialog, const CodePage& codePage)
    : window_(window), edit_(edit), application_(application), openDialog_(openDialog), saveDialog_(saveDialog),
      codePage_(codePage), file_(edit.document()), fileName_(untitledFileName(codePage))
{
}

void DocumentCommands::setUpOpenDialog(FileDialog& dialog)
{
    dialog.filter = kFilter;
    dialog.filterIndex = 1;
    // Fresh options drop whatever was set on the dialog before, so the result doesn't depend on
    // its earlier use.
    dialog.options = FileDialogOptions{};
    dialog.options.hideReadOnly = true;
    dialog.options.fileMustExist = true;
}

void DocumentCommands::setUpSaveDialog(FileDialog& dialog)
{
    dialog.filter = kFilter;
    dialog.filterIndex = 1;
    dialog.options = FileDialogOptions{};
    // The untitled branch of saveDocument writes over an existing file without a question of its
    // own and leaves that question to the dialog.
    dialog.options.overwritePrompt = true;
    dialog.options.hideReadOnly = true;
    dialog.options.pathMustExist = true;
}

bool DocumentCommands::isUntitled() const { return fileName_ == untitledFileName(codePage_); }

void DocumentCommands::updateCaption()
{
    window_.setWindowTitle(escapeWindowTitle(windowCaption(fileName_, codePage_)));
    application_.setTitle(applicationTitle(fileName_, codePage_));
}

bool DocumentCommands::querySaveChanges()
{
    const MessageAnswer answer = application_.messageBox(saveChangesPrompt(fileName_, codePage_), QStringLiteral("ﾎﾟﾐﾗ"),
                                                         MessageButtons::YesNoCancel, MessageIcon::Warning,
                                                         MessageAnswer::Yes);
    switch (answer) {
    // The save's own result is passed on, so cancelling the name dialog also stops the command
    // that asked. An exception from the save stops it too.
    case MessageAnswer::Yes: return saveDocument();
    case MessageAnswer::No: return true;
    // Cancel, and any answer other than Yes or No, keeps the document open.
    default: return false;
    }
}

bool DocumentCommands::saveDocument()
{
    if (!isUntitled()) {
        if (!mayOverwrite(fileName_))
            return false;
        saveTo(fileName_);
        edit_.setModified(false);
        return true;
    }
    // The name is the bare marker here, so the extension can be added without looking for one.
    saveDialog_.fileName = fileName_ + ".txt";
    if (!saveDialog_.execute())
        return false;
    const std::string name = saveDialog_.fileName;
    saveTo(name);
    edit_.setModified(false);
    fileName_ = name;
    updateCaption();
    return true;
}

void DocumentCommands::resetDocument()
{
    edit_.clear();
    file_.forget();
    fileName_ = untitledFileName(codePage_);
    updateCaption();
    // Comes last so that the emptied document ends up unmodified, whatever the steps before did to
    // the flag.
    edit_.setModified(false);
}

void DocumentCommands::newDocument()
{
    if (!edit_.isModified() || querySaveChanges())
        resetDocument();
}

void DocumentCommands::open()
{
    if (edit_.isModified() && !querySaveChanges())
        return;
    // The dialog starts at the document, also when it came from the command line or a drop or was
    // last saved elsewhere; an untitled one starts at the dialog's previous choice.
    const std::string previousChoice = openDialog_.fileName;
    if (!isUntitled())
        openDialog_.fileName = FilePath::absolute(fileName_);
    if (!openDialog_.execute()) {
        // Undoes the path put in above; otherwise a later untitled document would start there
        // instead of at the last real choice.
        openDialog_.fileName = previousChoice;
        return;
    }
    const std::string name = openDialog_.fileName;
    // Its box, if it has one, shows before the window stops drawing.
    completeInterruptedSaveOf(name, application_);
    {
        // Calls load rather than loadFrom, which could show its box while drawing is locked. The
        // block ends the lock before the caption changes.
        DrawingLock lock(window_);
        load(name);
    }
    fileName_ = name;
    updateCaption();
    edit_.setModified(false);
}

void DocumentCommands::save() { saveDocument(); }

void DocumentCommands::saveAs()
{
    saveDialog_.fileName = saveAsProposal(fileName_, codePage_);
    if (!saveDialog_.execute())
        return;
    const std::string name = saveDialog_.fileName;
    // A recorded state to compare with disk belongs to this document's own file, so a different
    // target skips mayOverwrite and relies on the dialog's overwrite prompt.
    if (isDocumentFile(name) && !mayOverwrite(name))
        return;
    saveTo(name);
    edit_.setModified(false);
    fileName_ = name;
    updateCaption();
}

void DocumentCommands::openDroppedFiles(const std::vector<std::string>& files)
{
    // Needed before front(), which is undefined on an empty vector.
    if (files.empty())
        return;
    const std::string name = files.front();
    if (edit_.isModified() && !querySaveChanges())
        return;
    loadFrom(name);
    fileName_ = name;
    updateCaption();
    edit_.setModified(false);
}

void DocumentCommands::markUntitled()
{
    // Unlike resetDocument, this leaves the text and the state in file_ alone.
    fileName_ = untitledFileName(codePage_);
    updateCaption();
    edit_.setModified(false);
}

void DocumentCommands::openCommandLineFile(const std::string& argument)
{
    if (argument.empty())
        return;
    loadFrom(argument);
    fileName_ = argument;
    updateCaption();
}

bool DocumentCommands::closeQuery() { return !edit_.isModified() || querySaveChanges(); }

void DocumentCommands::loadFrom(const std::string& name)
{
    // Must precede the load, which would otherwise read the file as the interrupted save left it.
    completeInterruptedSaveOf(name, application_);
    load(name);
}

void DocumentCommands::load(const std::string& name)
{
    const WaitCursor wait;
    withFileMessages([&] { file_.load(name); });
}

bool DocumentCommands::isDocumentFile(const std::string& name) const
{
    if (isUntitled())
        return false;
    // Equal names settle it without asking the disk, even when the file has since been deleted.
    if (name == fileName_)
        return true;
    const FileStatus chosen = FileStatus::ofPath(name);
    const FileStatus own = FileStatus::ofPath(fileName_);
    // Catches another path to the same file, such as ./a.txt for a.txt. Both must exist to be
    // compared.
    return chosen.exists() && own.exists() && chosen.sameFile(own);
}

bool DocumentCommands::mayOverwrite(const std::string& name)
{
    if (!file_.changedOnDisk(name))
        return true;
    // No is the default answer, and anything but an explicit Yes refuses the save.
    return application_.messageBox(changedOnDiskPrompt(fileName_, codePage_), QStringLiteral("ﾎﾟﾐﾗ"), MessageButtons::YesNo,
                                   MessageIcon::Warning, MessageAnswer::No) == MessageAnswer::Yes;
}

void DocumentCommands::saveTo(const std::string& name)
{
    // A file without any write permission is read-only for everybody, the administrator included:
    // saving over it must not succeed just because the user has the rights to override it.
    if (const FileStatus st = FileStatus::ofPath(name); st.isRegular() && st.readOnly)
        throw Exception(formatMessage(u"ﾌｧｲﾙ %s を作成できません", {fileSystemDisplayName(name, codePage_)}));
    const WaitCursor wait;
    withFileMessages([&] { file_.save(name); });
}

} // namespace pomira
