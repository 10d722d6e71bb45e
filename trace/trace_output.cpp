/**
 * @file trace_output.cpp
 * @brief The non-blocking line writer: choosing how to reach the descriptor,
 *        the bounded buffer and the counting of losses.
 * @details What waits is a queue of chunks written with writev(), not one
 *          contiguous buffer: no call ever copies or moves the backlog, so the
 *          cost of a press stays that of its own lines even with megabytes waiting.
 */
#include "trace_output.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

namespace calc {
namespace {

/**
 * @brief Most chunks offered to one writev().
 * @details A pipe takes at most 64 KiB at once and a chunk is what one call
 *          kept (a press's trace, 0.8 to 5 kB), so this nearly fills a pipe per
 *          call while the array stays on the stack; more goes in the next call.
 */
constexpr int kChunksPerWrite = 64;

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool is_pty_master(int fd) {
    int pty_number = 0;
    return ::ioctl(fd, TIOCGPTN, &pty_number) == 0;
}

/**
 * @brief Opens a new non-blocking description of the file behind a descriptor, or returns -1.
 * @details A pty master is refused: its device node is the multiplexer, and
 *          opening it makes a new terminal, not a second way into this one. The
 *          result is checked to be the same file, so an odd /proc cannot hand
 *          back something else.
 */
int reopen_nonblocking(int fd, const struct stat& status) {
    if (S_ISCHR(status.st_mode) && is_pty_master(fd)) return -1;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    // O_NOCTTY: reopening a terminal must not make it this process's controlling terminal.
    const int reopened = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (reopened < 0) return -1;
    struct stat again {};
    if (::fstat(reopened, &again) != 0 || !same_file(status, again)) {
        ::close(reopened);
        return -1;
    }
    return reopened;
}

/** @brief Lines a text counts for: one per '\n', and one for a last line cut short. */
std::uint64_t line_count(std::string_view text) {
    const auto ends = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
    return ends + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

}  // namespace

NonBlockingWriter::NonBlockingWriter(int fd, std::size_t bound)
    : fd_(fd), caller_fd_(fd), mode_(fd == kClosedStream ? WriteMode::Closed : WriteMode::Direct), bound_(bound) {
    if (mode_ == WriteMode::Closed) return;
    struct stat status {};
    if (::fstat(fd, &status) != 0) return;  // not open: every write fails and is counted
    if (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode)) return;
    if (S_ISSOCK(status.st_mode)) {
        mode_ = WriteMode::Socket;
        return;
    }
    // Only on its own controlling terminal can a job be held back from writing;
    // a pty master never is, though it answers for the terminal it drives.
    if (::isatty(fd) && !is_pty_master(fd) && ::tcgetsid(fd) == ::getsid(0)) job_group_ = ::getpgrp();
    const int reopened = reopen_nonblocking(fd, status);
    if (reopened >= 0) {
        fd_ = reopened;
        mode_ = WriteMode::Reopened;
        return;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0) {
        mode_ = WriteMode::SharedFlag;
    }
    // Otherwise it was non-blocking already (nothing to restore), or cannot be made
    // so; either way it is written directly and EAGAIN is handled like anywhere else.
}

NonBlockingWriter::~NonBlockingWriter() {
    if (told_ != Wake::Never && watch_) {
        // The event loop must not be left watching a descriptor that is about to close.
        try {
            watch_(fd_, Wake::Never);
        } catch (...) {
            // A destructor must not throw; the hook had its chance.
        }
    }
    if (mode_ == WriteMode::Reopened) {
        ::close(fd_);
    } else if (mode_ == WriteMode::SharedFlag) {
        // Only our bit: others sharing the description may have changed the rest since.
        const int flags = ::fcntl(caller_fd_, F_GETFL);
        if (flags >= 0) ::fcntl(caller_fd_, F_SETFL, flags & ~O_NONBLOCK);
    }
}

NonBlockingWriter::Put NonBlockingWriter::put(const iovec* pieces, int count) {
    if (mode_ == WriteMode::Closed) return {0, EBADF};
    held_ = held_by_job_control();
    if (held_) return {0, EAGAIN};
    if (cut_) {
        // The line a failed write cut short stays cut; the next must not run on from it.
        cut_ = false;
        const iovec newline{const_cast<char*>("\n"), 1};
        const Put p = put(&newline, 1);
        if (p.written == 0) {
            cut_ = true;
            return p;
        }
    }
    while (true) {
        ssize_t n;
        if (mode_ == WriteMode::Socket) {
            msghdr message{};
            message.msg_iov = const_cast<iovec*>(pieces);
            message.msg_iovlen = static_cast<std::size_t>(count);
            n = ::sendmsg(fd_, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        } else {
            n = ::writev(fd_, pieces, count);
        }
        if (n > 0) {
            std::size_t last = static_cast<std::size_t>(n) - 1;
            while (last >= pieces->iov_len) last -= pieces++->iov_len;
            line_open_ = static_cast<const char*>(pieces->iov_base)[last] != '\n';
            return {static_cast<std::size_t>(n), 0};
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return {0, EAGAIN};
        // Taking nothing of a non-empty write without an error will not change: a failure too.
        return {0, n < 0 ? errno : EIO};
    }
}

NonBlockingWriter::Put NonBlockingWriter::put_all(std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const iovec piece{const_cast<char*>(data.data() + done), data.size() - done};
        const Put p = put(&piece, 1);
        if (p.written == 0) return {done, p.error};
        done += p.written;
    }
    return {done, 0};
}

std::string_view NonBlockingWriter::cause_of(int error) const {
    return mode_ == WriteMode::Closed ? kClosedAtStart : std::string_view(std::strerror(error));
}

bool NonBlockingWriter::held_by_job_control() const {
    if (job_group_ < 0) return false;
    const pid_t foreground = ::tcgetpgrp(fd_);
    if (foreground < 0 || foreground == job_group_) return false;
    // In the background without tostop, the terminal takes output as always.
    termios mode{};
    return ::tcgetattr(fd_, &mode) == 0 && (mode.c_lflag & TOSTOP) != 0;
}

void NonBlockingWriter::write_lines(std::string_view lines, Overflow overflow) {
    if (lines.empty()) return;
    if (pending_ != 0) flush_pending();
    if (pending_ != 0) {
        keep(lines, false, overflow);
    } else {
        const Put p = put_all(lines);
        const std::string_view rest = lines.substr(p.written);
        if (p.error == EAGAIN) {
            keep(rest, p.written != 0 && lines[p.written - 1] != '\n', overflow);
        } else if (p.error != 0) {
            lose(line_count(rest), rest.size(), cause_of(p.error));
            cut_ = line_open_;
        }
    }
    settle();
}

void NonBlockingWriter::on_writable() {
    flush_pending();
    settle();
}

void NonBlockingWriter::drain(std::chrono::steady_clock::time_point deadline) {
    using std::chrono::steady_clock;
    while (true) {
        flush_pending();
        if (pending_ == 0) break;
        const steady_clock::duration left = deadline - steady_clock::now();
        if (left <= steady_clock::duration::zero()) break;
        // Held back by job control, the terminal polls writable all along: then only
        // a pause (poll() ignores a negative descriptor). Rounded up, so a wait
        // shorter than a millisecond is not a busy poll(0).
        const steady_clock::duration wait = held_ ? std::min<steady_clock::duration>(left, kHeldRetry) : left;
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
        pollfd watched{held_ ? -1 : fd_, POLLOUT, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(std::min<decltype(ms)>(ms, INT_MAX)));
        if (ready < 0 && errno != EINTR) break;
        // POLLERR or POLLHUP: the next write reports the failure and loses the rest.
    }
    settle();
}

void NonBlockingWriter::abandon_pending(std::string_view cause) {
    drop_pending(cause);
    settle();
}

void NonBlockingWriter::set_watch(WatchHook hook) {
    watch_ = std::move(hook);
    told_ = Wake::Never;
    settle();
}

void NonBlockingWriter::set_loss_hook(LossHook hook) {
    loss_hook_ = std::move(hook);
}

void NonBlockingWriter::flush_pending() {
    while (pending_ != 0) {
        iovec pieces[kChunksPerWrite];
        int count = 0;
        for (auto chunk = chunks_.begin(); chunk != chunks_.end() && count < kChunksPerWrite; ++chunk, ++count) {
            const std::size_t skip = count == 0 ? head_ : 0;
            pieces[count] = {chunk->data() + skip, chunk->size() - skip};
        }
        const Put p = put(pieces, count);
        if (p.written == 0) {
            if (p.error != EAGAIN) drop_pending(cause_of(p.error));
            return;
        }
        consume(p.written);
    }
}

void NonBlockingWriter::drop_pending(std::string_view cause) {
    if (pending_ == 0) return;
    std::uint64_t ends = 0;
    for (std::size_t i = 0; i < chunks_.size(); ++i) {
        const std::string& chunk = chunks_[i];
        ends += static_cast<std::uint64_t>(std::count(chunk.begin() + static_cast<std::ptrdiff_t>(i == 0 ? head_ : 0),
                                                      chunk.end(), '\n'));
    }
    const bool open_end = chunks_.back().back() != '\n';
    lose(ends + (open_end ? 1 : 0), pending_, cause);
    cut_ = line_open_;
    chunks_.clear();
    head_ = 0;
    pending_ = 0;
}

void NonBlockingWriter::keep(std::string_view rest, bool started, Overflow overflow) {
    std::size_t tail = 0;
    if (started) {
        // The descriptor has the start of this line: its end goes too, whatever the bound.
        const std::size_t end = rest.find('\n');
        tail = end == std::string_view::npos ? rest.size() : end + 1;
    }
    if (overflow == Overflow::Keep || pending_ + rest.size() <= bound_) {
        append(rest);
        return;
    }
    std::string kept(rest.substr(0, tail));
    rest.remove_prefix(tail);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::size_t size = end == std::string_view::npos ? rest.size() : end + 1;
        if (pending_ + kept.size() + size <= bound_) {
            kept.append(rest.substr(0, size));
        } else {
            lose(1, size, kReaderNotKeepingUp);
        }
        rest.remove_prefix(size);
    }
    append(kept);
}

void NonBlockingWriter::append(std::string_view data) {
    if (data.empty()) return;
    chunks_.emplace_back(data);
    pending_ += data.size();
}

void NonBlockingWriter::consume(std::size_t n) {
    pending_ -= n;
    while (n != 0) {
        const std::size_t left = chunks_.front().size() - head_;
        if (n < left) {
            head_ += n;
            return;
        }
        n -= left;
        chunks_.pop_front();
        head_ = 0;
    }
}

void NonBlockingWriter::lose(std::uint64_t lines, std::uint64_t bytes, std::string_view cause) {
    loss_.lines += lines;
    loss_.bytes += bytes;
    loss_.cause.assign(cause);
}

void NonBlockingWriter::settle() {
    if (loss_.lines != 0 && !loss_told_) {
        loss_told_ = true;
        if (loss_hook_) loss_hook_(loss_);
    }
    const Wake wake = pending_ == 0 ? Wake::Never : held_ ? Wake::Soon : Wake::Writable;
    if (wake != told_ || wake == Wake::Soon) {
        told_ = wake;
        if (watch_) watch_(fd_, wake);
    }
}

}  // namespace calc
