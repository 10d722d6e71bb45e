/**
 * @file trace_output.hpp
 * @brief A writer of whole lines to a descriptor that never blocks the caller:
 *        what the descriptor cannot take at once waits in a bounded buffer that
 *        the event loop empties when the descriptor becomes writable.
 * @details Knows nothing of Tk. The program owns the event loop: it calls
 *          on_writable() when the writer asks for it through the watch hook,
 *          whenever the descriptor is writable or once after a pause.
 */
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include <sys/uio.h>

namespace calc {

/**
 * @brief Most bytes a writer keeps waiting for a reader that does not keep up.
 * @details 4 MiB holds about a thousand traces of the longest result (4.3 kB)
 *          or several thousand typical ones, so a reader paused for minutes
 *          (less not scrolling, a terminal stopped with Ctrl-S) loses nothing
 *          at any pace a person presses "=". A reader that is reading at all
 *          takes 4 MiB in well under the finish budget, so the backlog can still
 *          go out at exit; and the memory stays small next to the program's
 *          own footprint. Past it, whole lines are dropped and counted.
 */
inline constexpr std::size_t kPendingBound = 4u << 20;

/**
 * @brief Longest time the finish step waits, in all, for readers to take what is pending.
 * @details A live reader takes the whole bound in a fraction of this; a reader
 *          that has stalled for good must not make closing the window seem to hang.
 */
inline constexpr std::chrono::milliseconds kFinishBudget{1000};

/** @brief Cause of a loss when lines are dropped because the reader takes too little. */
inline constexpr std::string_view kReaderNotKeepingUp = "reader not keeping up";

/** @brief The descriptor of a stream that was closed when the program started: a writer on it takes nothing. */
inline constexpr int kClosedStream = -1;

/** @brief Cause of a loss on a writer of kClosedStream. */
inline constexpr std::string_view kClosedAtStart = "closed at start";

/**
 * @brief Longest a writer held back by job control waits before it looks again.
 * @details A terminal always polls writable, even to a job in the background
 *          that may not write to it, so such a writer asks to be called after
 *          this pause instead; it is short next to a person typing "fg".
 */
inline constexpr std::chrono::milliseconds kHeldRetry{100};

/** @brief How a writer reaches its descriptor without blocking. */
enum class WriteMode {
    /// Its own non-blocking open file description of the same pipe, FIFO or device,
    /// opened through /proc/self/fd; the caller's description is not touched.
    Reopened,
    /// sendmsg() with MSG_DONTWAIT on a socket, which cannot be reopened; no flag is changed.
    Socket,
    /// Plain write() on a regular file or block device, which never wait for a reader;
    /// the shell's offset and append mode stay in force. Also a descriptor that was
    /// non-blocking already, and one that is not open (every write then fails).
    Direct,
    /// O_NONBLOCK set on the shared description because it could not be reopened;
    /// the flag is cleared again when the writer is destroyed.
    SharedFlag,
    /// No descriptor (kClosedStream): every write is lost, for kClosedAtStart.
    Closed,
};

/** @brief What a writer has lost so far. */
struct Loss {
    std::uint64_t lines = 0;  ///< lines dropped whole, or cut short by a write error
    std::uint64_t bytes = 0;  ///< bytes of them that never reached the descriptor
    std::string cause;        ///< why the latest loss happened: kReaderNotKeepingUp or a strerror text
};

/** @brief When a writer wants the event loop to call on_writable(). */
enum class Wake {
    Never,     ///< nothing waits
    Writable,  ///< whenever the descriptor can take more
    Soon,      ///< once, after kHeldRetry: job control holds the output back (see NonBlockingWriter)
};

/** @brief What becomes of lines that would grow the waiting bytes past the bound. */
enum class Overflow {
    Drop,  ///< dropped whole and counted: the trace
    Keep,  ///< kept anyway: a loss report, which dropped would hide the very loss it reports
};

/**
 * @brief Writes whole lines to one descriptor without ever blocking.
 * @details Each call writes what the descriptor takes at once and keeps the rest,
 *          in order, in a buffer of at most the bound (plus the unwritten tail
 *          of a line that was already started, which is never cut). A line that
 *          does not fit is dropped whole and counted. A write error other than
 *          EAGAIN/EINTR (EPIPE, ENOSPC, EIO, ...) loses what was waiting and is
 *          counted; nothing stays stuck: the next call tries the descriptor
 *          again, and a descriptor that keeps failing costs one write() per call
 *          and never leaves the watch on, so the event loop does not spin. When
 *          an error cut a line short, the next byte written is a '\n', so the
 *          next line does not run on from the cut one.
 *
 *          The controlling terminal of a job in the background that was told
 *          not to write there (stty tostop) takes nothing, as if its reader
 *          had stalled, until the job is in the foreground again.
 *
 *          Single-threaded: every member is called from the event loop's thread.
 *          SIGPIPE and SIGTTOU must be ignored (ignore_output_signals()) first.
 */
class NonBlockingWriter {
public:
    /**
     * @brief Told when the writer wants on_writable() called.
     * @details Called when that changes, and with Wake::Soon at every call that
     *          found the output held back (a retry is a one-off). The fd is the
     *          writer's own descriptor (a reopened one is not the caller's).
     */
    using WatchHook = std::function<void(int fd, Wake wake)>;

    /**
     * @brief Told once, at the writer's first loss, what has been lost up to then.
     * @details Called when the writer's state is settled, so it may write to this
     *          very writer or to another one.
     */
    using LossHook = std::function<void(const Loss& so_far)>;

