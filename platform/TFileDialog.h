// A file dialog component of the form: its settings, the last name chosen, reused for every call.
#pragma once

#include "platform/FileDialogService.h"

#include <string>

namespace pomira {

class TFileDialog {
public:
    TFileDialog(FileDialogKind kind, FileDialogService& service, QWidget* owner = nullptr);

    FileDialogKind Kind() const { return kind_; }
    void SetOwner(QWidget* owner) { owner_ = owner; }

    // Bytes of the file system; set before Execute to propose a name, holds the choice afterwards.
    std::string FileName;
    QString Filter;
    int FilterIndex = 1;
    FileDialogOptions Options;

    // Shows the dialog. True when a name was chosen: FileName and FilterIndex then hold the choice.
    // On cancel nothing changes.
    bool Execute();

private:
    FileDialogKind kind_;
    FileDialogService& service_;
    QWidget* owner_;
    std::string lastFolder_; // where the previous choice was made; the next call starts there
};

} // namespace pomira
