// The session manager as a program sees it while the session ends (QSessionManager; tests pass fakes).
#pragma once

namespace pomira {

class SessionManager {
public:
    virtual ~SessionManager() = default;
    // True when the program may ask the user now; the manager may keep it waiting for its turn.
    virtual bool allowsInteraction() = 0;
    // Done asking: the manager may go on with the other programs.
    virtual void release() = 0;
    // The user wants the session to go on: the shutdown is cancelled.
    virtual void cancel() = 0;
};

} // namespace pomira
