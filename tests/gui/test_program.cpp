/**
 * @file test_program.cpp
 * @brief The built program as a process: it opens its window, ends with status 0
 *        when the window is closed (or destroyed by another client), and says
 *        why in one line when Tk cannot start;
 *        it runs no scripts the environment points to, runs on in the background
 *        of a terminal that keeps background jobs from writing, and ends its
 *        output as at a normal end when its X server dies.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;

/** @brief The calculator window's title. */
constexpr const char* kTitle = "Orlek Calculator Project";

/**
 * @brief Starts a program with its standard error sent to a file.
 * @param stdout_file a file for its standard output, or "" to keep stdout_fd
 * @param stdout_fd a descriptor for its standard output, or -1 to keep this process's
 */
pid_t start(const std::vector<std::string>& args, const std::string& stderr_file, char** env = environ,
            const std::string& stdout_file = "", int stdout_fd = -1) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stdout_file.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } else if (stdout_fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
    }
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

/** @brief The environment of this process with some variables ("NAME=value") set anew. */
std::vector<std::string> environment_with(const std::vector<std::string>& changes) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::string_view name = text.substr(0, text.find('=') + 1);
        if (std::none_of(changes.begin(), changes.end(), [&](const std::string& c) { return c.starts_with(name); })) {
            env.emplace_back(text);
        }
    }
    env.insert(env.end(), changes.begin(), changes.end());
    return env;
}

