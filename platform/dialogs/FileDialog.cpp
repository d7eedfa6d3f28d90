// A reusable file dialog component over the dialog service.
#include "platform/dialogs/FileDialog.h"

namespace pomira {

// Carries the name, filter and folder from one call to the next: `execute()` copies them into a
// request and writes them back only after a choice.
FileDialog::FileDialog(FileDialogKind kind, FileDialogService& service, QWidget* owner)
    : kind_(kind), service_(service), owner_(owner)
{
}

bool FileDialog::execute()
{
    FileDialogRequest request;
    request.kind = kind_;
    request.fileName = fileName;
    request.folder = lastFolder_;
    request.filter = filter;
    request.filterIndex = filterIndex;
    request.options = options;
    const std::optional<FileDialogResult> result = service_.execute(request, owner_);
    if (!result)
        return false;
    fileName = result->fileName;
    filterIndex = result->filterIndex;
    const size_t slash = fileName.rfind('/');
    // For "/a.txt" the slash is at 0 and cutting there would leave an empty folder, which the
    // request takes as the working folder.
    if (slash != std::string::npos)
        lastFolder_ = slash == 0 ? std::string("/") : fileName.substr(0, slash);
    return true;
}

} // namespace pomira
