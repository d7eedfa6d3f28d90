// Times keys sent into the X server (XTEST) until the first DAMAGE of a window, as a user's keys
// reach the real program, and how much of the window each key's damage covers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Waits up to `limit` s for the window's damage; the time of the first event (or -1), and the
// area of every rectangle until `quiet` s have passed without one.
double waitForDamage(Display* display, int damageEvent, double limit, double quiet, double* area)
{
    double first = -1, last = 0;
    const double start = now();
    for (;;) {
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type != damageEvent + XDamageNotify)
                continue;
            const auto* d = reinterpret_cast<const XDamageNotifyEvent*>(&e);
            last = now();
            if (first < 0)
                first = last;
            *area += static_cast<double>(d->area.width) * d->area.height;
        }
        const double t = now();
        if (first < 0 && t - start > limit)
            return -1;
        if (first >= 0 && t - last > quiet)
            return first;
        pollfd p{ConnectionNumber(display), POLLIN, 0};
        ::poll(&p, 1, 1);
    }
}

double percentile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(static_cast<double>(v.size()) * q))];
}

} // namespace

// Usage: pomira_key_to_screen WINDOW KEYS COUNT [PAUSE_MS]
// KEYS is a chord such as ctrl+End or Return; the last key's press starts the time.
int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s WINDOW KEYS COUNT [PAUSE_MS]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    int damageEvent = 0, damageError = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "no X display with the DAMAGE extension\n");
        return 1;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    XDamageCreate(display, window, XDamageReportRawRectangles);
    std::vector<KeyCode> keys;
    std::string chord = argv[2];
    for (size_t at = 0; at <= chord.size();) {
        const size_t plus = std::min(chord.find('+', at), chord.size());
        std::string name = chord.substr(at, plus - at);
        name = name == "ctrl" ? "Control_L" : name == "shift" ? "Shift_L" : name == "alt" ? "Alt_L" : name;
        keys.push_back(XKeysymToKeycode(display, XStringToKeysym(name.c_str())));
        at = plus + 1;
    }
    const int count = std::atoi(argv[3]);
    const double pause = argc > 4 ? std::atof(argv[4]) / 1000 : 0.1;
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    const double pixels = static_cast<double>(attributes.width) * attributes.height;
    std::vector<double> ms, shares;
    for (int i = 0; i < count; ++i) {
        double drained = 0;
        waitForDamage(display, damageEvent, pause, 0, &drained);
        for (size_t k = 0; k + 1 < keys.size(); ++k)
            XTestFakeKeyEvent(display, keys[k], True, CurrentTime);
        XSync(display, False);
        const double pressed = now();
        XTestFakeKeyEvent(display, keys.back(), True, CurrentTime);
        XFlush(display);
        double area = 0;
        const double first = waitForDamage(display, damageEvent, 60, 0.03, &area);
        for (size_t k = keys.size(); k-- > 0;)
            XTestFakeKeyEvent(display, keys[k], False, CurrentTime);
        XFlush(display);
        if (first < 0) {
            std::printf("no damage within 60 s\n");
            return 1;
        }
        ms.push_back((first - pressed) * 1000);
        shares.push_back(area / pixels);
    }
    std::printf("%s × %d: p50 %.1f / p99 %.1f / max %.1f ms; damage p50 %.0f %% of the %d × %d window\n", argv[2], count,
                percentile(ms, 0.5), percentile(ms, 0.99), percentile(ms, 1.0), percentile(shares, 0.5) * 100,
                attributes.width, attributes.height);
    return 0;
}
