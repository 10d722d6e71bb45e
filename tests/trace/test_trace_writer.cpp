/**
 * @file test_trace_writer.cpp
 * @brief Tests of the non-blocking line writer on real descriptors: how each kind
 *        is reached without touching the caller's description, a reader that
 *        stops and resumes, the bound dropping whole lines, and a failed
 *        descriptor that is tried again.
 */
#include "trace_output.hpp"
#include "trace_startup.hpp"
#include "trace_fixture.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>

#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using calc::NonBlockingWriter;
using calc::Wake;
using calc::WriteMode;

/** @brief What a watch hook was told, in order. */
using WatchCalls = std::vector<std::pair<int, Wake>>;
using namespace trace_test;

/** @brief The kinds of descriptor a shell can hand the program as standard output. */
enum class Kind { Pipe, Fifo, PtySlave, Socket, DevNull, RegularFile, FifoWithoutReader, PtyMaster };

/** @brief A descriptor as the program would get it, and the way back to what is written to it. */
struct Endpoint {
    Fd write_side;  ///< what the program writes to (blocking, like a shell's)
    Fd read_side;   ///< where the written bytes can be read (non-blocking), or none
};

/**
 * @brief A FIFO in a fresh directory, removed from the file system at once.
 * @param reader gets the non-blocking read end
 * @param writer gets the blocking write end
 */
void open_fifo(Fd& reader, Fd& writer) {
    char dir[] = "/tmp/trace_fifo_XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/fifo";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    reader = Fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK));
    writer = Fd(::open(path.c_str(), O_WRONLY));
    ::unlink(path.c_str());
    ::rmdir(dir);
}

/**
 * @brief A new pseudo-terminal in raw mode, so bytes pass unchanged.
 * @param master gets the master side
 * @param slave gets the terminal side, as a program run in it has it
 */
