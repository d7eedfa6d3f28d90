// Processes a benchmark starts: reference tools timed as a whole, this program started again to
// measure a fresh process, and the page cache dropped before a cold read.
#pragma once

#include <string>
#include <vector>

namespace pomira::bench {

// Wall time in seconds of one run of a program (LC_ALL=C, output to /dev/null, no shell);
// negative when it failed. grep -c's exit status 1 (nothing counted) is no failure.
double timeCommand(const std::vector<std::string>& command);
// Standard output of a shell command.
std::string commandOutput(const std::string& command);

// This program started again with `args` in a process of its own: its output, exit status and
// peak resident memory.
struct ChildRun {
    bool ok = false;
    std::string out;
    double peakMB = 0;
};
ChildRun runSelf(const std::vector<std::string>& args);
// The values after `key` in a child's output lines "key value value ...".
std::vector<double> valuesOf(const std::string& out, const std::string& key);

// Writes back dirty pages and drops the page cache, so that the next read of a file comes from the
// disk; false when this process may not (it needs root).
bool dropPageCache();
bool canDropPageCache();

double residentMB();
double fileMB(const std::string& path);

} // namespace pomira::bench
