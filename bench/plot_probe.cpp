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
 *        plot_probe wheel X Y TITLE [ctrl]               (wheel up at X, Y over the titled window)
 * Prints one line: the milliseconds. A plot that appeared is then closed the
 * way a window manager closes it, unless --keep is given.
 *
 * Every way polls the screen alike (the whole window read every half
 * millisecond), so the polling costs every contender the same.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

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

/**
 * @brief Waits for the titled window to show the colour.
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

/**
 * @brief The pixels of a window.
 * @return its rows' bytes as the server sends them, or nothing when it cannot be read
 */
std::optional<std::vector<char>> pixels_of(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) return std::nullopt;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return std::nullopt;
    const std::ptrdiff_t bytes = static_cast<std::ptrdiff_t>(image->bytes_per_line) * image->height;
    std::vector<char> pixels(image->data, image->data + bytes);
    XDestroyImage(image);
    return pixels;
}

/**
 * @brief Turns the wheel one notch up over a window and times it until the window's pixels change.
 * @param x root x of the pointer
 * @param y root y of the pointer
 * @param ctrl whether Control is held (a zoom in some programs)
 * @return the milliseconds, or nothing when the window did not change
 */
std::optional<double> time_wheel(Display* display, int x, int y, const std::string& title, bool ctrl) {
    const std::optional<Window> window = find_window(display, DefaultRootWindow(display), title);
    if (!window) return std::nullopt;
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    // Let the pointer's own effect (a trace marker, a read-out) settle first.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto before = pixels_of(display, *window);
    if (!before) return std::nullopt;
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    if (ctrl) XTestFakeKeyEvent(display, control, True, CurrentTime);
    const auto start = Clock::now();
    XTestFakeButtonEvent(display, 4, True, CurrentTime);
    XTestFakeButtonEvent(display, 4, False, CurrentTime);
    if (ctrl) XTestFakeKeyEvent(display, control, False, CurrentTime);
    XFlush(display);
    while (Clock::now() - start < kGiveUpAfter) {
        const auto now = pixels_of(display, *window);
        if (now && *now != *before) {
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return std::nullopt;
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
                 "       %s [--keep] send PIPE FILE TITLE RRGGBB | wheel X Y TITLE [ctrl]\n",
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
    const bool wheel = mode == "wheel" && (argc == 5 || (argc == 6 && std::string(argv[5]) == "ctrl"));
    if (!click && !exec && !send && !wheel) return usage(name);

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "plot_probe: cannot open the X display\n");
        return 1;
    }
    XSetErrorHandler(ignore_x_error);

    if (wheel) {
        const auto ms = time_wheel(display, std::atoi(argv[2]), std::atoi(argv[3]), argv[4], argc == 6);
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
