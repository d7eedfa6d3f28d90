// Page memory from anonymous mappings, grown with mremap, in huge pages where the text is large.
#include "platform/files/PageMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>

namespace pomira {

namespace {
// Gets whole pages from the kernel as private mappings: take maps them, resize lets the kernel
// extend or move the mapping, and give unmaps it. No size is recorded here, so the caller passes
// the current one back.
constexpr std::int64_t HugePage = 2 << 20;
} // namespace

std::int64_t PageMemory::roundUp(std::int64_t size)
{
    static const std::int64_t page = ::sysconf(_SC_PAGESIZE);
    // With 4096-byte pages, 1 becomes 4096, 4096 stays as it is and 4097 becomes 8192.
    return (size + page - 1) / page * page;
}

char* PageMemory::take(std::int64_t size)
{
    void* p = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    // Only a hint, so its result is ignored: the mapping works with ordinary pages too.
    if (size >= HugePage)
        ::madvise(p, static_cast<size_t>(size), MADV_HUGEPAGE);
    return static_cast<char*>(p);
}

char* PageMemory::resize(char* memory, std::int64_t size, std::int64_t newSize)
{
    void* p = ::mremap(memory, static_cast<size_t>(size), static_cast<size_t>(newSize), MREMAP_MAYMOVE);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    if (newSize >= HugePage)
        ::madvise(p, static_cast<size_t>(newSize), MADV_HUGEPAGE);
    return static_cast<char*>(p);
}

void PageMemory::give(char* memory, std::int64_t size) { ::munmap(memory, static_cast<size_t>(size)); }

} // namespace pomira
