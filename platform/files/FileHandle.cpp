// Whole reads of file handles, the same on every system over their positional reads.
#include "platform/files/FileHandle.h"

namespace pomira {

bool FileHandle::readAt(char* to, std::size_t n, std::int64_t offset) const
{
    std::size_t done = 0;
    while (done < n) {
        const std::int64_t r = readSome(to + done, n - done, offset + static_cast<std::int64_t>(done));
        if (r <= 0)
            return false;
        done += static_cast<std::size_t>(r);
    }
    return true;
}

std::optional<std::string> FileHandle::readAll(std::size_t limit) const
{
    std::string bytes;
    char buffer[4096];
    for (std::int64_t at = 0;;) {
        const std::int64_t r = readSome(buffer, sizeof buffer, at);
        if (r < 0)
            return std::nullopt;
        if (r == 0)
            return bytes;
        if (bytes.size() + static_cast<std::size_t>(r) > limit)
            return std::nullopt;
        bytes.append(buffer, static_cast<std::size_t>(r));
        at += r;
    }
}

} // namespace pomira
