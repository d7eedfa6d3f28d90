// Recording file dialogs for tests.
#include "platform/fakes/FakeFileDialogService.h"

namespace pomira {

// Records the request, runs onShow, then takes the next answer, so onShow can still queue the one
// used.
std::optional<FileDialogResult> FakeFileDialogService::execute(const FileDialogRequest& request, QWidget*)
{
    shown.push_back(request);
    if (onShow)
        onShow(request);
    if (answers.empty())
        return std::nullopt;
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    if (!answer)
        return std::nullopt;
    // The filter comes back as requested.
    return FileDialogResult{*answer, request.filterIndex};
}

} // namespace pomira
