// What the writes of a save go through: the system's write() unless a test puts its own in.
#pragma once

#include <cstddef>
#include <functional>

namespace pomira {

struct WriteHooks {
    // Writes like ::write (null: ::write itself). Tests make a disk fill up or fail midway.
    std::function<std::ptrdiff_t(int fd, const void* data, std::size_t size)> write;
    // Called after each step that changes what is on disk: every write call, flush, truncation,
    // reservation, rename and removal (null: nothing). Tests stop a save there.
    std::function<void()> afterStep;

    void stepDone() const
    {
        if (afterStep)
            afterStep();
    }
};

} // namespace pomira
