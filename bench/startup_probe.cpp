/**
 * @file startup_probe.cpp
 * @brief Measures one start of a Tk program: the time from exec until its
 *        window is shown and drawn, and its peak resident memory; then closes
 *        the window the way a window manager does and reaps the program.
 *
 * Usage: startup_probe TITLE X Y RRGGBB -- COMMAND [ARGS...]
 * Prints one line: "<milliseconds> <peak kB> <exit status>".
 *
 * "Drawn" means the pixel at (X, Y) of the window titled TITLE has the colour
 * RRGGBB. Pick a pixel of a widget that is drawn last, so both programs under
 * comparison are judged by the same event. The probe polls every half
 * millisecond; the polling costs both programs the same.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/wait.h>
#include <unistd.h>

#include "request_close.hpp"
#include "x_probe.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace probe;

/** Idle time after the window is drawn before the peak memory is read. */
constexpr auto kSettle = std::chrono::milliseconds(200);

/**
 * @brief Reads one pixel of a window.
 * @param x column inside the window
 * @param y row inside the window
 * @return the pixel value (0xRRGGBB on a 24-bit TrueColor screen), or nothing when unreadable
 */
std::optional<unsigned long> pixel_at(Display* display, Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return std::nullopt;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
}

/**
 * @brief Reads the peak resident set size of a process.
 * @return VmHWM in kB, or 0 when it cannot be read
 */
long peak_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

}  // namespace

/**
 * @brief Starts the command, times it to a drawn window and reports the figures.
 * @param argv TITLE X Y RRGGBB -- COMMAND [ARGS...]
 * @return 0 on a measurement, 1 when the window never appeared or X is unavailable, 2 on usage errors
 */
int main(int argc, char** argv) {
    if (argc < 7 || std::string(argv[5]) != "--") {
        std::fprintf(stderr, "usage: %s TITLE X Y RRGGBB -- COMMAND [ARGS...]\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    const int x = std::atoi(argv[2]);
    const int y = std::atoi(argv[3]);
    const unsigned long colour = std::strtoul(argv[4], nullptr, 16);

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "startup_probe: cannot open the X display\n");
        return 1;
    }
    XSetErrorHandler(ignore_x_error);
    const Window root = DefaultRootWindow(display);

    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // The probe's own standard output carries the figures; keep the program's apart.
        if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
        execvp(argv[6], argv + 6);
        std::perror("startup_probe: exec");
        _exit(127);
    }

    std::optional<Window> window;
    bool drawn = false;
    while (!drawn && Clock::now() - start < kGiveUpAfter) {
        if (!window) window = find_window(display, root, title);
        if (window) drawn = pixel_at(display, *window, x, y) == colour;
        if (!drawn) std::this_thread::sleep_for(kPollInterval);
    }
    const auto ready = Clock::now();
    if (!drawn) {
        kill(pid, SIGKILL);
        reap(pid);
        std::fprintf(stderr, "startup_probe: no drawn window titled \"%s\"\n", title.c_str());
        return 1;
    }

    std::this_thread::sleep_for(kSettle);
    const long kb = peak_kb(pid);
    request_close(display, *window);
    const int status = reap(pid);
    XCloseDisplay(display);

    const double ms = std::chrono::duration<double, std::milli>(ready - start).count();
    std::printf("%.1f %ld %d\n", ms, kb, status);
    return 0;
}
