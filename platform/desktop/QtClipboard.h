// ClipboardService over QClipboard: plain text in the code page, CR LF in the program, the system's line breaks on the clipboard.
#pragma once

#include "platform/desktop/ClipboardService.h"

#include <QString>

#include <string_view>

class QMimeData;

namespace pomira {

class CodePage;

class QtClipboard : public ClipboardService {
public:
    explicit QtClipboard(const CodePage& codePage);

    std::optional<std::string> text(std::size_t maxBytes = AllBytes) override;
    void setText(const std::string& text) override;

    // The plain text that `data` carries, in the code page; nothing for pictures, file lists
    // (text/uri-list without text/plain) and other formats.
    std::optional<std::string> textOf(const QMimeData* data, std::size_t maxBytes = AllBytes) const;

    // What code-page bytes put on the clipboard become as text/plain: every line break an LF, as
    // the other programs on Linux expect (CR LF on Windows). Reading turns them back into CR LF.
    static QString toClipboardText(std::string_view bytes, const CodePage& codePage);

private:
    const CodePage& codePage_;
};

} // namespace pomira
