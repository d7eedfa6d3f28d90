// Page memory on Linux: anonymous mappings, grown with mremap, huge pages for large texts.
#include "editor/text/PageMemory.h"

#include <sys/mman.h>
#include <unistd.h>

namespace pomira::PageMemory {

namespace {
// Hands out private anonymous mappings whose sizes the callers must keep, since grow and release
// need them again. Blocks of 2 MiB or more also ask for huge pages.
constexpr std::int64_t HugePage = 2 << 20;
}

std::int64_t roundUp(std::int64_t n)
{
    // With 4096-byte pages, 1 gives 4096, 4096 stays and 4097 gives 8192.
    static const std::int64_t page = ::sysconf(_SC_PAGESIZE);
    return (n + page - 1) / page * page;
}

char* allocate(std::int64_t size)
{
    void* p = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    // Only advice: its result is ignored, because the block works with ordinary pages too.
    if (size >= HugePage)
        ::madvise(p, static_cast<size_t>(size), MADV_HUGEPAGE);
    return static_cast<char*>(p);
}

char* grow(char* data, std::int64_t oldSize, std::int64_t newSize)
{
    // The mapping may move, so after success only the returned pointer is valid.
    void* p = ::mremap(data, static_cast<size_t>(oldSize), static_cast<size_t>(newSize), MREMAP_MAYMOVE);
    if (p == MAP_FAILED)
        return nullptr;
    if (newSize >= HugePage)
        ::madvise(p, static_cast<size_t>(newSize), MADV_HUGEPAGE);
    return static_cast<char*>(p);
}

void release(char* data, std::int64_t size) { ::munmap(data, static_cast<size_t>(size)); }

} // namespace pomira::PageMemory
