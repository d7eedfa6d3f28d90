// Follows xdg_wm_base, xdg_surface, xdg_toplevel and wl_surface requests per client.
#include "tests/wayland/ProtocolLog.h"

#include <map>
#include <regex>
#include <sstream>
#include <utility>

namespace pomira::test {
namespace {

// "[time][proto] client 0x55d0 rq xdg_toplevel@16.set_app_id("pomira")"
const std::regex Request(R"(\[proto\] client (\S+) rq (\w+)@(\d+)\.(\w+)\((.*)\)$)");
// Captures the number of the object a request creates: "new id xdg_surface@20" gives 20.
const std::regex NewId(R"(new id \w+@(\d+))");
const std::regex Object(R"((\w+)@(\d+))");
const std::regex Quoted(R"re(^"(.*)"$)re");

// Gives the number of the second object among the arguments: "new id xdg_surface@20,
// wl_surface@15" gives 15. With fewer than two objects it gives 0.
int secondObject(const std::string& args)
{
    int n = 0;
    for (auto it = std::sregex_iterator(args.begin(), args.end(), Object); it != std::sregex_iterator(); ++it)
        if (++n == 2)
            return std::stoi((*it)[2]);
    return 0;
}

} // namespace

// Replays the log line by line, keeping the state of each client's objects in maps, and adds a
// Toplevel to the result at each get_toplevel. Later requests fill in that entry, and entries stay
// in the result after their window is destroyed.
std::vector<Toplevel> ProtocolLog::toplevels(const std::string& log)
{
    struct SurfaceState {
        int surface = 0;
        // SIZE_MAX marks an xdg_surface that has no toplevel yet.
        size_t toplevel = SIZE_MAX;
        bool acked = false;
    };
    std::vector<Toplevel> all;
    // Object numbers are only unique within one client, so the keys of all four maps include the
    // client.
    std::map<std::pair<std::string, int>, SurfaceState> xdgSurfaces;   // by xdg_surface id
    std::map<std::pair<std::string, int>, size_t> liveToplevels;         // by xdg_toplevel id
    std::map<std::pair<std::string, int>, int> xdgSurfaceOfSurface;     // wl_surface id -> xdg_surface id
    std::map<std::pair<std::string, int>, bool> attached;               // wl_surface id -> buffer pending

    std::istringstream lines(log);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (!std::regex_search(line, m, Request))
            continue;
        const std::string client = m[1], interface = m[2], request = m[4], args = m[5];
        const int id = std::stoi(m[3]);
        std::smatch a;
        if (interface == "xdg_wm_base" && request == "get_xdg_surface" && std::regex_search(args, a, NewId)) {
            const int xdgSurface = std::stoi(a[1]);
            const int surface = secondObject(args);
            // Replaces the whole state, so a number used again does not inherit an old
            // acknowledgement or toplevel.
            xdgSurfaces[{client, xdgSurface}] = {surface, SIZE_MAX, false};
            xdgSurfaceOfSurface[{client, surface}] = xdgSurface;
        } else if (interface == "xdg_surface" && request == "get_toplevel" && std::regex_search(args, a, NewId)) {
            SurfaceState& s = xdgSurfaces[{client, id}];
            Toplevel t;
            t.client = client;
            t.id = std::stoi(a[1]);
            t.surface = s.surface;
            // Kept as an index, because push_back may move the entries and leave pointers
            // dangling.
            s.toplevel = all.size();
            liveToplevels[{client, t.id}] = all.size();
            all.push_back(t);
        } else if (interface == "xdg_surface" && request == "ack_configure") {
            xdgSurfaces[{client, id}].acked = true;
        } else if (interface == "xdg_surface" && request == "destroy") {
            xdgSurfaces.erase({client, id});
        } else if (interface == "xdg_toplevel") {
            const auto found = liveToplevels.find({client, id});
            if (found == liveToplevels.end())
                continue;
            Toplevel& t = all[found->second];
            if (request == "set_title" && std::regex_match(args, a, Quoted)) {
                t.title = a[1];
            } else if (request == "set_app_id" && std::regex_match(args, a, Quoted)) {
                t.appId = a[1];
            } else if (request == "set_parent") {
                // The prefix is 13 characters long, so "xdg_toplevel@16" gives 16; an argument
                // that names no toplevel clears the parent to 0.
                t.parent = args.rfind("xdg_toplevel@", 0) == 0 ? std::stoi(args.substr(13)) : 0;
            } else if (request == "destroy") {
                t.destroyed = true;
                // Only the lookup goes, so a new toplevel may take the same number without
                // changing this entry.
                liveToplevels.erase(found);
            }
        } else if (interface == "wl_surface" && request == "attach") {
            // Attaching no buffer sets this back to false.
            attached[{client, id}] = args.rfind("wl_buffer@", 0) == 0;
        } else if (interface == "wl_surface" && request == "commit") {
            const auto xdg = xdgSurfaceOfSurface.find({client, id});
            if (xdg == xdgSurfaceOfSurface.end() || !attached[{client, id}])
                continue;
            const auto s = xdgSurfaces.find({client, xdg->second});
            // A window counts as mapped at a commit with a buffer after ack_configure. In the
            // sequence get_toplevel, commit, ack_configure, attach, commit, the first commit has
            // no buffer and only the second sets mapped.
            if (s != xdgSurfaces.end() && s->second.acked && s->second.toplevel != SIZE_MAX)
                all[s->second.toplevel].mapped = true;
        }
    }
    return all;
}

} // namespace pomira::test
