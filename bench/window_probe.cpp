// Watches one process's window on an X display (one without a window manager, such as a bare
// Xvfb) and prints what a user would feel: when it first showed something, when its picture
// last changed (a record opened at start shows up as a change), and how long the window took
// to redraw after being made wider, again and again (the toolkit does that on its GUI thread,
// so a blocked thread shows as a long wait). Ends after SECONDS and prints the process's peak
// memory.
//
//   window_probe PID SECONDS [PNG_PREFIX]
//
// With PNG_PREFIX the last picture is also written as PREFIX.ppm for a look.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

double since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

long statusKb(int pid, const char* key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

bool alive(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s;
    std::getline(in, s);
    // A zombie has ended already.
    const auto close = s.rfind(')');
    return in && close != std::string::npos && close + 2 < s.size() && s[close + 2] != 'Z';
}

Window findWindow(Display* d, int pid, Atom wmPid) {
    Window root = DefaultRootWindow(d), parent, *kids = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (!XQueryTree(d, root, &root, &parent, &kids, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, kids[i], wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            data && count == 1 && static_cast<int>(*reinterpret_cast<unsigned long*>(data)) == pid) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable && a.width > 100)
                found = kids[i];
        }
        if (data) XFree(data);
    }
    if (kids) XFree(kids);
    return found;
}

// A coarse fingerprint of the window's picture, and whether it shows more than one colour.
struct Picture {
    unsigned long long hash = 0;
    bool painted = false;
};

Picture look(Display* d, Window w, const char* dump) {
    XWindowAttributes a;
    Picture p;
    if (!XGetWindowAttributes(d, w, &a)) return p;
    XImage* img = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!img) return p;
    unsigned long first = XGetPixel(img, 0, 0);
    p.hash = 1469598103934665603ull;
    for (int y = 0; y < a.height; y += 7)
        for (int x = 0; x + 64 < a.width; x += 7) { // the right edge is where the strips come and go
            const unsigned long px = XGetPixel(img, x, y);
            if (px != first) p.painted = true;
            p.hash = (p.hash ^ px) * 1099511628211ull;
        }
    if (dump) {
        std::FILE* f = std::fopen(dump, "wb");
        if (f) {
            std::fprintf(f, "P6\n%d %d\n255\n", a.width, a.height);
            for (int y = 0; y < a.height; ++y)
                for (int x = 0; x < a.width; ++x) {
                    const unsigned long px = XGetPixel(img, x, y);
                    const unsigned char rgb[3] = {static_cast<unsigned char>(px >> 16),
                                                  static_cast<unsigned char>(px >> 8),
                                                  static_cast<unsigned char>(px)};
                    std::fwrite(rgb, 1, 3, f);
                }
            std::fclose(f);
        }
    }
    XDestroyImage(img);
    return p;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_probe PID SECONDS [PPM_PREFIX]\n");
        return 2;
    }
    const int pid = std::atoi(argv[1]);
    const double limit = std::atof(argv[2]);
    const std::string dump = argc > 3 ? std::string(argv[3]) + ".ppm" : std::string();
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    const Atom wmPid = XInternAtom(d, "_NET_WM_PID", False);
    const Window root = DefaultRootWindow(d);
    // A root colour no window of ours paints, so an undrawn strip can be told from a drawn one.
    constexpr unsigned long rootColor = 0xff00ff;
    constexpr int strip = 24;
    XSetWindowBackground(d, root, rootColor);
    XClearWindow(d, root);
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; }); // the window may go at any time

    const auto t0 = Clock::now();
    Window w = 0;
    double mapped = -1, firstPaint = -1, lastChange = -1;
    unsigned long long lastHash = 0;
    std::vector<double> latencies;
    double worstUnanswered = 0;
    long peakKb = 0;
    while (since(t0) < limit && alive(pid)) {
        peakKb = std::max(peakKb, statusKb(pid, "VmHWM:"));
        if (!w) {
            w = findWindow(d, pid, wmPid);
            if (w) mapped = since(t0);
        }
        if (w) {
            const Picture p = look(d, w, nullptr);
            if (p.painted && firstPaint < 0) firstPaint = since(t0);
            if (p.painted && p.hash != lastHash) {
                lastHash = p.hash;
                lastChange = since(t0);
            }
            // Grow the window by a strip and wait until the toolkit has drawn into it: the strip
            // shows the root's colour until the GUI thread has handled the resize and painted.
            XWindowAttributes a;
            if (XGetWindowAttributes(d, w, &a)) {
                const int wide = a.width + strip;
                XResizeWindow(d, w, static_cast<unsigned>(wide), static_cast<unsigned>(a.height));
                XSync(d, False);
                const auto sent = Clock::now();
                bool answered = false;
                while (!answered && since(t0) < limit && alive(pid)) {
                    XImage* px = XGetImage(d, w, wide - strip / 2, a.height / 2, 1, 1, AllPlanes, ZPixmap);
                    if (px) {
                        answered = (XGetPixel(px, 0, 0) & 0xffffff) != rootColor;
                        XDestroyImage(px);
                    }
                    if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                const double waited = since(sent);
                if (answered)
                    latencies.push_back(waited);
                else if (waited > 1) // not a probe merely cut short by the end of the run
                    worstUnanswered = std::max(worstUnanswered, waited);
                XResizeWindow(d, w, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height));
                XSync(d, False);
            }
        }
        // Time for the redraw after shrinking back, so that the next look sees a settled picture.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    if (w && !dump.empty()) look(d, w, dump.c_str());
    std::sort(latencies.begin(), latencies.end());
    const double worst = std::max(latencies.empty() ? 0 : latencies.back(), worstUnanswered);
    std::printf("mapped %.2f s, first paint %.2f s, last change %.2f s, resizes %zu, worst redraw %.2f s%s, "
                "peak RSS %ld kB%s\n",
                mapped, firstPaint, lastChange, latencies.size(), worst,
                worstUnanswered > 0 ? " (not redrawn)" : "", std::max(peakKb, statusKb(pid, "VmHWM:")),
                alive(pid) ? "" : ", process ended");
    XCloseDisplay(d);
    return 0;
}
