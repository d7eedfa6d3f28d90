// Processes a benchmark starts, timed as a whole, and the page cache dropped for cold reads.
#include "bench/ChildProcess.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace pomira::bench {

// Runs programs for the benchmarks and reads figures about processes, files and memory from the
// system. Two functions fork and exec directly: one discards the child's output and returns the
// elapsed time, the other collects it through a pipe into a ChildRun, whose text valuesOf can
// split into numbers. The functions share no state. Failure shows in the return value: a negative
// time, ok left false, an empty string, false or a size of 0.
double timeCommand(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::setenv("LC_ALL", "C", 1);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A failed execvp ends the child with 127, and a death by signal leaves WIFEXITED false, so
    // both give -1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::string commandOutput(const std::string& command)
{
    std::string out;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        ::pclose(p);
    }
    return out;
}

ChildRun runSelf(const std::vector<std::string>& args)
{
    int fds[2];
    ChildRun run;
    if (::pipe(fds) != 0)
        return run;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> argv{const_cast<char*>("bench")};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    char buffer[4096];
    // Reads to end of file before wait4: a child that fills the pipe blocks until it is read, so
    // waiting first could hang both processes.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        run.out.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    struct rusage usage{};
    ::wait4(child, &status, 0, &usage);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Linux counts ru_maxrss in KiB, so 250000 becomes 256 MB of 1e6 bytes.
    run.peakMB = static_cast<double>(usage.ru_maxrss) * 1024 / 1e6;
    return run;
}

std::vector<double> valuesOf(const std::string& out, const std::string& key)
{
    std::istringstream lines(out);
    std::vector<double> values;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word != key)
            continue;
        // Stops at the first word that is no number: with key "load", the line "load 1.5 2 ms"
        // gives 1.5 and 2, while "load_ms 3" is skipped as a different key.
        for (double v; words >> v;)
            values.push_back(v);
    }
    return values;
}

bool canDropPageCache() { return ::access("/proc/sys/vm/drop_caches", W_OK) == 0; }

// The sync comes first because the kernel drops clean pages only; dirty ones would stay cached.
bool dropPageCache()
{
    ::sync();
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY);
    if (fd < 0)
        return false;
    const bool done = ::write(fd, "3\n", 2) == 2;
    ::close(fd);
    return done;
}

double residentMB()
{
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

double fileMB(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) / 1e6 : 0;
}

} // namespace pomira::bench
