// The one main() of the benchmark programs.
#include "bench/BenchMain.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace pomira::bench {
namespace {

std::vector<std::function<void()>>& summaries()
{
    static std::vector<std::function<void()>> list;
    return list;
}

std::vector<std::pair<const char*, std::function<int(int, char**)>>>& runs()
{
    static std::vector<std::pair<const char*, std::function<int(int, char**)>>> list;
    return list;
}

} // namespace

std::string dataFile(const char* name)
{
    const char* dir = std::getenv("POMIRA_BENCH_DATA");
    return std::string(dir ? dir : "build/bench-data") + "/" + name;
}

bool fileExists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

bool printAfterBenchmarks(std::function<void()> print)
{
    summaries().push_back(std::move(print));
    return true;
}

bool runInsteadWith(const char* flag, std::function<int(int argc, char** argv)> run)
{
    runs().emplace_back(flag, std::move(run));
    return true;
}

} // namespace pomira::bench

int main(int argc, char** argv)
{
    // Offscreen unless asked otherwise: the figures never depend on a desktop.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    for (const auto& [flag, run] : pomira::bench::runs())
        if (argc >= 2 && std::strcmp(argv[1], flag) == 0)
            return run(argc, argv);
    std::printf("cores: %ld\n", ::sysconf(_SC_NPROCESSORS_ONLN));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& print : pomira::bench::summaries())
        print();
    return 0;
}
