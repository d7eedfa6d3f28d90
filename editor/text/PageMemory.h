// Memory for the text in whole pages taken straight from the system (mmap on Linux, VirtualAlloc
// on Windows), so that a large text never sits in the C library's heap.
#pragma once

#include <cstdint>

namespace pomira::PageMemory {

// `size` rounded up to whole pages.
std::int64_t roundUp(std::int64_t size);
// A zeroed block of `size` bytes (whole pages); null when the system has no room.
char* allocate(std::int64_t size);
// The block `data` of `oldSize` bytes grown to `newSize` with its bytes kept, perhaps moved; null
// (and `data` untouched) when the system has no room.
char* grow(char* data, std::int64_t oldSize, std::int64_t newSize);
void release(char* data, std::int64_t size);

} // namespace pomira::PageMemory
