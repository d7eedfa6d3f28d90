// Memory taken from the system in whole pages, which can grow without copying its bytes.
#pragma once

#include <cstdint>

namespace pomira {

class PageMemory {
public:
    // `size` rounded up to whole pages.
    static std::int64_t roundUp(std::int64_t size);
    // At least `size` bytes of zeroed memory (size a multiple of the page size); raises
    // std::bad_alloc when the system has none.
    static char* take(std::int64_t size);
    // The `size` bytes at `memory` as `newSize` bytes, moved when they must be; the first `size`
    // bytes are kept. Raises std::bad_alloc, leaving the old memory as it was.
    static char* resize(char* memory, std::int64_t size, std::int64_t newSize);
    static void give(char* memory, std::int64_t size);
};

} // namespace pomira
