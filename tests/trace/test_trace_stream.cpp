/**
 * @file test_trace_stream.cpp
 * @brief Tests of the program's trace and report streams on real descriptors:
 *        whole lines only, a stalled reader, write errors, files and /dev/null,
 *        a pipe full once, one pipe for both streams and the exit step.
 */
#include "trace_startup.hpp"
#include "trace_stream.hpp"
#include "trace_fixture.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using calc::StandardOutput;
using calc::Wake;
using namespace trace_test;

/** @brief Name that starts the loss reports in these tests. */
constexpr const char* kProgram = "calc";

/**
 * @brief Writes one key press's trace: numbered lines, then the end of the press.
 * @param first number of the first line
 */
void press(StandardOutput& out, int first, int lines = kPressLines) {
    for (int n = first; n < first + lines; ++n) out.trace() << numbered_line(n);
    out.end_press();
}

/** @brief Records what a watch hook is told. */
struct WatchLog {
    std::vector<std::pair<int, Wake>> calls;  ///< every (descriptor, wake) in order
    /** @brief The hook. @return a function recording into this log */
    calc::NonBlockingWriter::WatchHook hook() {
        return [this](int fd, Wake wake) { calls.emplace_back(fd, wake); };
    }
    /** @brief Whether a watch was ever asked for. @return true when some call wanted it */
    bool ever_on() const {
        return std::any_of(calls.begin(), calls.end(), [](const auto& c) { return c.second != Wake::Never; });
    }
};

TEST(LineStreambuf, HandsOverOnlyWholeLinesAndEndsAnOpenLineAtTheEndOfAPress) {
    Pipe pipe;
    calc::NonBlockingWriter writer(pipe.write.get());
    calc::LineStreambuf buf(writer);
    std::ostream stream(&buf);

    stream << "RESULT: " << 42 << std::flush;
    EXPECT_EQ(read_available(pipe.read.get()), "") << "half a line went out";
    stream << "\nTOKENS: " << '7' << '\n' << "EXPR";
    stream.flush();
    EXPECT_EQ(read_available(pipe.read.get()), "RESULT: 42\nTOKENS: 7\n");
    buf.end_line();
    EXPECT_EQ(read_available(pipe.read.get()), "EXPR\n");
    buf.end_line();
    EXPECT_EQ(read_available(pipe.read.get()), "") << "an empty press wrote a line";

    // A unitbuf stream (std::cerr's way) flushes after every <<: still whole lines.
    stream.setf(std::ios::unitbuf);
    stream << "Key \"" << '=' << "\" failed: " << "boom" << std::endl;
    EXPECT_EQ(read_available(pipe.read.get()), "Key \"=\" failed: boom\n");
}

TEST(StandardOutput, AStalledTraceReaderNeverBlocksLosesWholeLinesAndIsReportedOnce) {
    Pipe trace_pipe;
    Pipe report_pipe;
    StandardOutput out(kProgram, trace_pipe.write.get(), report_pipe.write.get());
    WatchLog watch;
    out.set_watch(watch.hook());

    // 6.4 MB in presses of twelve lines: past the pipe and the whole bound.
    constexpr int kLines = 100'008;
    std::size_t most_pending = 0;
    for (int n = 0; n < kLines; n += kPressLines) {
        press(out, n);
        most_pending = std::max(most_pending, out.trace_writer().pending_bytes());
    }
    EXPECT_LE(most_pending, calc::kPendingBound);
    EXPECT_GT(most_pending, calc::kPendingBound - kLineWidth);
    const calc::Loss lost = out.trace_writer().loss();
    EXPECT_GT(lost.lines, 0u);
    EXPECT_EQ(lost.bytes, lost.lines * kLineWidth) << "only whole lines may be dropped";
    EXPECT_TRUE(out.trace().good());

    const std::string report = read_available(report_pipe.read.get());
    EXPECT_EQ(lines_of(report).size(), 1u) << report;
    EXPECT_NE(report.find("calc: trace output is being lost (reader not keeping up): "), std::string::npos) << report;

    const int fd = out.trace_writer().fd();
    const std::string got = pump(out.trace_writer(), trace_pipe.read.get(), 0, [&] { out.on_writable(); });
    EXPECT_EQ(numbers_in_order(got).size() + lost.lines, static_cast<std::size_t>(kLines));
    EXPECT_EQ(watch.calls, (std::vector<std::pair<int, Wake>>{{fd, Wake::Writable}, {fd, Wake::Never}}));

    // The reader keeps up again: later presses arrive whole, and nothing more is said.
    press(out, kLines);
    EXPECT_EQ(read_available(trace_pipe.read.get()), numbered_lines(kLines, kPressLines));
    EXPECT_EQ(read_available(report_pipe.read.get()), "");

    const calc::FinishResult result = out.finish();
    EXPECT_TRUE(result.lost());
    EXPECT_EQ(result.trace.lines, lost.lines);
    const std::string final_line = read_available(report_pipe.read.get());
    EXPECT_EQ(final_line, "calc: output lost in this run: trace output " + std::to_string(lost.lines) + " lines, " +
                              std::to_string(lost.bytes) + " bytes (last cause: reader not keeping up)\n");
}

