// A reusable file dialog component over the dialog service.
#include "platform/TFileDialog.h"

namespace pomira {

// Execute copies the public settings into a request and, only when a name comes back, stores the
// choice in them and remembers its folder for the next call.
TFileDialog::TFileDialog(FileDialogKind kind, FileDialogService& service, QWidget* owner)
    : kind_(kind), service_(service), owner_(owner)
{
}

bool TFileDialog::Execute()
{
    FileDialogRequest request;
    request.kind = kind_;
    request.fileName = FileName;
    request.folder = lastFolder_;
    request.filter = Filter;
    request.filterIndex = FilterIndex;
    request.options = Options;
    const std::optional<FileDialogResult> result = service_.execute(request, owner_);
    if (!result)
        return false;
    FileName = result->fileName;
    FilterIndex = result->filterIndex;
    const size_t slash = FileName.rfind('/');
    // "/a/b.txt" leaves "/a"; "/b.txt" leaves "/" rather than an empty folder.
    if (slash != std::string::npos)
        lastFolder_ = slash == 0 ? std::string("/") : FileName.substr(0, slash);
    return true;
}

} // namespace pomira
