// ClipboardService for tests: the clipboard is a byte string, no text, or unreadable.
#pragma once

#include "platform/desktop/ClipboardService.h"

namespace pomira {

class FakeClipboardService : public ClipboardService {
public:
    std::optional<std::string> text(std::size_t maxBytes = AllBytes) override;
    void setText(const std::string& text) override;

    // The text in the code page; nothing stands for a picture, a file list or other data.
    std::optional<std::string> contents;
    // False: another program holds the clipboard open, so it reads as holding no text.
    bool readable = true;
};

} // namespace pomira
