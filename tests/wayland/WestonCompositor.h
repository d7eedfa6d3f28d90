// A weston compositor on its headless back end, started by a test in a runtime folder of its own.
#pragma once

#include <string>
#include <sys/types.h>

namespace pomira::test {

class WestonCompositor {
public:
    // `runtimeDir` must exist with mode 0700; the socket and weston's log go there.
    explicit WestonCompositor(std::string runtimeDir);
    ~WestonCompositor();
    WestonCompositor(const WestonCompositor&) = delete;
    WestonCompositor& operator=(const WestonCompositor&) = delete;

    enum class Start { Listening, CannotStart, NotInstalled, NoSocket };
    // Starts weston and waits until its socket listens. On anything but Listening, `why` says what
    // went wrong (with the end of weston's log) and no weston of ours is left running.
    Start start(std::string& why);
    // Ends our weston (SIGTERM, then SIGKILL after ten seconds) and reaps it.
    void stop();

    // The value for WAYLAND_DISPLAY.
    const std::string& socketName() const { return socket_; }
    // Everything weston has logged so far, every client's protocol messages included.
    std::string log() const;

private:
    bool exited(int& status);

    std::string runtimeDir_;
    std::string socket_;
    std::string logPath_;
    pid_t pid_ = -1;
};

} // namespace pomira::test
