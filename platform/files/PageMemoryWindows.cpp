// Page memory on Windows: committed VirtualAlloc blocks; growing takes a new block and copies.
#include "platform/files/PageMemory.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace pomira {

// Commits zeroed pages for each block and grows one by taking a second, copying and releasing the
// first, so both exist at once during a resize.
std::int64_t PageMemory::roundUp(std::int64_t size)
{
    static const std::int64_t page = [] {
        SYSTEM_INFO info{};
        ::GetSystemInfo(&info);
        return static_cast<std::int64_t>(info.dwPageSize);
    }();
    return (size + page - 1) / page * page;
}

char* PageMemory::take(std::int64_t size)
{
    void* p = ::VirtualAlloc(nullptr, static_cast<SIZE_T>(size), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (p == nullptr)
        throw std::bad_alloc();
    return static_cast<char*>(p);
}

char* PageMemory::resize(char* memory, std::int64_t size, std::int64_t newSize)
{
    // Taken before the old block is touched, so a throw here leaves that block usable.
    char* grown = take(newSize);
    std::memcpy(grown, memory, static_cast<size_t>(std::min(size, newSize)));
    give(memory, size);
    return grown;
}

// MEM_RELEASE requires a size of 0 and the address that VirtualAlloc returned, and frees the whole
// block.
void PageMemory::give(char* memory, std::int64_t) { ::VirtualFree(memory, 0, MEM_RELEASE); }

} // namespace pomira
