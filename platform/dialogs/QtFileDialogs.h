// FileDialogService over the program's Qt file dialog.
#pragma once

#include "platform/dialogs/FileDialogService.h"

namespace pomira {

class QtFileDialogs : public FileDialogService {
public:
    std::optional<FileDialogResult> execute(const FileDialogRequest& request, QWidget* owner) override;
};

} // namespace pomira
