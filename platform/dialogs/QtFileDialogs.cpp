// Open and save dialogs shown modally with Qt's own file dialog.
#include "platform/dialogs/QtFileDialogs.h"

#include "platform/dialogs/FileDialogWindow.h"
#include "platform/desktop/WindowFunctions.h"

#include <QApplication>

namespace pomira {

std::optional<FileDialogResult> QtFileDialogs::execute(const FileDialogRequest& request, QWidget* owner)
{
    FileDialogWindow dialog(request, owner ? owner : QApplication::activeWindow());
    if (execReturningFocus(dialog) != QDialog::Accepted)
        return std::nullopt;
    const std::string name = dialog.chosenFileName();
    if (name.empty())
        return std::nullopt;
    return FileDialogResult{name, dialog.chosenFilterIndex()};
}

} // namespace pomira
