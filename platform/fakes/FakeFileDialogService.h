// FileDialogService for tests: answers a name or cancel from a queue and records every request.
#pragma once

#include "platform/dialogs/FileDialogService.h"

#include <deque>
#include <functional>
#include <vector>

namespace pomira {

class FakeFileDialogService : public FileDialogService {
public:
    std::optional<FileDialogResult> execute(const FileDialogRequest& request, QWidget* owner) override;

    // Given in order: a name (bytes) chooses it, nothing cancels; when empty every dialog cancels.
    std::deque<std::optional<std::string>> answers;
    std::vector<FileDialogRequest> shown;
    // Runs while the dialog is "open".
    std::function<void(const FileDialogRequest&)> onShow;
};

} // namespace pomira
