/**
 * @file desktop.hpp
 * @brief A window manager on the test's display, as on a user's desktop, for
 *        the runs that ask for one.
 */
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace calc::test {

/**
 * @brief Starts openbox on the display before the first test and stops it
 *        after the last, when CALC_TEST_WM names it.
 * @details Without CALC_TEST_WM it does nothing, and the tests run on the bare
 *          display. openbox names its check window on the root window (as EWMH
 *          managers do) before it is done starting, and a window mapped in that
 *          time may never be managed; so it is waited for until it runs its
 *          startup command, which it does once it manages the display.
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
        const std::string ready = testing::TempDir() + "calc_wm_ready_" + std::to_string(getpid());
        unlink(ready.c_str());
        pid_ = spawn_quietly({manager, "--startup", "touch " + ready});
        ASSERT_GT(pid_, 0) << "could not start " << manager << " (./dev.sh installs it)";
        const auto until = std::chrono::steady_clock::now() + kStartLimit;
        bool started = false;
        while (!(started = access(ready.c_str(), F_OK) == 0) && std::chrono::steady_clock::now() < until) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        unlink(ready.c_str());
        ASSERT_TRUE(started) << manager << " did not start on the display";
    }

    void TearDown() override {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    /** @brief Starts a program from PATH with its output thrown away; -1 when it cannot. */
    static pid_t spawn_quietly(std::vector<std::string> args) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0 ? pid : -1;
    }

    pid_t pid_ = -1;  ///< the window manager, while it runs
};

}  // namespace calc::test
