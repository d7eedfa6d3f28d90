// What a running print job tells between its pages, for a progress window of the layer above.
#pragma once

#include <cstdint>

namespace pomira {

class PrintProgress {
public:
    virtual ~PrintProgress() = default;
    // The printer has taken the job; the pages are laid out from here on.
    virtual void jobStarted() = 0;
    // Page `page` (from 0) starts with `printed` of the text's `total` bytes on the pages before it.
    virtual void pageStarting(int page, std::int64_t printed, std::int64_t total) = 0;
};

} // namespace pomira
