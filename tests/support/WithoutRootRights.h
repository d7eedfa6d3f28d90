// Runs a test's case with an ordinary user's rights, also when the tests run as root.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pomira::test {

// Runs `body` here when the tests run as an ordinary user. As root, who ignores permission bits,
// runs this test program again as the user "nobody" with only the current test, and fails the
// test here unless it passed there: a case about refused permissions is tested, not skipped.
// (A fork alone is not enough: a lock that another thread held at the fork never comes free.)
void withoutRootRights(const std::function<void()>& body);

// Runs the program argv[0] with `argv`, as nobody when the tests run as root; gives what it
// printed on its standard output (and its error output, when `andErrors`) and its wait status.
struct ProgramRun {
    std::string printed;
    int status = 0;
};
ProgramRun runWithoutRootRights(std::vector<std::string> argv, bool andErrors);

} // namespace pomira::test
