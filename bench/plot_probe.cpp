/**
 * @file plot_probe.cpp
 * @brief Times how long a plot takes to appear or change on screen, seen from
 *        outside: from a click (the calculator's "Graph" key), from starting a
 *        program, or from a command written into a running program's pipe,
 *        until a window with the given title shows a pixel of the curve's
 *        colour; or from a wheel notch over a window until its pixels change.
 *
 * Usage: plot_probe [--keep] click X Y TITLE RRGGBB        (X, Y: root coordinates to click)
 *        plot_probe [--keep] exec TITLE RRGGBB -- COMMAND [ARGS...]
 *        plot_probe [--keep] send PIPE FILE TITLE RRGGBB  (FILE's bytes are written into PIPE)
 *        plot_probe wheel X Y TITLE [ctrl] [out]         (a wheel notch at X, Y over the titled window)
 * Prints one line: the milliseconds. A plot that appeared is then closed the
 * way a window manager closes it, unless --keep is given.
 *
 * The probe watches with the X DAMAGE extension: the server tells it when a
 * window's pixels change, so it reads a window only after a change (to look
 * for the curve's colour) and never loads the server while it waits. A new
 * window counts as drawn at the change that first shows the colour; a wheel
 * notch's new view as settled at the last change before the window has been
 * still for kSettled.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <sys/select.h>

#include <sys/wait.h>
#include <unistd.h>

#include "request_close.hpp"
#include "x_probe.hpp"

#include <X11/keysym.h>

#include <fcntl.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace probe;

/**
 * @brief Whether any pixel of a window has the colour.
 * @param colour 0xRRGGBB (a 24-bit TrueColor screen)
 * @return true when one has
 */
bool shows_colour(Display* display, Window window, unsigned long colour) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) return false;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    bool found = false;
    for (int y = 0; y < attributes.height && !found; ++y) {
        if (image->bits_per_pixel == 32) {
            // Straight from the rows: XGetPixel per pixel would make the probe the slowest program here.
            const auto* row = reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line);
            for (int x = 0; x < attributes.width && !found; ++x) found = (row[x] & 0xFFFFFFu) == colour;
        } else {
            for (int x = 0; x < attributes.width && !found; ++x) found = (XGetPixel(image, x, y) & 0xFFFFFF) == colour;
        }
    }
    XDestroyImage(image);
    return found;
}

/** @brief How long a window must stay unchanged for its view to count as settled. */
constexpr auto kSettled = std::chrono::milliseconds(200);
/** @brief How often a window not yet found is looked for, besides when a window maps. */
constexpr auto kSearchInterval = std::chrono::milliseconds(5);

/** @brief The DAMAGE extension's first event code on this display. */
int damage_event_base(Display* display) {
    int event_base = 0, error_base = 0;
    if (!XDamageQueryExtension(display, &event_base, &error_base)) return -1;
    return event_base;
}

/**
 * @brief Waits until an event comes or a moment passes.
 * @return the event, or nothing when the moment passed first
 */
std::optional<XEvent> next_event(Display* display, Clock::time_point until) {
    while (XPending(display) == 0) {
        const auto left = until - Clock::now();
        if (left <= Clock::duration::zero()) return std::nullopt;
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
        timeval timeout{static_cast<time_t>(us / 1000000), static_cast<suseconds_t>(us % 1000000)};
        fd_set read{};
        FD_ZERO(&read);
        FD_SET(ConnectionNumber(display), &read);
        select(ConnectionNumber(display) + 1, &read, nullptr, nullptr, &timeout);
    }
    XEvent event;
    XNextEvent(display, &event);
    return event;
}

/**
 * @brief Waits for the titled window to show the colour.
 * @param colour the curve's colour
 * @param start when the timing began
 * @return the window and the time it was first seen drawn, or nothing on time-out
 */
std::optional<std::pair<Window, Clock::time_point>> wait_drawn(Display* display, const std::string& title,
                                                               unsigned long colour, Clock::time_point start) {
    const Window root = DefaultRootWindow(display);
    const int damage_notify = damage_event_base(display) + XDamageNotify;
    std::optional<Window> window;
    Damage damage = 0;
    const auto give_up = start + kGiveUpAfter;
    while (Clock::now() < give_up) {
        if (!window && (window = find_window(display, root, title))) {
            damage = XDamageCreate(display, *window, XDamageReportNonEmpty);
            XSync(display, False);
            // Drawn before the watch began: seen now.
            if (shows_colour(display, *window, colour)) break;
        }
        const auto event = next_event(display, window ? give_up : std::min(give_up, Clock::now() + kSearchInterval));
        if (!event || !window || event->type != damage_notify) continue;
        const Clock::time_point changed = Clock::now();
        XDamageSubtract(display, damage, None, None);
        if (shows_colour(display, *window, colour)) {
            XDamageDestroy(display, damage);
            return std::pair{*window, changed};
        }
    }
    if (damage != 0) XDamageDestroy(display, damage);
    if (window && Clock::now() < give_up) return std::pair{*window, Clock::now()};
    return std::nullopt;
}

/**
 * @brief Turns the wheel one notch over a window and times it until the window has settled.
 * @param x root x of the pointer
 * @param y root y of the pointer
 * @param ctrl whether Control is held (a zoom in some programs)
 * @param out whether the notch is down (zoom out) rather than up
 * @return the milliseconds to the last change, or nothing when the window did not change
 */
