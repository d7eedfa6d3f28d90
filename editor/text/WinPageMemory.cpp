// Page memory on Windows: committed VirtualAlloc blocks; growing takes a new block and copies.
#include "editor/text/PageMemory.h"

#include <windows.h>

#include <cstring>

namespace pomira::PageMemory {

// Hands out whole blocks of zeroed, committed pages, with grow built from allocate and release.
std::int64_t roundUp(std::int64_t n)
{
    static const std::int64_t page = [] {
        SYSTEM_INFO info{};
        ::GetSystemInfo(&info);
        return static_cast<std::int64_t>(info.dwPageSize);
    }();
    return (n + page - 1) / page * page;
}

char* allocate(std::int64_t size)
{
    return static_cast<char*>(::VirtualAlloc(nullptr, static_cast<SIZE_T>(size), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

char* grow(char* data, std::int64_t oldSize, std::int64_t newSize)
{
    char* grown = allocate(newSize);
    // On failure the old block is untouched and still the caller's; it is released only after the
    // copy.
    if (grown == nullptr)
        return nullptr;
    std::memcpy(grown, data, static_cast<size_t>(oldSize));
    release(data, oldSize);
    return grown;
}

// MEM_RELEASE demands size 0 and the exact address that allocate returned, so the size argument
// goes unused.
void release(char* data, std::int64_t) { ::VirtualFree(data, 0, MEM_RELEASE); }

} // namespace pomira::PageMemory
