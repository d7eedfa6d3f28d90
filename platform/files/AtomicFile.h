// Replacing a file as a whole: a reader, and the disk after a crash, see the old file or the new one.
#pragma once

#include "platform/files/FileHandle.h"
#include "platform/files/FileStamp.h"
#include "platform/files/WriteHooks.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace pomira {

// The new bytes go to a temporary file beside the target, are flushed, and the temporary is
// renamed over the target; then the folder is flushed, so that the rename lasts too.
class AtomicFile {
public:
    // The temporary's name: prefix + six random letters and digits + suffix.
    struct TemporaryName {
        std::string prefix;
        std::string suffix;
        bool matches(std::string_view fileName) const;
    };

    // Whose the new file is when it replaces another user's.
    enum class Owner {
        TryToKeep,    // the old owner and group where the system lets this user give them
        KeepWhenRoot, // only root gives them, and the write fails when it cannot
    };

    struct Options {
        TemporaryName temporary;
        // A new file's permission bits, less the umask; a replacing one takes the old file's.
        unsigned newMode = 0666;
        Owner owner = Owner::TryToKeep;
        WriteHooks hooks;
    };

    enum class Result {
        Replaced,
        CannotCreate, // no temporary could be made (error: the system's errno)
        WriteFailed,  // writing, flushing or closing the temporary failed
        CannotRename,
    };
    struct Outcome {
        Result result = Result::Replaced;
        int error = 0;
        FileStamp written; // the new file, once replaced
    };

    // Replaces `target` (a path without links to follow) with the pieces, one after the other.
    // On any failure the target is as it was and the temporary is gone.
    static Outcome replace(const std::string& target, std::initializer_list<std::string_view> pieces,
                           const Options& options);

    // A new file in `folder` named after `name` (its path in `path`), made with `mode` less the
    // umask; not open when none could be made (errno tells why).
    static FileHandle createUnique(const std::string& folder, const TemporaryName& name, unsigned mode,
                                   std::string& path);

    // Removes what killed writers left in `folder`: the regular files of this user whose names
    // `name` matches and that no running writer holds.
    static void removeLeftovers(const std::string& folder, const TemporaryName& name);
    // The same for the one file at `path`.
    static void removeLeftover(const std::string& path);
};

} // namespace pomira
