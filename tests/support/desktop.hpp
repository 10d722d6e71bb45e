/**
 * @file desktop.hpp
 * @brief A window manager on the test's display, as on a user's desktop, for
 *        the runs that ask for one.
 */
#pragma once

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

extern char** environ;

namespace calc::test {

/**
 * @brief Starts the window manager named by CALC_TEST_WM (openbox, say) on the
 *        display before the first test and stops it after the last.
 * @details Without CALC_TEST_WM it does nothing, and the tests run on the bare
 *          display. The manager is waited for until it has taken the display
 *          (it names its check window on the root window, as EWMH managers
 *          do), so the first window a test makes is already managed.
 */
class DesktopEnvironment : public testing::Environment {
public:
    /** @brief Environment variable naming the window manager to run. */
    static constexpr const char* kVariable = "CALC_TEST_WM";
    /** @brief How long the manager may take to start. */
    static constexpr std::chrono::seconds kStartLimit{10};

    void SetUp() override {
        const char* manager = std::getenv(kVariable);
        if (manager == nullptr || *manager == '\0') return;
        Display* dpy = XOpenDisplay(nullptr);
        ASSERT_NE(dpy, nullptr) << "no X display for the window manager";
        pid_ = spawn_quietly(manager);
        ASSERT_GT(pid_, 0) << "could not start " << manager;
        const auto until = std::chrono::steady_clock::now() + kStartLimit;
        bool managed = false;
        while (!(managed = manager_runs(dpy)) && std::chrono::steady_clock::now() < until) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        XCloseDisplay(dpy);
        ASSERT_TRUE(managed) << manager << " did not take the display (is it installed? ./dev.sh installs it)";
    }

    void TearDown() override {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    /** @brief Starts a program from PATH with its output thrown away; -1 when it cannot. */
    static pid_t spawn_quietly(const char* program) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>(program), nullptr};
        pid_t pid = -1;
        const int rc = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0 ? pid : -1;
    }

    /** @brief Whether the root window names a check window, as a running EWMH manager's does. */
    static bool manager_runs(Display* dpy) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
        const bool found = XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type,
                                              &format, &count, &after, &data) == Success &&
                           count == 1;
        if (data != nullptr) XFree(data);
        return found;
    }

    pid_t pid_ = -1;  ///< the window manager, while it runs
};

}  // namespace calc::test
