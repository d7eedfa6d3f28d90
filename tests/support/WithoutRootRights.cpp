// The test program run again as nobody for one case.
#include "tests/support/WithoutRootRights.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace pomira::test {

void withoutRootRights(const std::function<void()>& body)
{
    if (::geteuid() != 0) {
        body();
        return;
    }
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_NE(info, nullptr);
    std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0) << "fork failed";
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        constexpr gid_t nogroup = 65534;
        constexpr uid_t nobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0)
            ::_exit(3);
        std::string self = "/proc/self/exe";
        char* argv[] = {self.data(), filter.data(), nullptr};
        ::execv(argv[0], argv);
        ::_exit(4);
    }
    ::close(out[1]);
    std::string printed;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        printed.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                printed.find("[  PASSED  ] 1 test") != std::string::npos)
        << "the case run as nobody (wait status " << status << ") printed:\n"
        << printed;
}

} // namespace pomira::test
