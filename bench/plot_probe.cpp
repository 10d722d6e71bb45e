/**
 * @file plot_probe.cpp
 * @brief Times how long a plot takes to appear on screen, seen from outside:
 *        either from a click (the calculator's "Graph" key) or from starting a
 *        program (a reference plotter), until a window with the given title
 *        shows a pixel of the curve's colour. Then closes that window the way
 *        a window manager does.
 *
 * Usage: plot_probe click X Y TITLE RRGGBB          (X, Y: root coordinates to click)
 *        plot_probe exec TITLE RRGGBB -- COMMAND [ARGS...]
 * Prints one line: the milliseconds.
 *
 * Both ways poll the screen alike (the whole window read every half
 * millisecond), so the polling costs both contenders the same.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "request_close.hpp"
#include "x_probe.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace probe;

/**
 * @brief Whether any pixel of a window has the colour.
 * @param display the X connection
 * @param window the window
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
        for (int x = 0; x < attributes.width && !found; ++x) found = (XGetPixel(image, x, y) & 0xFFFFFF) == colour;
    }
    XDestroyImage(image);
    return found;
}

/**
 * @brief Waits for the titled window to show the colour.
 * @param display the X connection
 * @param title the window's title
 * @param colour the curve's colour
 * @param start when the timing began
 * @return the window and the time it was first seen drawn, or nothing on time-out
 */
std::optional<std::pair<Window, Clock::time_point>> wait_drawn(Display* display, const std::string& title,
                                                               unsigned long colour, Clock::time_point start) {
    const Window root = DefaultRootWindow(display);
    std::optional<Window> window;
    while (Clock::now() - start < kGiveUpAfter) {
        if (!window) window = find_window(display, root, title);
        if (window && shows_colour(display, *window, colour)) return std::pair{*window, Clock::now()};
        std::this_thread::sleep_for(kPollInterval);
    }
    return std::nullopt;
}

/** @brief Prints the usage and returns the usage error status. @param name the program @return 2 */
int usage(const char* name) {
    std::fprintf(stderr, "usage: %s click X Y TITLE RRGGBB | exec TITLE RRGGBB -- COMMAND [ARGS...]\n", name);
    return 2;
}

}  // namespace

/**
 * @brief Triggers the plot, times it to a drawn window and prints the milliseconds.
 * @param argc argument count
 * @param argv see the file's usage
 * @return 0 on a measurement, 1 when nothing appeared or X is unavailable, 2 on usage errors
 */
int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool click = mode == "click" && argc == 6;
    const bool exec = mode == "exec" && argc >= 6 && std::string(argv[4]) == "--";
    if (!click && !exec) return usage(argv[0]);
    const std::string title = click ? argv[4] : argv[2];
    const unsigned long colour = std::strtoul(click ? argv[5] : argv[3], nullptr, 16);

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "plot_probe: cannot open the X display\n");
        return 1;
    }
    XSetErrorHandler(ignore_x_error);

    pid_t pid = 0;
    const auto start = Clock::now();
    if (click) {
        XTestFakeMotionEvent(display, -1, std::atoi(argv[2]), std::atoi(argv[3]), CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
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
    request_close(display, drawn->first);
    if (pid > 0) reap(pid);
    XCloseDisplay(display);
    std::printf("%.2f\n", std::chrono::duration<double, std::milli>(drawn->second - start).count());
    return 0;
}