void open_pty(Fd& master, Fd& slave) {
    master = Fd(::posix_openpt(O_RDWR | O_NOCTTY));
    ASSERT_GE(master.get(), 0);
    ASSERT_EQ(::grantpt(master.get()), 0);
    ASSERT_EQ(::unlockpt(master.get()), 0);
    slave = Fd(::open(::ptsname(master.get()), O_RDWR | O_NOCTTY));
    ASSERT_GE(slave.get(), 0);
    termios mode{};
    ::tcgetattr(slave.get(), &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(slave.get(), TCSANOW, &mode);
}

/**
 * @brief Opens a descriptor of a kind.
 * @return the descriptor and, where there is one, its reading side
 */
Endpoint open_endpoint(Kind kind) {
    Endpoint e;
    switch (kind) {
        case Kind::Pipe: {
            Pipe p;
            e.write_side = std::move(p.write);
            e.read_side = std::move(p.read);
            break;
        }
        case Kind::Fifo:
            open_fifo(e.read_side, e.write_side);
            break;
        case Kind::FifoWithoutReader:
            open_fifo(e.read_side, e.write_side);
            e.read_side.reset();
            break;
        case Kind::PtySlave:
            open_pty(e.read_side, e.write_side);
            break;
        case Kind::PtyMaster:
            open_pty(e.write_side, e.read_side);
            break;
        case Kind::Socket: {
            int ends[2];
            EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
            e.write_side = Fd(ends[0]);
            e.read_side = Fd(ends[1]);
            break;
        }
        case Kind::DevNull:
            e.write_side = Fd(::open("/dev/null", O_WRONLY));
            break;
        case Kind::RegularFile: {
            char path[] = "/tmp/trace_file_XXXXXX";
            e.write_side = Fd(::mkstemp(path));
            e.read_side = Fd(::open(path, O_RDONLY));
            ::unlink(path);
            break;
        }
    }
    if (e.read_side.get() >= 0) set_nonblocking(e.read_side.get(), true);
    return e;
}

/** @brief One kind of descriptor and how the writer must reach it. */
struct KindCase {
    const char* name;   ///< test name suffix
    Kind kind;          ///< the descriptor
    WriteMode mode;     ///< how the writer must reach it
    bool delivered;     ///< whether a reader gets the lines
};

/** @brief Prints a case by its name in test failures. */
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

/** @brief The writer on each kind of descriptor a shell can hand over. */
class WriterKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(WriterKinds, ReachesTheDescriptorWithoutLeavingTheCallersDescriptionChanged) {
    calc::ignore_output_signals();
    const KindCase& c = GetParam();
    Endpoint e = open_endpoint(c.kind);
    const int caller = e.write_side.get();
    ASSERT_GE(caller, 0);
    const std::string text = numbered_lines(0, 3);
    {
        NonBlockingWriter writer(caller);
        EXPECT_EQ(writer.mode(), c.mode);
        switch (c.mode) {
            case WriteMode::Reopened:
                EXPECT_NE(writer.fd(), caller);
                EXPECT_TRUE(is_nonblocking(writer.fd()));
                EXPECT_FALSE(is_nonblocking(caller)) << "the shared description must stay as the shell left it";
                break;
            case WriteMode::SharedFlag:
                EXPECT_EQ(writer.fd(), caller);
                EXPECT_TRUE(is_nonblocking(caller));
                break;
            case WriteMode::Socket:
            case WriteMode::Direct:
                EXPECT_EQ(writer.fd(), caller);
                EXPECT_FALSE(is_nonblocking(caller));
                break;
            case WriteMode::Closed:
                ADD_FAILURE() << "an open descriptor taken for a closed stream";
                break;
        }
        writer.write_lines(text);
        if (c.delivered) {
            EXPECT_EQ(writer.loss().lines, 0u);
            if (e.read_side.get() >= 0) {
                EXPECT_EQ(pump(writer, e.read_side.get(), text.size(), [&] { writer.on_writable(); }), text);
            }
        } else {
            EXPECT_EQ(writer.loss().lines, 3u);
            EXPECT_EQ(writer.loss().cause, std::strerror(EPIPE));
        }
    }
    EXPECT_FALSE(is_nonblocking(caller)) << "the flag set for the run must be cleared again";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WriterKinds,
    ::testing::Values(KindCase{"Pipe", Kind::Pipe, WriteMode::Reopened, true},
                      KindCase{"Fifo", Kind::Fifo, WriteMode::Reopened, true},
                      KindCase{"Terminal", Kind::PtySlave, WriteMode::Reopened, true},
                      KindCase{"DevNull", Kind::DevNull, WriteMode::Reopened, true},
                      KindCase{"Socket", Kind::Socket, WriteMode::Socket, true},
                      KindCase{"RegularFile", Kind::RegularFile, WriteMode::Direct, true},
                      // No reader: the FIFO cannot be opened again for writing.
                      KindCase{"FifoWithoutReader", Kind::FifoWithoutReader, WriteMode::SharedFlag, false},
                      // Opening the master's node again would make a new terminal.
                      KindCase{"TerminalMaster", Kind::PtyMaster, WriteMode::SharedFlag, true}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

/** @brief The writer on each kind of descriptor whose reader can stop. */
class StalledReader : public ::testing::TestWithParam<KindCase> {};

TEST_P(StalledReader, WritesReturnAtOnceAndEverythingArrivesInOrderWhenItReadsAgain) {
    Endpoint e = open_endpoint(GetParam().kind);
    NonBlockingWriter writer(e.write_side.get());
    WatchCalls watch;
    writer.set_watch([&](int fd, Wake wake) { watch.emplace_back(fd, wake); });

    // 512 kB: more than any of these kernels buffers, well below the bound.
    constexpr int kLines = 8004;
    for (int n = 0; n < kLines; n += kPressLines) writer.write_lines(numbered_lines(n, kPressLines));
    EXPECT_GT(writer.pending_bytes(), 0u);
    EXPECT_EQ(watch, (WatchCalls{{writer.fd(), Wake::Writable}}));

    const std::string got = pump(writer, e.read_side.get(), kLines * kLineWidth, [&] { writer.on_writable(); });
    EXPECT_TRUE(same_text(got, numbered_lines(0, kLines)));
    EXPECT_EQ(writer.loss().lines, 0u);
    EXPECT_EQ(watch, (WatchCalls{{writer.fd(), Wake::Writable}, {writer.fd(), Wake::Never}}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, StalledReader,
                         ::testing::Values(KindCase{"Pipe", Kind::Pipe, WriteMode::Reopened, true},
                                           KindCase{"Fifo", Kind::Fifo, WriteMode::Reopened, true},
                                           KindCase{"Terminal", Kind::PtySlave, WriteMode::Reopened, true},
                                           KindCase{"Socket", Kind::Socket, WriteMode::Socket, true}),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

/** @brief A bound and the lines that must get through a one-page pipe under it. */
struct BoundCase {
    const char* name;      ///< test name suffix
    std::size_t bound;     ///< the writer's bound
    int lines_delivered;   ///< lines 0.. that arrive; the rest of the ten are dropped
};

/** @brief Prints a case by its name in test failures. */
void PrintTo(const BoundCase& c, std::ostream* os) {
    *os << c.name;
}

/** @brief The writer under different bounds on a one-page pipe. */
class WriterBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(WriterBound, DropsWholeLinesAndFinishesTheLineItStarted) {
    constexpr std::size_t kWide = 1000;
    constexpr int kLines = 10;
    Pipe pipe(4096);  // takes four lines and 96 bytes of the fifth
    NonBlockingWriter writer(pipe.write.get(), GetParam().bound);

    writer.write_lines(numbered_lines(0, kLines, kWide));
    EXPECT_LE(writer.pending_bytes(), std::max<std::size_t>(GetParam().bound, kWide - 96));
    const std::uint64_t dropped = kLines - GetParam().lines_delivered;
    EXPECT_EQ(writer.loss().lines, dropped);
    EXPECT_EQ(writer.loss().bytes, dropped * kWide);
    EXPECT_EQ(writer.loss().cause, calc::kReaderNotKeepingUp);

    EXPECT_TRUE(same_text(pump(writer, pipe.read.get(), 0, [&] { writer.on_writable(); }),
                          numbered_lines(0, GetParam().lines_delivered, kWide)));
    // Dropping is no lasting state: the next lines go out as soon as there is room.
    writer.write_lines(numbered_lines(20, 2, kWide));
    EXPECT_EQ(read_available(pipe.read.get()), numbered_lines(20, 2, kWide));
    EXPECT_EQ(writer.loss().lines, dropped);
}

INSTANTIATE_TEST_SUITE_P(Bounds, WriterBound,
                         ::testing::Values(BoundCase{"RoomForOneMoreLine", 2500, 6},
                                           // The started line's end is kept even past the bound.
                                           BoundCase{"NoRoomEvenForTheStartedLine", 500, 5}),
                         [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

TEST(WriterWatch, IsTurnedOffBeforeTheWritersDescriptorCloses) {
    Pipe pipe(4096);
    WatchCalls watch;
    int fd = -1;
    {
        NonBlockingWriter writer(pipe.write.get());
        writer.set_watch([&](int watched, Wake wake) { watch.emplace_back(watched, wake); });
        writer.write_lines(numbered_lines(0, 100));
        fd = writer.fd();
    }
    // Otherwise the event loop would go on watching a closed (or reused) descriptor.
    EXPECT_EQ(watch, (WatchCalls{{fd, Wake::Writable}, {fd, Wake::Never}}));
}

TEST(WriterErrors, AFailedDescriptorIsTriedAgainWhenAReaderComesBack) {
    calc::ignore_output_signals();
    char dir[] = "/tmp/trace_fifo_XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/fifo";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    Fd reader(::open(path.c_str(), O_RDONLY | O_NONBLOCK));
    Fd writer_end(::open(path.c_str(), O_WRONLY));
    NonBlockingWriter writer(writer_end.get());

    reader.reset();
    writer.write_lines(numbered_lines(0, kPressLines));
    EXPECT_EQ(writer.loss().lines, static_cast<std::uint64_t>(kPressLines));
    EXPECT_EQ(writer.loss().cause, std::strerror(EPIPE));
    EXPECT_FALSE(writer.wants_writable());

    reader = Fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK));
    ::unlink(path.c_str());
    ::rmdir(dir);
    writer.write_lines(numbered_lines(100, kPressLines));
    EXPECT_EQ(read_available(reader.get()), numbered_lines(100, kPressLines));
    EXPECT_EQ(writer.loss().lines, static_cast<std::uint64_t>(kPressLines));
}

}  // namespace