    /**
     * @brief Prepares non-blocking writing to a descriptor, without taking it over.
     * @details A pipe, FIFO or character device is reopened through /proc/self/fd
     *          with O_NONBLOCK (never a pty master: reopening the multiplexer
     *          would make a new terminal); a socket is written with sendmsg(); a
     *          regular file or block device directly. When a reopen fails (no
     *          /proc, no permission, a FIFO without a reader), O_NONBLOCK is set
     *          on the descriptor itself and cleared again by the destructor.
     *          A descriptor that is not open gives a writer whose every write is lost.
     * @param fd the descriptor, or kClosedStream; stays open and owned by the caller, and must stay
     *           open as long as the writer (it is written directly in modes Direct
     *           and SharedFlag)
     * @param bound most bytes kept waiting (see kPendingBound)
     */
    explicit NonBlockingWriter(int fd, std::size_t bound = kPendingBound);

    /**
     * @brief Turns a watch off, then closes the reopened descriptor or restores the caller's flags.
     * @details Pending bytes are dropped uncounted: finish first (drain, abandon_pending).
     */
    ~NonBlockingWriter();

    NonBlockingWriter(const NonBlockingWriter&) = delete;
    NonBlockingWriter& operator=(const NonBlockingWriter&) = delete;

    /**
     * @brief Writes lines, keeping what the descriptor does not take yet.
     * @details Waiting bytes go first, so order is kept. A last line without '\n'
     *          is taken as one line as it is.
     * @param lines whole lines, each ending in '\n'
     * @param overflow what becomes of lines past the bound
     */
    void write_lines(std::string_view lines, Overflow overflow = Overflow::Drop);

    /** @brief The event loop's entry point: writes what the descriptor takes now. */
    void on_writable();

    /**
     * @brief Waits, with poll() and at most until a deadline, for the descriptor to take what is pending.
     * @details For the exit only: the one place where waiting is right. Stops
     *          early when nothing is left; what remains stays pending.
     */
    void drain(std::chrono::steady_clock::time_point deadline);

    /** @brief Counts everything still pending as lost, for a cause, and forgets it. */
    void abandon_pending(std::string_view cause);

    /**
     * @brief Sets who is told when to call on_writable(); told at once when bytes are already waiting.
     * @details A hook that is replaced is not told anything more: turn its watch
     *          off first if it is on.
     * @param hook the hook, or an empty function for nobody
     */
    void set_watch(WatchHook hook);

    /** @brief Sets who is told about the first loss; with none, the loss is still counted. */
    void set_loss_hook(LossHook hook);

    /** @brief Whether bytes wait for the descriptor. */
    bool wants_writable() const { return pending_ != 0; }

    /** @brief Bytes waiting: at most the bound plus the tail of one started line (and loss reports). */
    std::size_t pending_bytes() const { return pending_; }

    /** @brief The writer's own descriptor, the one to watch. */
    int fd() const { return fd_; }

    /** @brief How the descriptor is reached. */
    WriteMode mode() const { return mode_; }

    /** @brief Everything lost so far. */
    const Loss& loss() const { return loss_; }

private:
    /** @brief Outcome of one attempt to hand bytes to the kernel. */
    struct Put {
        std::size_t written;  ///< bytes taken; when 0, error says why
        int error;            ///< 0 when bytes were taken; EAGAIN when the descriptor takes nothing now; else the failure
    };

    /** @brief One write of the pieces, in order, after the '\n' a cut line is owed. */
    Put put(const iovec* pieces, int count);
    /** @brief Writes as much of data as the descriptor takes now; error says why the rest was not. */
    Put put_all(std::string_view data);
    /** @brief Why a write that failed with this error lost its lines. */
    std::string_view cause_of(int error) const;
    /** @brief Whether job control holds this terminal's output back now. */
    bool held_by_job_control() const;
    /** @brief Writes waiting bytes; a failure loses all of them. */
    void flush_pending();
    /** @brief Counts what is waiting as lost and forgets it, without telling the hooks yet. */
    void drop_pending(std::string_view cause);
    /**
     * @brief Keeps the unwritten rest of a call: the started line whole, then what the bound allows.
     * @param rest the unwritten bytes, from where the descriptor stopped taking them
     * @param started whether rest begins in the middle of a line already partly written
     * @param overflow what becomes of lines past the bound
     */
    void keep(std::string_view rest, bool started, Overflow overflow);
    void append(std::string_view data);
    void consume(std::size_t n);
    void lose(std::uint64_t lines, std::uint64_t bytes, std::string_view cause);
    /** @brief Tells the watch and loss hooks what changed during a call. */
    void settle();

    int fd_;                          ///< the descriptor written
    int caller_fd_;                   ///< the descriptor given to the constructor
    WriteMode mode_;
    std::size_t bound_;               ///< most bytes kept waiting
    int job_group_ = -1;              ///< this process's group when fd_ is its controlling terminal, else -1
    std::deque<std::string> chunks_;  ///< waiting bytes in order, one chunk per call that kept some
    std::size_t head_ = 0;            ///< bytes of the first chunk already written
    std::size_t pending_ = 0;         ///< waiting bytes in all
    bool line_open_ = false;          ///< whether the last byte the descriptor took was not a '\n'
    bool cut_ = false;                ///< whether a lost line was left open, so a '\n' is owed
    bool held_ = false;               ///< whether the last attempt was held back by job control
    Wake told_ = Wake::Never;         ///< what the watch hook was last told
    bool loss_told_ = false;          ///< whether the first loss has been reported
    Loss loss_;                       ///< everything lost so far
    WatchHook watch_;                 ///< told when to call on_writable()
    LossHook loss_hook_;              ///< told about the first loss
};

}  // namespace calc
