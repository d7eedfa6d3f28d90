// Saves that a kill or a power cut stopped: completed, and what they left removed, at the next open or start.
#pragma once

#include "platform/files/WriteHooks.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pomira {

class InterruptedSaves {
public:
    // Where records of in-place saves go when the file's folder takes no new files, and where
    // the notes of running saves are: $XDG_CACHE_HOME/pomira, or ~/.cache/pomira.
    static std::string cacheFolder();

    // At start: completes the saves whose records lie in the cache folder or beside the files
    // that the notes of killed saves name, and removes what those saves left. Returns the names
    // of the files whose saves it completed, as the user named them when saving.
    static std::vector<std::string> completeAll(const WriteHooks& hooks = {});
    // Before the file at `path` is opened: the same for that file's records, wherever they lie.
    // True when a save of it was completed.
    static bool completeFor(const std::string& path, const WriteHooks& hooks = {});
    // After a whole save of the file (device, inode) at `target`: its older records that no
    // running save holds are removed unread, since the file holds a newer text than theirs.
    static void dropRecordsOf(const std::string& target, std::uint64_t device, std::uint64_t inode);
};

} // namespace pomira
