// The system clipboard as the program reads it: its text in the code page, or no text at all.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace pomira {

class ClipboardService {
public:
    static constexpr std::size_t AllBytes = static_cast<std::size_t>(-1);

    virtual ~ClipboardService() = default;
    // The clipboard's text in the code page, at most its first `maxBytes` bytes (NUL bytes
    // included). Nothing when the clipboard holds no text: only a picture, only a list of
    // files, other data, or a clipboard that cannot be read.
    virtual std::optional<std::string> text(std::size_t maxBytes = AllBytes) = 0;
    // Places `text` (code-page bytes) on the clipboard as plain text.
    virtual void setText(const std::string& text) = 0;
};

} // namespace pomira
