// The toplevel windows that clients made, read from the requests in weston's protocol log.
#pragma once

#include <string>
#include <vector>

namespace pomira::test {

struct Toplevel {
    std::string client;  // weston's name for the connection
    int id = 0;          // xdg_toplevel@id
    int surface = 0;     // the wl_surface it gives a role to
    std::string title;
    std::string appId;
    int parent = 0;      // the xdg_toplevel it is a dialog of, 0 for none
    bool mapped = false; // a buffer was attached and committed after its first configure was acked
    bool destroyed = false;
};

class ProtocolLog {
public:
    // Every toplevel in `log`, in the order they were made.
    static std::vector<Toplevel> toplevels(const std::string& log);
};

} // namespace pomira::test
