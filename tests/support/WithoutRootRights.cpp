// The test program run again as nobody for one case.
#include "tests/support/WithoutRootRights.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace pomira::test {

// Runs a program in a child process without root's rights and collects its output through a pipe.
// For a test run as root, that program is the test executable itself, filtered to the current
// test. There the user is no longer root, so withoutRootRights calls the body directly and does
// not start another child.
ProgramRun runWithoutRootRights(std::vector<std::string> argv, bool andErrors)
{
    ProgramRun run;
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
        // Groups go before the user ID: after setuid the process may no longer change them.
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
    char buffer[4096];
    ssize_t n;
    // Reads to the end before waitpid, because a child blocked on a full pipe would never exit.
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        run.printed.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    ::waitpid(pid, &run.status, 0);
    return run;
}

void withoutRootRights(const std::function<void()>& body)
{
    if (::geteuid() != 0) {
        body();
        return;
    }
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_NE(info, nullptr);
    const ProgramRun run = runWithoutRootRights(
        {"/proc/self/exe", std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name()}, true);
    // A filter that matches nothing also exits with 0, so the output must show one passed test.
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0 &&
                run.printed.find("[  PASSED  ] 1 test") != std::string::npos)
        << "the case run as nobody (wait status " << run.status << ") printed:\n"
        << run.printed;
}

} // namespace pomira::test
