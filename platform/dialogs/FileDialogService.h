// The open and save dialogs as one small interface, so that commands can be driven without a display.
#pragma once

#include <QString>

#include <optional>
#include <string>

class QWidget;

namespace pomira {

enum class FileDialogKind { Open, Save };

struct FileDialogOptions {
    bool fileMustExist = false;   // only an existing file can be chosen
    bool pathMustExist = false;   // the chosen file's folder must exist
    bool overwritePrompt = false; // ask before an existing file is replaced
    bool hideReadOnly = false;    // no read-only check box (there never is one here)
};

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    // The proposed name, as the file system's bytes: a bare name or a whole path; may be empty.
    std::string fileName;
    // The folder to start in when fileName names none (bytes); empty: the working folder.
    std::string folder;
    // As Qt writes it: "Name (patterns);;Name (patterns)".
    QString filter;
    int filterIndex = 1; // the chosen filter, counted from 1
    FileDialogOptions options;
};

struct FileDialogResult {
    std::string fileName; // the whole path, as the file system's bytes
    int filterIndex = 1;
};

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // Shows the dialog modal to `owner`; nothing when the user cancels.
    virtual std::optional<FileDialogResult> execute(const FileDialogRequest& request, QWidget* owner) = 0;
};

} // namespace pomira
