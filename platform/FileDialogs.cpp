// Open and save dialogs shown modally with Qt's own file dialog.
#include "platform/FileDialogs.h"

#include "platform/CheckedFileDialog.h"
#include "platform/WindowFunctions.h"

#include <QApplication>

namespace pomira {

std::optional<FileDialogResult> FileDialogs::execute(const FileDialogRequest& request, QWidget* owner)
{
    CheckedFileDialog dialog(request, owner ? owner : QApplication::activeWindow());
    if (execReturningFocus(dialog) != QDialog::Accepted)
        return std::nullopt;
    const std::string name = dialog.chosenFileName();
    if (name.empty())
        return std::nullopt;
    return FileDialogResult{name, dialog.chosenFilterIndex()};
}

} // namespace pomira
