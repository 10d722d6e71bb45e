/**
 * @file test_trace_startup.cpp
 * @brief Tests of the start-up steps, each in a child process of its own since
 *        they change the whole process: closed standard descriptors and SIGPIPE.
 */
#include "trace_startup.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace {

/**
 * @brief Runs a function in a child process.
 * @param body returns the child's exit status; 0 means every check held
 * @return the raw wait status of the child
 */
template <class Body>
int in_child(Body body) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    int status = -1;
    ::waitpid(child, &status, 0);
    return status;
}

/** @brief Standard descriptors closed before start-up. */
struct ClosedCase {
    const char* name;      ///< test name suffix
    std::vector<int> fds;  ///< the ones closed
};

/** @brief Prints a case by its name in test failures. */
void PrintTo(const ClosedCase& c, std::ostream* os) {
    *os << c.name;
}

/** @brief The start-up step with different standard descriptors closed. */
class ClosedDescriptors : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedDescriptors, AreFilledWithDevNullSoNoLaterFileTakesTheirNumberAndAreNamed) {
    const std::vector<int> closed = GetParam().fds;
    const int status = in_child([&] {
        struct stat null_device {};
        if (::stat("/dev/null", &null_device) != 0) return 10;
        // An open one must be left as it is: descriptor 1 is a pipe unless closed.
        int ends[2];
        if (::pipe(ends) != 0 || ::dup2(ends[1], STDOUT_FILENO) < 0) return 11;
        ::close(ends[1]);  // the read end stays open, so the write below has a reader
        for (const int fd : closed) ::close(fd);

        const calc::ClosedAtStart said = calc::occupy_closed_standard_descriptors();
        const auto was_closed = [&](int fd) { return std::find(closed.begin(), closed.end(), fd) != closed.end(); };
        if (said.output != was_closed(STDOUT_FILENO) || said.error != was_closed(STDERR_FILENO)) return 6;

        if (::open("/dev/zero", O_RDONLY) <= STDERR_FILENO) return 1;  // what the X connection would do
        for (int fd = 0; fd <= STDERR_FILENO; ++fd) {
            struct stat now {};
            if (::fstat(fd, &now) != 0) return 2;
            const bool is_null = S_ISCHR(now.st_mode) && now.st_rdev == null_device.st_rdev;
            if (was_closed(fd) && !is_null) return 3;
            if (fd == STDOUT_FILENO && !was_closed(fd) && !S_ISFIFO(now.st_mode)) return 4;
        }
        // Writing to a filled descriptor succeeds: it is not a loss.
        if (::write(STDOUT_FILENO, "x\n", 2) != 2) return 5;
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(Sets, ClosedDescriptors,
                         ::testing::Values(ClosedCase{"None", {}}, ClosedCase{"Input", {0}}, ClosedCase{"Output", {1}},
                                           ClosedCase{"Error", {2}}, ClosedCase{"OutputAndError", {1, 2}},
                                           ClosedCase{"All", {0, 1, 2}}),
                         [](const ::testing::TestParamInfo<ClosedCase>& info) { return std::string(info.param.name); });

TEST(IgnoreSigpipe, AWriteToAPipeWithoutReaderFailsInsteadOfKilling) {
    const int status = in_child([] {
        calc::ignore_output_signals();
        int ends[2];
        if (::pipe(ends) != 0) return 10;
        ::close(ends[0]);
        const ssize_t n = ::write(ends[1], "x\n", 2);
        return n == -1 && errno == EPIPE ? 0 : 1;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