std::optional<double> time_wheel(Display* display, int x, int y, const std::string& title, bool ctrl, bool out) {
    const std::optional<Window> window = find_window(display, DefaultRootWindow(display), title);
    const int damage_notify = damage_event_base(display) + XDamageNotify;
    if (!window || damage_notify < XDamageNotify) return std::nullopt;
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    // Let the pointer's own effect (a trace marker, a read-out) settle first.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Damage damage = XDamageCreate(display, *window, XDamageReportNonEmpty);
    XSync(display, False);
    while (XPending(display) != 0) {
        XEvent ignored;
        XNextEvent(display, &ignored);
    }
    XDamageSubtract(display, damage, None, None);
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    const unsigned button = out ? 5 : 4;
    if (ctrl) XTestFakeKeyEvent(display, control, True, CurrentTime);
    const auto start = Clock::now();
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    if (ctrl) XTestFakeKeyEvent(display, control, False, CurrentTime);
    XFlush(display);
    std::optional<Clock::time_point> last;
    while (true) {
        const auto event = next_event(display, last ? *last + kSettled : start + kGiveUpAfter);
        if (!event) break;
        if (event->type != damage_notify) continue;
        last = Clock::now();
        XDamageSubtract(display, damage, None, None);
    }
    XDamageDestroy(display, damage);
    if (!last) return std::nullopt;
    return std::chrono::duration<double, std::milli>(*last - start).count();
}

/**
 * @brief Writes a file's bytes into a pipe a program reads its commands from.
 * @param pipe the pipe's path
 * @return false when either cannot be opened or written
 */
bool send_file(const char* pipe, const char* file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int fd = open(pipe, O_WRONLY);
    if (!in || fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    return done == bytes.size();
}

/** @brief Prints the usage and returns the usage error status. @param name the program @return 2 */
int usage(const char* name) {
    std::fprintf(stderr,
                 "usage: %s [--keep] click X Y TITLE RRGGBB | [--keep] exec TITLE RRGGBB -- COMMAND [ARGS...]\n"
                 "       %s [--keep] send PIPE FILE TITLE RRGGBB | wheel X Y TITLE [ctrl] [out]\n",
                 name, name);
    return 2;
}

}  // namespace

/**
 * @brief Triggers the plot or the zoom, times it on screen and prints the milliseconds.
 * @param argv see the file's usage
 * @return 0 on a measurement, 1 when nothing appeared or X is unavailable, 2 on usage errors
 */
int main(int argc, char** argv) {
    const char* name = argv[0];
    const bool keep = argc > 1 && std::string(argv[1]) == "--keep";
    if (keep) {
        --argc;
        ++argv;
    }
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool click = mode == "click" && argc == 6;
    const bool exec = mode == "exec" && argc >= 6 && std::string(argv[4]) == "--";
    const bool send = mode == "send" && argc == 6;
    const bool wheel = mode == "wheel" && argc >= 5 && argc <= 7;
    if (!click && !exec && !send && !wheel) return usage(name);

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "plot_probe: cannot open the X display\n");
        return 1;
    }
    if (damage_event_base(display) < 0) {
        std::fprintf(stderr, "plot_probe: the X server has no DAMAGE extension\n");
        return 1;
    }
    XSetErrorHandler(ignore_x_error);
    // Windows mapping on the root: a new plot may be the one looked for.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    if (wheel) {
        bool ctrl = false, out = false;
        for (int i = 5; i < argc; ++i) {
            ctrl |= std::string(argv[i]) == "ctrl";
            out |= std::string(argv[i]) == "out";
        }
        const auto ms = time_wheel(display, std::atoi(argv[2]), std::atoi(argv[3]), argv[4], ctrl, out);
        XCloseDisplay(display);
        if (!ms) {
            std::fprintf(stderr, "plot_probe: the window \"%s\" did not change\n", argv[4]);
            return 1;
        }
        std::printf("%.2f\n", *ms);
        return 0;
    }

    const std::string title = click ? argv[4] : exec ? argv[2] : argv[4];
    const unsigned long colour = std::strtoul(click ? argv[5] : exec ? argv[3] : argv[5], nullptr, 16);
    pid_t pid = 0;
    const auto start = Clock::now();
    if (click) {
        XTestFakeMotionEvent(display, -1, std::atoi(argv[2]), std::atoi(argv[3]), CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
    } else if (send) {
        if (!send_file(argv[2], argv[3])) {
            std::fprintf(stderr, "plot_probe: cannot write %s into %s\n", argv[3], argv[2]);
            return 1;
        }
    } else {
        pid = fork();
        if (pid == 0) {
            if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
            execvp(argv[5], argv + 5);
            std::perror("plot_probe: exec");
            _exit(127);
        }
    }
    const auto drawn = wait_drawn(display, title, colour, start);
    if (!drawn) {
        if (pid > 0) {
            kill(pid, SIGKILL);
            reap(pid);
        }
        std::fprintf(stderr, "plot_probe: no window titled \"%s\" showed the colour\n", title.c_str());
        return 1;
    }
    if (!keep) {
        request_close(display, drawn->first);
        if (pid > 0) reap(pid);
    }
    XCloseDisplay(display);
    std::printf("%.2f\n", std::chrono::duration<double, std::milli>(drawn->second - start).count());
    return 0;
}
