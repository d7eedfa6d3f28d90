// ClipboardService over QClipboard: plain text converted to the code page, CR LF line breaks.
#pragma once

#include "platform/ClipboardService.h"

class QMimeData;

namespace pomira {

class CodePage;

class QtClipboardService : public ClipboardService {
public:
    explicit QtClipboardService(const CodePage& codePage);

    std::optional<std::string> Text(std::size_t maxBytes = AllBytes) override;
    void SetText(const std::string& text) override;

    // The plain text that `data` carries, in the code page; nothing for pictures, file lists
    // (text/uri-list without text/plain) and other formats.
    std::optional<std::string> TextOf(const QMimeData* data, std::size_t maxBytes = AllBytes) const;

private:
    const CodePage& codePage_;
};

} // namespace pomira
