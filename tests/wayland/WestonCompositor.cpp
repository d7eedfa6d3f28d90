// Starts weston through posix_spawn so that the test knows its process id and ends only that one.
#include "tests/wayland/WestonCompositor.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Runs weston as a child process: start spawns it and polls for its socket in the runtime folder,
// log reads back the file it writes, and stop ends it. The three are tied together by pid_, which
// is above zero only between a successful spawn and the reaping of the child. Reaping goes through
// exited, except after SIGKILL, and sets pid_ back to -1, so the destructor can call stop whether
// or not a weston ever ran.
extern char** environ;

namespace pomira::test {
namespace {

using namespace std::chrono_literals;

// Generous: a loaded two-core machine may take a while to start weston and its shell client.
constexpr auto StartWait = 60s;
constexpr auto StopWait = 10s;

bool isSocket(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Steps back one newline per turn, with one turn more than lines because a log normally ends in a
// newline. For the lines a, b and c, each ended by a newline, and lines = 2, the positions found
// are 5, 3 and 1, and the text from 2 on is returned.
std::string tail(const std::string& text, size_t lines)
{
    size_t at = text.size();
    for (size_t i = 0; i <= lines && at > 0; ++i)
        at = text.rfind('\n', at - 1);
    return at == std::string::npos ? text : text.substr(at + 1);
}

} // namespace

WestonCompositor::WestonCompositor(std::string runtimeDir)
    : runtimeDir_(std::move(runtimeDir)), socket_("pomira-test-" + std::to_string(::getpid())),
      logPath_(runtimeDir_ + "/weston.log")
{
}

WestonCompositor::~WestonCompositor() { stop(); }

WestonCompositor::Start WestonCompositor::start(std::string& why)
{
    std::vector<std::string> args = {"weston",
                                     "--backend=headless-backend.so",
                                     "--socket=" + socket_,
                                     "--no-config",
                                     "--idle-time=0",
                                     "--use-pixman",
                                     "--width=1280",
                                     "--height=960",
                                     "--log=" + logPath_,
                                     // "proto" writes every request and event of every client to the log.
                                     "--logger-scopes=log,proto"};
    // The pointers lead into the strings of args, which must stay alive and unchanged until the
    // spawn call returns.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // weston reads XDG_RUNTIME_DIR for its socket; the caller has set it to runtimeDir_.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const std::string output = runtimeDir_ + "/weston.out";
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The actions run in the order added, so this copies the already opened weston.out and both
    // streams share it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int error = posix_spawnp(&pid_, "weston", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        pid_ = -1;
        why = "weston is not installed (scripts/packages-test.txt names it)";
        return Start::NotInstalled;
    }

    const auto deadline = std::chrono::steady_clock::now() + StartWait;
    const std::string socketPath = runtimeDir_ + "/" + socket_;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // Looked at before the socket, so a weston that died is reported with its output at once
        // and not after the full wait.
        if (exited(status)) {
            std::ifstream in(output);
            const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            why = "weston ended at start-up (" +
                  (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                                     : "signal " + std::to_string(WTERMSIG(status))) +
                  "):\n" + tail(said + log(), 15);
            // exec failing in the child (weston missing) shows as status 127.
            return WIFEXITED(status) && WEXITSTATUS(status) == 127 ? Start::NotInstalled : Start::CannotStart;
        }
        if (isSocket(socketPath))
            return Start::Listening;
        std::this_thread::sleep_for(50ms);
    }
    why = "weston has not made its socket " + socketPath + " in 60 s:\n" + tail(log(), 15);
    stop();
    return Start::NoSocket;
}

// True also when there is no child, with status left as it was. WNOHANG makes waitpid return 0
// while weston still runs.
bool WestonCompositor::exited(int& status)
{
    if (pid_ <= 0)
        return true;
    if (::waitpid(pid_, &status, WNOHANG) != pid_)
        return false;
    pid_ = -1;
    return true;
}

void WestonCompositor::stop()
{
    // kill with pid -1 would signal every process this user may signal, so no call may get past
    // here without a child.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + StopWait;
    int status = 0;
    while (!exited(status)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
}

std::string WestonCompositor::log() const
{
    std::ifstream in(logPath_);
    return {(std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()};
}

} // namespace pomira::test
