// A clipboard in memory for tests.
#include "platform/fakes/FakeClipboardService.h"

namespace pomira {

std::optional<std::string> FakeClipboardService::text(std::size_t maxBytes)
{
    if (!readable || !contents)
        return std::nullopt;
    return contents->substr(0, maxBytes);
}

void FakeClipboardService::setText(const std::string& text) { contents = text; }

} // namespace pomira
