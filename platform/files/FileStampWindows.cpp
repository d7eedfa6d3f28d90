// File stamps on Windows, from the file's status.
#include "platform/files/FileStamp.h"

#include "platform/files/FileStatus.h"

namespace pomira {

bool FileStamp::changedAt(const std::string& path) const
{
    if (!known)
        return false;
    const FileStatus now = FileStatus::ofPath(path);
    return now.exists() && now.stamp != *this;
}

} // namespace pomira