/** @brief A descriptor whose every write fails, and how. */
struct FailureCase {
    const char* name;                     ///< test name suffix
    std::function<Fd(Fd& reader)> open;   ///< opens the trace descriptor; reader gets a side to close, if any
    std::string cause;                    ///< what the reports give as the cause
};

/** @brief Prints a case by its name in test failures. */
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

/** @brief The streams on descriptors whose writes fail. */
class WriteFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WriteFailure, IsReportedOnceNeverWatchedAndCountedAtTheEnd) {
    calc::ignore_output_signals();
    Fd reader;
    Fd trace_fd = GetParam().open(reader);
    Pipe report_pipe;
    StandardOutput out(kProgram, trace_fd.get(), report_pipe.write.get());
    WatchLog watch;
    out.set_watch(watch.hook());

    if (reader.get() >= 0) {
        press(out, 0);  // the reader is there for the first press
        EXPECT_EQ(read_available(reader.get()), numbered_lines(0, kPressLines));
        reader.reset();
    }
    constexpr int kPresses = 20;
    for (int p = 1; p <= kPresses; ++p) {
        press(out, p * kPressLines);
        // Nothing kept for a descriptor that fails: the event loop has nothing to retry.
        EXPECT_FALSE(out.trace_writer().wants_writable());
    }
    EXPECT_FALSE(watch.ever_on());
    EXPECT_EQ(out.trace_writer().loss().lines, static_cast<std::uint64_t>(kPresses * kPressLines));

    const std::string& cause = GetParam().cause;
    EXPECT_EQ(read_available(report_pipe.read.get()),
              "calc: trace output is being lost (" + cause + "): 12 lines, 768 bytes so far\n");

    const calc::FinishResult result = out.finish();
    EXPECT_TRUE(result.lost());
    EXPECT_EQ(result.trace.lines, static_cast<std::uint64_t>(kPresses * kPressLines));
    EXPECT_EQ(read_available(report_pipe.read.get()),
              "calc: output lost in this run: trace output 240 lines, 15360 bytes (last cause: " + cause + ")\n");
}

