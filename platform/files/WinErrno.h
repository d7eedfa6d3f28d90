// Windows' error codes as the errno values that the POSIX calls give for the same failures.
#pragma once

namespace pomira {

class WinErrno {
public:
    // EEXIST, EACCES, ENOENT, ENOSPC for what they mean; EIO for any other error.
    static int of(unsigned long error);
};

} // namespace pomira
