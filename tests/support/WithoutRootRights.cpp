// The test program run again as nobody for one case.
#include "tests/support/WithoutRootRights.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace pomira::test {

namespace {

// Copies of programs in a folder that everyone may enter: a build inside root's home (0700, as
// a clone in /root is) is out of nobody's reach. Removed when the test program ends.
class ReachableCopies {
public:
    // The forked child never gets here: it leaves through execv or _exit, which run no
    // destructors, so the copies last as long as the parent.
    ~ReachableCopies()
    {
        std::error_code ignored;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, ignored);
    }

    std::string of(const std::string& program)
    {
        // Only a finished copy is remembered; after a failure the caller gets the original path
        // and a later call tries again.
        auto found = copies_.find(program);
        if (found != copies_.end())
            return found->second;
        if (folder_.empty()) {
            const char* tmp = std::getenv("TMPDIR");
            std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pomira-programs-XXXXXX";
            if (::mkdtemp(pattern.data()) == nullptr)
                return program;
            folder_ = pattern;
            // mkdtemp makes the folder 0700, which would keep nobody out of it.
            std::filesystem::permissions(folder_, std::filesystem::perms(0755));
        }
        const std::filesystem::path copy = folder_ / std::filesystem::path(program).filename();
        std::error_code error;
        // copy_file follows links, so /proc/self/exe becomes a full copy of the running test
        // program, named "exe" in the folder.
        std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing, error);
        if (error)
            return program;
        std::filesystem::permissions(copy, std::filesystem::perms(0755), error);
        return copies_[program] = copy.string();
    }

private:
    std::filesystem::path folder_;
    std::map<std::string, std::string> copies_;
};

} // namespace

ProgramRun runWithoutRootRights(std::vector<std::string> argv, bool andErrors)
{
    ProgramRun run;
    if (::geteuid() == 0 && !argv.empty()) {
        static ReachableCopies copies;
        argv[0] = copies.of(argv[0]);
    }
    int out[2];
    if (::pipe(out) != 0) {
        run.printed = "pipe failed";
        run.status = -1;
        return run;
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        if (andErrors)
            ::dup2(out[1], 2);
        ::close(out[0]);
        constexpr gid_t nogroup = 65534;
        constexpr uid_t nobody = 65534;
        // The groups go first: after setuid the process may no longer change them. Exit status 3
        // means that the rights could not be dropped, 4 (below) that the program could not be
        // started.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0))
            ::_exit(3);
        std::vector<char*> args;
        for (std::string& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(4);
    }
    ::close(out[1]);
    // Everything is read before waitpid: a child that fills the pipe blocks until someone reads,
    // and waiting first would hang both. The end of the output is seen only because the parent has
    // closed its own write end.
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        run.printed.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    ::waitpid(pid, &run.status, 0);
    return run;
}

void withoutRootRights(const std::function<void()>& body)
{
    // This also ends the recursion: the program started below runs as nobody, so it takes this
    // branch and runs the body itself.
    if (::geteuid() != 0) {
        body();
        return;
    }
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_NE(info, nullptr);
    const ProgramRun run = runWithoutRootRights(
        {"/proc/self/exe", std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name()}, true);
    // Exit status 0 alone proves little: a run whose filter matches no test, or whose test skips
    // itself, can also end with 0, but it does not report 1 test passed.
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0 &&
                run.printed.find("[  PASSED  ] 1 test") != std::string::npos)
        << "the case run as nobody (wait status " << run.status << ") printed:\n"
        << run.printed;
}

} // namespace pomira::test
