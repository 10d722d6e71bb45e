/**
 * @file x_probe.hpp
 * @brief What the probes of bench/ share: finding a window by its title on the
 *        X display, and ending the program they started.
 */
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>

namespace probe {

using Clock = std::chrono::steady_clock;

/** How long a window may take to appear, or a program to end, before a probe gives up. */
inline constexpr auto kGiveUpAfter = std::chrono::seconds(20);
/** Pause between two looks at the screen. */
inline constexpr auto kPollInterval = std::chrono::microseconds(500);
/** How deep under the root a top-level window may sit (a window manager reparents it). */
inline constexpr int kSearchDepth = 3;

/**
 * @brief Ignores X errors: a window may vanish or be unmapped between two requests.
 * @return 0, as Xlib requires
 */
inline int ignore_x_error(Display*, XErrorEvent*) { return 0; }

/**
 * @brief Finds a viewable window with the given title under @p parent.
 * @param parent the window whose subtree is searched
 * @param title the exact WM_NAME looked for
 * @param depth how many more levels may be searched
 * @return the window, or nothing when none is there yet
 */
inline std::optional<Window> find_window(Display* display, Window parent, const std::string& title,
                                         int depth = kSearchDepth) {
    Window root_return = 0, parent_return = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (depth == 0 || XQueryTree(display, parent, &root_return, &parent_return, &children, &count) == 0) {
        return std::nullopt;
    }
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            XWindowAttributes attributes{};
            if (title == name && XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable) {
                found = children[i];
            }
            XFree(name);
        }
        if (!found) found = find_window(display, children[i], title, depth - 1);
    }
    if (children != nullptr) XFree(children);
    return found;
}

/**
 * @brief Waits for a child to end, killing it when it does not end in time.
 * @return its exit status, or 128 + signal number when it was killed by a signal
 */
inline int reap(pid_t pid) {
    const auto deadline = Clock::now() + kGiveUpAfter;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace probe