/** @brief A null-ended array of pointers into strings, for exec and spawn. */
std::vector<char*> c_strings(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

/** @brief Polls a condition every 20 ms; true once it holds, false after the limit. */
template <class Condition>
bool wait_until(Condition condition, std::chrono::milliseconds limit = 15s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::size_t count_of(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

/**
 * @brief Clicks "=" once the calculator's window is shown, with real pointer clicks.
 * @details "=" is the key at the bottom right of the 600x400 window these
 *          displays give it; on an empty display each press traces six lines
 *          and reports that the expression has no value.
 * @param display the X display, or "" for this process's
 */
bool click_equals(int times, const std::string& display = "") {
    const std::string command = (display.empty() ? "" : "DISPLAY=" + display + " ") +
                                "timeout 20 xdotool search --sync --onlyvisible --name '^" + kTitle +
                                "$' mousemove --window %1 540 360 click --repeat " + std::to_string(times) +
                                " --delay 10 1";
    return std::system(command.c_str()) == 0;
}

/** @brief Ends a process the test started, if a check failed before it ended. */
struct Reaper {
    std::vector<pid_t> pids;  ///< still to end
    ~Reaper() {
        for (const pid_t pid : pids) {
            if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
        }
    }
};

/** @brief What one "=" on the empty display traces. */
constexpr std::string_view kEmptyPressTrace =
    "Expression:  =\nCREATED CALCULATOR\nTOKENIZED\nTOKENS:  =\nCONVERTED TO POSTFIX:  ['=']\nRESULT:  (empty)\n";
/** @brief What one "=" on the empty display reports. */
constexpr std::string_view kEmptyPressReport = "Key \"=\" failed: Error: The expression has no value.\n";

/** @brief Asks the calculator's window to close as a window manager would. */
bool send_close() {
    return std::system((std::string(CALC_SEND_CLOSE) + " '" + kTitle + "'").c_str()) == 0;
}

TEST(Program, ClosingTheWindowEndsTheProgramWithStatusZero) {
    const std::string err = testing::TempDir() + "calc_close.err";
    const pid_t pid = start({CALC_PROGRAM}, err);
    ASSERT_GT(pid, 0);
    // The close request succeeds once the titled window exists.
    bool sent = false;
    for (int i = 0; i < 500 && !sent; ++i) {
        sent = send_close();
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

TEST(Program, AWindowDestroyedByAnotherClientEndsItAsAClose) {
    const std::string out = testing::TempDir() + "calc_destroyed.out";
    const std::string err = testing::TempDir() + "calc_destroyed.err";
    const pid_t pid = start({CALC_PROGRAM}, err, environ, out);
    ASSERT_GT(pid, 0);
    Reaper reaper{{pid}};
    ASSERT_TRUE(click_equals(1));
    ASSERT_TRUE(wait_until([&] { return read_file(err) == kEmptyPressReport; })) << read_file(err);
    // A forced close: the frame Tk wraps the window in is destroyed, not asked to close.
    ASSERT_EQ(std::system((std::string("xdotool search --onlyvisible --name '^") + kTitle + "$' windowclose").c_str()),
              0);
    const int status = wait_for(pid, 5s);
    ASSERT_NE(status, -1) << "still running without its window";
    reaper.pids.clear();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read_file(err), kEmptyPressReport);
    EXPECT_EQ(read_file(out), kEmptyPressTrace);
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

TEST(Program, RunsNoScriptFromWhereTheEnvironmentPoints) {
    char dir_template[] = "/tmp/calc_scripts_XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const std::string dir = dir_template;
    const std::string marker = dir + "/ran";
    // Each of these, sourced or read, would leave the marker.
    const std::string script = "close [open " + marker + " w]\n";
    for (const char* name : {"init.tcl", "tk.tcl", "pkgIndex.tcl"}) std::ofstream(dir + "/" + name) << script;
    std::ofstream(dir + "/tclIndex") << "# Tcl autoload index file, version 2.0\n" << script;
    std::vector<std::string> env = environment_with(
        {"TCL_LIBRARY=" + dir, "TK_LIBRARY=" + dir, "TCLLIBPATH=" + dir, "TCL8_6_TM_PATH=" + dir});
    std::vector<char*> env_pointers = c_strings(env);

    const std::string out = dir + "/out", err = dir + "/err";
    const pid_t pid = start({CALC_PROGRAM}, err, env_pointers.data(), out);
    ASSERT_GT(pid, 0);
    Reaper reaper{{pid}};
    ASSERT_TRUE(click_equals(1)) << read_file(err);
    ASSERT_TRUE(wait_until([&] { return read_file(err) == kEmptyPressReport; })) << read_file(err);
    ASSERT_TRUE(send_close());
    const int status = wait_for(pid, 5s);
    ASSERT_NE(status, -1);
    reaper.pids.clear();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read_file(out), kEmptyPressTrace);
    EXPECT_FALSE(std::filesystem::exists(marker)) << "a script from the environment ran";
    std::filesystem::remove_all(dir);
}

/** @brief The state letter of a process in /proc: 'T' when stopped. */
char process_state(pid_t pid) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t end = stat.rfind(')');
    return end == std::string::npos || end + 2 >= stat.size() ? '?' : stat[end + 2];
}

TEST(Program, InTheBackgroundOfATerminalSetToTostopItRunsOnAndWritesOnceInTheForeground) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string terminal = ptsname(master);
    int to_shell[2], from_shell[2];
    ASSERT_EQ(pipe2(to_shell, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(from_shell, O_CLOEXEC), 0);

    // A job-control shell in a session of its own on the terminal: it starts the
    // program as a background job and, when told, brings it to the foreground.
    const pid_t shell = fork();
    ASSERT_GE(shell, 0);
    if (shell == 0) {
        setsid();
        const int tty = open(terminal.c_str(), O_RDWR);  // becomes the session's terminal
        termios mode{};
        tcgetattr(tty, &mode);
        cfmakeraw(&mode);
        mode.c_lflag |= TOSTOP;
        tcsetattr(tty, TCSANOW, &mode);
        const pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);
            dup2(tty, STDOUT_FILENO);
            dup2(tty, STDERR_FILENO);
            close(tty);
            execl(CALC_PROGRAM, CALC_PROGRAM, static_cast<char*>(nullptr));
            _exit(127);
        }
        setpgid(job, job);
        if (write(from_shell[1], &job, sizeof job) != sizeof job) _exit(126);
        char go = 0;
        if (read(to_shell[0], &go, 1) == 1) tcsetpgrp(tty, job);
        int status = 0;
        waitpid(job, &status, 0);
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    close(to_shell[0]);
    close(from_shell[1]);
    Reaper reaper{{shell}};
    pid_t job = 0;
    ASSERT_EQ(read(from_shell[0], &job, sizeof job), static_cast<ssize_t>(sizeof job));
    reaper.pids.insert(reaper.pids.begin(), job);

    ASSERT_TRUE(click_equals(3));
    std::string got;
    const auto read_terminal = [&] {
        char chunk[4096];
        pollfd ready{master, POLLIN, 0};
        while (poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0) {
            const ssize_t n = read(master, chunk, sizeof chunk);
            if (n <= 0) break;
            got.append(chunk, static_cast<std::size_t>(n));
        }
    };
    // Stopped, it would show state T; running, it holds its output back.
    for (int i = 0; i < 25; ++i) {
        std::this_thread::sleep_for(20ms);
        ASSERT_NE(process_state(job), 'T') << "the background job was stopped by its output";
    }
    read_terminal();
    EXPECT_EQ(got, "") << "the job wrote to a terminal that keeps background jobs from writing";

    ASSERT_EQ(write(to_shell[1], "g", 1), 1);  // fg
    std::string expected;
    for (int i = 0; i < 3; ++i) (expected += kEmptyPressTrace) += kEmptyPressReport;
    EXPECT_TRUE(wait_until([&] {
        read_terminal();
        return got.size() >= expected.size();
    }));
    EXPECT_EQ(got, expected);
    ASSERT_TRUE(send_close());
    const int status = wait_for(shell, 5s);
    ASSERT_NE(status, -1);
    reaper.pids.clear();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit status " << status;
    close(master);
    close(to_shell[1]);
    close(from_shell[0]);
}

/** @brief Whether a reader takes the trace after the display went away. */
struct DisplayLossCase {
    const char* name;     ///< test name suffix
    bool reader_returns;  ///< whether the trace's reader reads again when the display is gone
};

/** @brief Prints a case by its name in test failures. */
void PrintTo(const DisplayLossCase& c, std::ostream* os) {
    *os << c.name;
}

/** @brief The program when its X server dies under it. */
class DisplayLost : public ::testing::TestWithParam<DisplayLossCase> {};

TEST_P(DisplayLost, EndsItsOutputAsWhenTheWindowCloses) {
    // An X server of the test's own, to kill under the program.
    int display_pipe[2];
    ASSERT_EQ(pipe(display_pipe), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, display_pipe[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> server_args = {"Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24",
                                            "-nolisten", "tcp"};
    std::vector<char*> server_argv = c_strings(server_args);
    pid_t server = 0;
    ASSERT_EQ(posix_spawnp(&server, "Xvfb", &actions, nullptr, server_argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(display_pipe[1]);
    Reaper reaper{{server}};
    std::string number;
    for (char c = 0; read(display_pipe[0], &c, 1) == 1 && c != '\n';) number += c;
    close(display_pipe[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    const std::string display = ":" + number;

    // The trace goes to a one-page pipe nobody reads for now.
    int trace[2];
    ASSERT_EQ(pipe(trace), 0);
    fcntl(trace[1], F_SETPIPE_SZ, 4096);
    const std::string err = testing::TempDir() + "calc_display_lost.err";
    std::vector<std::string> env = environment_with({"DISPLAY=" + display});
    std::vector<char*> env_pointers = c_strings(env);
    const pid_t pid = start({CALC_PROGRAM}, err, env_pointers.data(), "", trace[1]);
    close(trace[1]);
    ASSERT_GT(pid, 0);
    reaper.pids.insert(reaper.pids.begin(), pid);
    constexpr int kPresses = 100;  // about 11 kB of trace
    ASSERT_TRUE(click_equals(kPresses, display));
    ASSERT_TRUE(wait_until([&] { return count_of(read_file(err), kEmptyPressReport) == std::size_t{kPresses}; }))
        << read_file(err);

    ASSERT_EQ(kill(server, SIGKILL), 0);
    waitpid(server, nullptr, 0);
    reaper.pids.pop_back();
    std::string got;
    if (GetParam().reader_returns) {
        char chunk[4096];
        for (ssize_t n; (n = read(trace[0], chunk, sizeof chunk)) > 0;) got.append(chunk, static_cast<std::size_t>(n));
    }
    const int status = wait_for(pid, 10s);
    ASSERT_NE(status, -1) << "still running without its display";
    reaper.pids.clear();
    close(trace[0]);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);

    std::string expected_err;
    for (int i = 0; i < kPresses; ++i) expected_err += kEmptyPressReport;
    expected_err += "orlek-calc: lost the connection to display " + display + "\n";
    const std::string reports = read_file(err);
    if (GetParam().reader_returns) {
        // Every press whole and nothing else: the count and the size say it without printing kilobytes.
        EXPECT_EQ(count_of(got, kEmptyPressTrace), static_cast<std::size_t>(kPresses));
        EXPECT_EQ(got.size(), kPresses * kEmptyPressTrace.size());
        EXPECT_EQ(reports, expected_err);
    } else {
        EXPECT_EQ(reports.rfind(expected_err + "orlek-calc: output lost in this run: trace output ", 0), 0u) << reports;
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, DisplayLost,
                         ::testing::Values(DisplayLossCase{"ReaderTakesTheRest", true},
                                           DisplayLossCase{"ReaderStalled", false}),
                         [](const ::testing::TestParamInfo<DisplayLossCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
