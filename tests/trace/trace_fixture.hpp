/**
 * @file trace_fixture.hpp
 * @brief Real descriptors for the trace tests (pipes, pty, temporary files) and
 *        numbered lines that show, when read back, whether any was cut, mixed up or lost.
 */
#pragma once

#include "trace_output.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace trace_test {

/** @brief An owned descriptor, closed when it goes. */
class Fd {
public:
    /** @brief Owns a descriptor. @param fd the descriptor, or -1 for none */
    explicit Fd(int fd = -1) : fd_(fd) {}
    /** @brief Closes it. */
    ~Fd() { reset(); }
    /** @brief Takes another's descriptor. @param other left with none */
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    /** @brief Takes another's descriptor. @param other left with none @return this */
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    /** @brief The descriptor. @return it, or -1 */
    int get() const { return fd_; }
    /** @brief Closes the descriptor now. */
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;  ///< the descriptor, or -1
};

/**
 * @brief Sets or clears O_NONBLOCK on a descriptor the test owns.
 * @param on whether reads and writes should stop waiting
 */
inline void set_nonblocking(int fd, bool on) {
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

/** @brief Whether a descriptor's description is non-blocking. */
inline bool is_nonblocking(int fd) {
    return (::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0;
}

/** @brief A pipe whose read end the test reads without waiting. */
struct Pipe {
    Fd read;   ///< non-blocking read end
    Fd write;  ///< blocking write end, as a shell would pass it

    /**
     * @brief Makes the pipe.
     * @param capacity kernel buffer size to ask for; 0 keeps the default (64 KiB)
     */
    explicit Pipe(int capacity = 0) {
        int ends[2];
        if (::pipe(ends) != 0) std::abort();
        read = Fd(ends[0]);
        write = Fd(ends[1]);
        if (capacity != 0) ::fcntl(ends[1], F_SETPIPE_SZ, capacity);
        set_nonblocking(ends[0], true);
    }
};

/**
 * @brief Reads everything a non-blocking descriptor has now.
 * @return the bytes; empty when there are none (or at end of file)
 */
inline std::string read_available(int fd) {
    std::string out;
    char chunk[65536];
    while (true) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            out.append(chunk, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return out;
        }
    }
}

/**
 * @brief Plays the event loop and a reader together until the writer has nothing waiting.
 * @details Waits (poll) for the reading side or the writer's descriptor between
 *          rounds, never longer than a few seconds: a pseudo-terminal passes its
 *          bytes on a moment after they were written.
 * @param writer the writer that must end with nothing waiting
 * @param read_fd the reading side
 * @param want bytes expected in all (0 when it is not known)
 * @param on_writable what the event loop calls when the descriptor is writable
 * @return what was read
 */
template <class OnWritable>
std::string pump(const calc::NonBlockingWriter& writer, int read_fd, std::size_t want, OnWritable on_writable) {
    std::string got;
    while (true) {
        got += read_available(read_fd);
        on_writable();
        got += read_available(read_fd);
        const bool waiting = writer.wants_writable();
        if (!waiting && got.size() >= want) return got;
        pollfd ready[2] = {{read_fd, POLLIN, 0}, {writer.fd(), POLLOUT, 0}};
        if (::poll(ready, waiting ? 2 : 1, 5000) < 1) return got;  // stuck: the caller's checks fail
    }
}

/**
 * @brief Reads a file from its start.
 */
inline std::string file_content(const std::string& path) {
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char chunk[65536];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
        std::fclose(f);
    }
    return out;
}

/** @brief Bytes of every numbered line, '\n' included; about a trace line's size. */
constexpr std::size_t kLineWidth = 64;

/** @brief Lines in one key press's trace. */
constexpr int kPressLines = 12;

/**
 * @brief The numbered line n: "line 000042 " padded with a letter to a width.
 * @param width its size with the '\n'
 */
inline std::string numbered_line(int n, std::size_t width = kLineWidth) {
    char head[16];
    std::snprintf(head, sizeof head, "line %06d ", n);
    std::string line(head);
    line.resize(width - 1, static_cast<char>('a' + n % 26));
    return line + '\n';
}

/**
 * @brief Splits text into lines, each with its '\n'; a last piece without one is a line too.
 */
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t stop = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, stop - start));
        start = stop;
    }
    return lines;
}

/**
 * @brief Checks that received text is numbered lines, each whole, in increasing order.
 * @param text what the reader got
 * @param width the lines' size
 * @return the numbers in the order read (gaps are lines lost)
 */
inline std::vector<int> numbers_in_order(const std::string& text, std::size_t width = kLineWidth) {
    std::vector<int> numbers;
    for (const std::string& line : lines_of(text)) {
        const int n = std::atoi(line.c_str() + 5);
        EXPECT_EQ(line, numbered_line(n, width)) << "a line cut, mixed or altered";
        if (!numbers.empty()) {
            EXPECT_GT(n, numbers.back()) << "lines out of order";
        }
        numbers.push_back(n);
    }
    return numbers;
}

/**
 * @brief Compares long texts without printing them whole.
 * @param got what was read
 * @param expected what should have been
 * @return success, or where they first differ with a little of each around it
 */
inline ::testing::AssertionResult same_text(const std::string& got, const std::string& expected) {
    if (got == expected) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    const std::size_t from = at < 40 ? 0 : at - 40;
    return ::testing::AssertionFailure() << "read " << got.size() << " bytes, expected " << expected.size()
                                         << "; first difference at byte " << at << ":\n  read:     \""
                                         << got.substr(from, 80) << "\"\n  expected: \"" << expected.substr(from, 80) << '"';
}

/**
 * @brief Numbered lines as one text.
 * @param first number of the first
 * @param width the lines' size
 */
inline std::string numbered_lines(int first, int count, std::size_t width = kLineWidth) {
    std::string text;
    for (int n = first; n < first + count; ++n) text += numbered_line(n, width);
    return text;
}

}  // namespace trace_test
