// The main window's open or save dialog: its settings, the last name chosen, reused for every call.
#pragma once

#include "platform/dialogs/FileDialogService.h"

#include <string>

namespace pomira {

class FileDialog {
public:
    FileDialog(FileDialogKind kind, FileDialogService& service, QWidget* owner = nullptr);

    FileDialogKind kind() const { return kind_; }

    // Bytes of the file system; set before execute() to propose a name, holds the choice afterwards.
    std::string fileName;
    QString filter;
    int filterIndex = 1;
    FileDialogOptions options;

    // Shows the dialog. True when a name was chosen: fileName and filterIndex then hold the choice.
    // On cancel nothing changes.
    bool execute();

private:
    FileDialogKind kind_;
    FileDialogService& service_;
    QWidget* owner_;
    std::string lastFolder_; // where the previous choice was made; the next call starts there
};

} // namespace pomira
