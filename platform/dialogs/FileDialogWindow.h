// The program's file dialog: Qt's own (not the desktop's) dialog that also insists on an existing folder.
#pragma once

#include "platform/dialogs/FileDialogService.h"

#include <QFileDialog>

namespace pomira {

class FileDialogWindow : public QFileDialog {
    Q_OBJECT
public:
    FileDialogWindow(const FileDialogRequest& request, QWidget* owner);

    // The chosen name as file-system bytes; the proposal's own bytes when it was kept unchanged.
    std::string chosenFileName() const;
    int chosenFilterIndex() const;

    // Shown when the folder of a name to save does not exist (the dialog stays open).
    static QString missingFolderText(const QString& folder);

public slots:
    void accept() override;

private:
    FileDialogRequest request_;
    QString proposedPath_; // what the proposal looks like in the dialog, as a whole path
};

} // namespace pomira
