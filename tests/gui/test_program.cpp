/**
 * @file test_program.cpp
 * @brief The built program as a process: it opens its window, ends with status 0
 *        when the window is closed, and says why in one line when Tk cannot start.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;

/** @brief Starts a program with its standard error sent to a file. */
pid_t start(const std::vector<std::string>& args, const std::string& stderr_file, char** env = environ) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

/** @brief Waits up to a limit for a process; returns its wait status, or -1 on time-out. */
int wait_for(pid_t pid, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(10ms);
    }
    return -1;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Program, ClosingTheWindowEndsTheProgramWithStatusZero) {
    const std::string err = testing::TempDir() + "calc_close.err";
    const pid_t pid = start({CALC_PROGRAM}, err);
    ASSERT_GT(pid, 0);
    // The close request succeeds once the titled window exists.
    bool sent = false;
    for (int i = 0; i < 500 && !sent; ++i) {
        sent = std::system(CALC_SEND_CLOSE " 'Orlek Calculator Project'") == 0;
        if (!sent) std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(sent) << "the window never appeared";
    const int status = wait_for(pid, 5s);
    if (status == -1) kill(pid, SIGKILL);
    ASSERT_NE(status, -1) << "still running after the close request";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file(err), "");
}

TEST(Program, WithoutADisplayItSaysSoAndFails) {
    const std::string err = testing::TempDir() + "calc_nodisplay.err";
    std::string display = "DISPLAY=:9999";
    char* env[] = {display.data(), nullptr};
    const pid_t pid = start({CALC_PROGRAM}, err, env);
    ASSERT_GT(pid, 0);
    const int status = wait_for(pid, 10s);
    ASSERT_NE(status, -1);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    const std::string report = read_file(err);
    EXPECT_NE(report.find("couldn't connect to display"), std::string::npos) << report;
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
}

}  // namespace