INSTANTIATE_TEST_SUITE_P(
    Descriptors, WriteFailure,
    ::testing::Values(FailureCase{"DevFull", [](Fd&) { return Fd(::open("/dev/full", O_WRONLY)); },
                                  std::strerror(ENOSPC)},
                      FailureCase{"ReaderGone",
                                  [](Fd& reader) {
                                      Pipe p;
                                      reader = std::move(p.read);
                                      return std::move(p.write);
                                  },
                                  std::strerror(EPIPE)},
                      // The program's own stdout when it was started with >&-.
                      FailureCase{"ClosedAtStart", [](Fd&) { return Fd(calc::kClosedStream); },
                                  std::string(calc::kClosedAtStart)}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

/** @brief A descriptor that takes everything, and how to read back what it took. */
struct SinkCase {
    const char* name;   ///< test name suffix
    int open_flags;     ///< flags of the shell's redirection; 0 for /dev/null
};

/** @brief Prints a case by its name in test failures. */
void PrintTo(const SinkCase& c, std::ostream* os) {
    *os << c.name;
}

/** @brief The streams on descriptors that take everything. */
class CompleteOutput : public ::testing::TestWithParam<SinkCase> {};

TEST_P(CompleteOutput, ArrivesWholeWithNothingReportedAndTheShellsOffsetKept) {
    const int flags = GetParam().open_flags;
    char path[] = "/tmp/trace_out_XXXXXX";
    Fd made(::mkstemp(path));
    Fd trace_fd(flags != 0 ? ::open(path, flags) : ::open("/dev/null", O_WRONLY));
    ::unlink(path);
    // Someone wrote before the program and writes between its presses, through the
    // same open file: a second description would write over that text.
    const auto other_writer = [&](const char* text) {
        EXPECT_EQ(::write(trace_fd.get(), text, std::strlen(text)), static_cast<ssize_t>(std::strlen(text)));
    };
    other_writer("before\n");
    Pipe report_pipe;
    std::string expected = "before\n";
    {
        StandardOutput out(kProgram, trace_fd.get(), report_pipe.write.get());
        for (int p = 0; p < 3; ++p) {
            press(out, p * kPressLines);
            other_writer("between\n");
            expected += numbered_lines(p * kPressLines, kPressLines) + "between\n";
        }
        EXPECT_FALSE(out.finish().lost());
    }
    if (flags != 0) {
        EXPECT_EQ(file_content(std::string("/proc/self/fd/") + std::to_string(made.get())), expected);
    }
    EXPECT_EQ(read_available(report_pipe.read.get()), "");
}

INSTANTIATE_TEST_SUITE_P(Descriptors, CompleteOutput,
                         ::testing::Values(SinkCase{"RegularFile", O_WRONLY}, SinkCase{"AppendedFile", O_WRONLY | O_APPEND},
                                           SinkCase{"DevNull", 0}),
                         [](const ::testing::TestParamInfo<SinkCase>& info) { return std::string(info.param.name); });

/** @brief Makes regular files of this process full past a size, as a full disk would, for a scope. */
class FileSizeLimit {
public:
    /** @param bytes where writes stop: one that crosses it is cut short, later ones fail */
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &saved_action_);  // the failed write then says EFBIG
        const rlimit limit{bytes, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::sigaction(SIGXFSZ, &saved_action_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    struct sigaction saved_action_ {};
};

TEST(StandardOutput, ReportsClosedAtStartAreLostAndTheLossIsSaidOnTheTrace) {
    Pipe trace_pipe;
    StandardOutput out(kProgram, trace_pipe.write.get(), calc::kClosedStream);
    press(out, 0);
    out.report() << "Key \"=\" failed: boom" << std::endl;
    out.report() << "Key \"=\" failed: again" << std::endl;
    EXPECT_EQ(read_available(trace_pipe.read.get()),
              numbered_lines(0, kPressLines) +
                  "calc: error reports is being lost (closed at start): 1 line, 21 bytes so far\n");

    const calc::FinishResult result = out.finish();
    EXPECT_TRUE(result.lost());
    EXPECT_EQ(result.reports.lines, 2u);
    EXPECT_EQ(read_available(trace_pipe.read.get()),
              "calc: output lost in this run: error reports 2 lines, 43 bytes (last cause: closed at start)\n");
}

TEST(StandardOutput, ALineCutByAFullDiskIsCountedAndTheNextStartsOnALineOfItsOwn) {
    char path[] = "/tmp/trace_full_XXXXXX";
    Fd file(::mkstemp(path));
    ::unlink(path);
    Pipe report_pipe;
    StandardOutput out(kProgram, file.get(), report_pipe.write.get());
    {
        FileSizeLimit full(kLineWidth + 20);
        press(out, 0, 3);
    }
    press(out, 10, 2);  // room again

    EXPECT_EQ(file_content("/proc/self/fd/" + std::to_string(file.get())),
              numbered_line(0) + numbered_line(1).substr(0, 20) + "\n" + numbered_lines(10, 2));
    const std::string cause = std::strerror(EFBIG);
    EXPECT_EQ(read_available(report_pipe.read.get()),
              "calc: trace output is being lost (" + cause + "): 2 lines, 108 bytes so far\n");
}

TEST(StandardOutput, AStreamGoesOnWritingAfterThePipeWasFullOnce) {
    // The pipe is full after the first press's first 4096 bytes: EAGAIN once, then room again.
    Pipe trace_pipe(4096);
    Pipe report_pipe;
    StandardOutput out(kProgram, trace_pipe.write.get(), report_pipe.write.get());
    constexpr int kLongPress = 100;  // 6400 bytes, a long result's trace and more
    std::string got;
    for (int p = 0; p < 4; ++p) {
        press(out, p * kLongPress, kLongPress);
        got += pump(out.trace_writer(), trace_pipe.read.get(), 0, [&] { out.on_writable(); });
        EXPECT_TRUE(out.trace().good());
    }
    EXPECT_TRUE(same_text(got, numbered_lines(0, 4 * kLongPress)));
    EXPECT_FALSE(out.finish().lost());
    EXPECT_EQ(read_available(report_pipe.read.get()), "");
}

TEST(StandardOutput, OnOneSharedPipeAReportNeverOvertakesTheTraceBeforeIt) {
    Pipe pipe(4096);
    Fd same(::dup(pipe.write.get()));  // 2>&1
    StandardOutput out(kProgram, pipe.write.get(), same.get());
    ASSERT_TRUE(out.shared());

    // The first press is not ended when its failure is reported: the report
    // stream hands over the trace lines written before it first.
    for (int n = 0; n < 100; ++n) out.trace() << numbered_line(n);
    out.report() << "Key \"=\" failed: " << "boom" << std::endl;
    press(out, 100);
    EXPECT_GT(out.trace_writer().pending_bytes(), 0u) << "the pipe should have been full";

    const std::string got = pump(out.trace_writer(), pipe.read.get(), 0, [&] { out.on_writable(); });
    EXPECT_TRUE(same_text(got, numbered_lines(0, 100) + "Key \"=\" failed: boom\n" + numbered_lines(100, kPressLines)));
}

TEST(StandardOutput, FinishGivesAStalledReaderABoundedWaitThenCountsWhatIsLeft) {
    Pipe trace_pipe(4096);
    Pipe report_pipe;
    StandardOutput out(kProgram, trace_pipe.write.get(), report_pipe.write.get());
    WatchLog watch;
    out.set_watch(watch.hook());
    press(out, 0, 100);
    const std::size_t pending = out.trace_writer().pending_bytes();
    ASSERT_GT(pending, 0u);

    const calc::FinishResult result = out.finish(std::chrono::milliseconds(20));
    EXPECT_TRUE(result.lost());
    EXPECT_EQ(result.trace.bytes, pending);
    EXPECT_EQ(result.reports.lines, 0u);
    EXPECT_EQ(out.trace_writer().pending_bytes(), 0u);
    EXPECT_EQ(watch.calls.back(), std::make_pair(out.trace_writer().fd(), Wake::Never));
    // Only the final count: a first-loss report at the very end would say the same twice.
    const std::vector<std::string> reports = lines_of(read_available(report_pipe.read.get()));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("calc: output lost in this run: trace output ", 0), 0u) << reports[0];
}

TEST(StandardOutput, FinishWaitsForALiveReaderToTakeEverything) {
    Pipe trace_pipe(4096);
    Pipe report_pipe;
    constexpr int kLines = 400;  // 25.6 kB, six times what the pipe holds
    auto out = std::make_unique<StandardOutput>(kProgram, trace_pipe.write.get(), report_pipe.write.get());
    press(*out, 0, kLines);
    ASSERT_GT(out->trace_writer().pending_bytes(), 0u);

    const pid_t reader = ::fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        // A reader that is slow to start, then reads to the end of the pipe.
        ::close(out->trace_writer().fd());
        trace_pipe.write.reset();
        set_nonblocking(trace_pipe.read.get(), false);
        ::usleep(20'000);
        std::string got;
        char chunk[4096];
        ssize_t n;
        while ((n = ::read(trace_pipe.read.get(), chunk, sizeof chunk)) > 0) got.append(chunk, static_cast<std::size_t>(n));
        ::_exit(got == numbered_lines(0, kLines) ? 0 : 1);
    }
    trace_pipe.read.reset();
    EXPECT_FALSE(out->finish().lost());
    out.reset();
    trace_pipe.write.reset();
    int status = 0;
    ASSERT_EQ(::waitpid(reader, &status, 0), reader);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader did not get every line in order";
    EXPECT_EQ(read_available(report_pipe.read.get()), "");
}

}  // namespace
