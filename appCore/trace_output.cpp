/**
 * @file trace_output.cpp
 * @brief The non-blocking line writer: choosing how to reach the descriptor,
 *        the bounded buffer and the counting of losses.
 */
#include "appCore/trace_output.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

namespace calc {
namespace {

/**
 * @brief Capacity above which an emptied buffer gives its memory back.
 * @details A trace stalls rarely; after a backlog of megabytes has gone out the
 *          memory is returned, while the few kilobytes of ordinary use are kept.
 */
constexpr std::size_t kKeptCapacity = 64u << 10;

/**
 * @brief Whether two descriptors are the same file.
 * @param a status of one
 * @param b status of the other
 * @return true for the same device and inode
 */
bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/**
 * @brief Opens a new non-blocking description of the file behind a descriptor.
 * @details A pty master is refused: its device node is the multiplexer, and
 *          opening it makes a new terminal, not a second way into this one. The
 *          result is checked to be the same file, so an odd /proc cannot hand
 *          back something else.
 * @param fd an open pipe, FIFO or character device
 * @param status its status
 * @return the new descriptor, or -1 when the file cannot be reopened
 */
int reopen_nonblocking(int fd, const struct stat& status) {
    int pty_number = 0;
    if (S_ISCHR(status.st_mode) && ::ioctl(fd, TIOCGPTN, &pty_number) == 0) return -1;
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

/**
 * @brief Lines a piece of text counts for.
 * @param text whole lines, the last possibly cut short
 * @return one per '\n', and one for a last line without it
 */
std::uint64_t line_count(std::string_view text) {
    const auto ends = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
    return ends + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

}  // namespace

NonBlockingWriter::NonBlockingWriter(int fd, std::size_t bound)
    : fd_(fd), caller_fd_(fd), mode_(WriteMode::Direct), bound_(bound) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return;  // not open: every write fails and is counted
    if (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode)) return;
    if (S_ISSOCK(status.st_mode)) {
        mode_ = WriteMode::Socket;
        return;
    }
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
    if (mode_ == WriteMode::Reopened) {
        ::close(fd_);
    } else if (mode_ == WriteMode::SharedFlag) {
        // Only our bit: others sharing the description may have changed the rest since.
        const int flags = ::fcntl(caller_fd_, F_GETFL);
        if (flags >= 0) ::fcntl(caller_fd_, F_SETFL, flags & ~O_NONBLOCK);
    }
}

NonBlockingWriter::Put NonBlockingWriter::put(std::string_view data) const {
    std::size_t done = 0;
    while (done < data.size()) {
        const char* from = data.data() + done;
        const std::size_t size = data.size() - done;
        const ssize_t n = mode_ == WriteMode::Socket ? ::send(fd_, from, size, MSG_DONTWAIT | MSG_NOSIGNAL)
                                                     : ::write(fd_, from, size);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return {done, EAGAIN};
        } else {
            // write() answering 0 for a non-empty buffer takes nothing and never will.
            return {done, n < 0 ? errno : EIO};
        }
    }
    return {done, 0};
}

void NonBlockingWriter::write_lines(std::string_view lines) {
    if (lines.empty()) return;
    if (pending_bytes() != 0) flush_pending();
    if (pending_bytes() != 0) {
        keep(lines, false);
    } else {
        const Put p = put(lines);
        const std::string_view rest = lines.substr(p.written);
        if (p.error == EAGAIN) {
            keep(rest, p.written != 0 && lines[p.written - 1] != '\n');
        } else if (p.error != 0) {
            lose(rest, std::strerror(p.error));
        }
    }
    settle();
}

void NonBlockingWriter::write_notice(std::string_view line) {
    if (pending_bytes() != 0) flush_pending();
    if (pending_bytes() != 0) {
        append(line);
    } else {
        const Put p = put(line);
        if (p.error == EAGAIN) {
            append(line.substr(p.written));
        } else if (p.error != 0) {
            lose(line.substr(p.written), std::strerror(p.error));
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
        if (pending_bytes() == 0) break;
        const auto left = deadline - steady_clock::now();
        if (left <= steady_clock::duration::zero()) break;
        // Rounded up, so a wait shorter than a millisecond is not a busy poll(0).
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        pollfd watched{fd_, POLLOUT, 0};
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
    watching_ = false;
    settle();
}

void NonBlockingWriter::set_loss_hook(LossHook hook) {
    loss_hook_ = std::move(hook);
}

void NonBlockingWriter::flush_pending() {
    if (pending_bytes() == 0) return;
    const Put p = put(std::string_view(buffer_.data() + head_, pending_bytes()));
    consume(p.written);
    if (p.error != 0 && p.error != EAGAIN) drop_pending(std::strerror(p.error));
}

void NonBlockingWriter::drop_pending(std::string_view cause) {
    const std::string_view rest(buffer_.data() + head_, pending_bytes());
    if (rest.empty()) return;
    lose(rest, cause);
    consume(rest.size());
}

void NonBlockingWriter::keep(std::string_view rest, bool started) {
    if (started) {
        // The descriptor has the start of this line: its end goes too, whatever the bound.
        const std::size_t end = rest.find('\n');
        const std::size_t tail = end == std::string_view::npos ? rest.size() : end + 1;
        append(rest.substr(0, tail));
        rest.remove_prefix(tail);
    }
    if (pending_bytes() + rest.size() <= bound_) {
        append(rest);
        return;
    }
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::size_t size = end == std::string_view::npos ? rest.size() : end + 1;
        const std::string_view line = rest.substr(0, size);
        if (pending_bytes() + size <= bound_) {
            append(line);
        } else {
            lose(line, kReaderNotKeepingUp);
        }
        rest.remove_prefix(size);
    }
}

void NonBlockingWriter::append(std::string_view data) {
    if (head_ != 0 && buffer_.size() + data.size() > buffer_.capacity()) {
        // Reuse the written front before growing, so the memory stays near the bound.
        buffer_.erase(0, head_);
        head_ = 0;
    }
    buffer_.append(data);
}

void NonBlockingWriter::consume(std::size_t n) {
    head_ += n;
    if (head_ == buffer_.size()) {
        buffer_.clear();
        head_ = 0;
        if (buffer_.capacity() > kKeptCapacity) std::string().swap(buffer_);
    } else if (head_ >= buffer_.size() - head_) {
        // Moving the rest costs no more than what was written since the last move.
        buffer_.erase(0, head_);
        head_ = 0;
    }
}

void NonBlockingWriter::lose(std::string_view text, std::string_view cause) {
    loss_.lines += line_count(text);
    loss_.bytes += text.size();
    loss_.cause.assign(cause);
}

void NonBlockingWriter::settle() {
    if (loss_.lines != 0 && !loss_told_) {
        loss_told_ = true;
        if (loss_hook_) loss_hook_(loss_);
    }
    const bool wanted = wants_writable();
    if (wanted != watching_) {
        watching_ = wanted;
        if (watch_) watch_(fd_, wanted);
    }
}

}  // namespace calc
