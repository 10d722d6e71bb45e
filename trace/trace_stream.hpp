/**
 * @file trace_stream.hpp
 * @brief std::ostream front ends of the non-blocking writer: a stream buffer
 *        that hands over whole lines, and the program's two standard streams
 *        (trace on descriptor 1, failure reports on descriptor 2) built on it.
 * @details main.cpp wires them into the program: it builds one StandardOutput,
 *          lets the event loop call on_writable() as the writers ask, and
 *          ends with finish().
 *
 *          Why one writer when descriptors 1 and 2 are the same file or pipe
 *          (2>&1, or one terminal): two writers would each keep their own
 *          backlog, and a report written while trace lines still wait would
 *          reach the reader before them. Through one writer everything keeps
 *          the order it was written in. Otherwise descriptor 2 gets a writer of
 *          its own, of the same kind, so a stalled reader of the reports cannot
 *          block the window either and a stalled trace reader cannot hold the
 *          reports back.
 */
#pragma once

#include "trace_output.hpp"

#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace calc {

/**
 * @brief Most bytes of complete lines a stream buffer collects before handing them over unasked.
 * @details Lines normally go to the writer in one piece at each flush (one
 *          write() per key press instead of one per line); this only bounds
 *          what waits when the program writes much without flushing.
 */
inline constexpr std::size_t kHandOverBytes = 16u << 10;

/**
 * @brief A std::streambuf that hands only whole lines to a NonBlockingWriter.
 * @details Collects text; at every flush (std::flush, std::endl, a tied or
 *          unitbuf stream) the complete lines collected so far go to the writer
 *          in one call, and a line not yet ended stays for later. end_line()
 *          ends that line too. The buffer never reports failure, so the stream
 *          never enters a failed state: losses are the writer's to count.
 */
class LineStreambuf : public std::streambuf {
public:
    /**
     * @brief Collects for a writer.
     * @param writer where whole lines go; must outlive this buffer
     */
    explicit LineStreambuf(NonBlockingWriter& writer);

    /** @brief Hands over what is left, a last unended line included. */
    ~LineStreambuf() override;

    LineStreambuf(const LineStreambuf&) = delete;
    LineStreambuf& operator=(const LineStreambuf&) = delete;

    /**
     * @brief Ends a line left open with '\n' and hands everything over.
     * @details For the end of a key press: an unfinished line (a press that
     *          failed half-way through it) must not run into the next press's
     *          first line.
     */
    void end_line();

protected:
    /** @brief Collects one character; never fails, not even for EOF. */
    int_type overflow(int_type c) override;
    /** @brief Collects characters; never fails. */
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    /** @brief Hands the complete lines over; never fails. */
    int sync() override;

private:
    /** @brief Notes the text collected from `from` on and hands over when enough complete lines wait. */
    void collected(std::size_t from);
    void hand_over();

    NonBlockingWriter& writer_;  ///< where whole lines go
    std::string text_;
    std::size_t complete_ = 0;   ///< end of the last complete line in text_
};

/** @brief What finish() found lost over the whole run. */
struct FinishResult {
    Loss trace;    ///< lost from the trace (and the reports, when both share one file)
    Loss reports;  ///< lost from the reports on their own descriptor
    /** @brief Whether anything was lost. @return true when main should exit with status 1 */
    bool lost() const { return trace.lines != 0 || reports.lines != 0; }
};

/**
 * @brief The program's trace stream on descriptor 1 and report stream on descriptor 2.
 * @details Neither stream ever blocks. The first loss of each writer is
 *          reported once, as one line on the report stream (queued behind the
 *          trace when both share a file), saying how much is lost so far and
 *          why; finish() writes the count of the whole run. A stream closed
 *          when the program started (kClosedStream) takes nothing: all that is
 *          meant for it is lost, and when it is the report stream, the losses
 *          are reported on the trace stream instead. The report stream
 *          is tied to the trace stream, so a report first hands over the trace
 *          lines written before it, and it hands over every complete line at once.
 */
class StandardOutput {
public:
    /**
     * @brief Sets up writers for the two descriptors.
     * @param program name that starts every loss report (the program's own name)
     * @param out_fd the trace's descriptor, or kClosedStream
     * @param err_fd the reports' descriptor, or kClosedStream; the same file as out_fd gives one writer for both
     * @param bound most bytes each writer keeps waiting
     */
    explicit StandardOutput(std::string program, int out_fd = STDOUT_FILENO, int err_fd = STDERR_FILENO,
                            std::size_t bound = kPendingBound);

    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    /** @brief The stream for the trace, on descriptor 1's writer. */
    std::ostream& trace() { return trace_; }

    /** @brief The stream for one-line failure reports, on descriptor 2's writer. */
    std::ostream& report() { return report_; }

    /**
     * @brief The end of a key press: ends open lines and hands both streams' text to the writers.
     * @details Call it also before reporting the failure of a press, so the report
     *          follows the trace lines that press wrote.
     */
    void end_press();

    /**
     * @brief Sets who is told when on_writable() should be called.
     * @details Each writer tells the hook with its own descriptor (not 1 or 2
     *          when it was reopened); finish() turns watches off through it too.
     * @param hook the hook, or an empty function for nobody
     */
    void set_watch(NonBlockingWriter::WatchHook hook);

    /** @brief The event loop's entry point for any watched descriptor: each writer writes what it can. */
    void on_writable();

    /**
     * @brief The exit step: waits a bounded time for what is pending, counts the rest as lost and reports.
     * @details Ends open lines, gives the writers until the budget is spent
     *          (poll(), at most budget in all) to write what waits, counts what
     *          is left as lost and, when anything was lost during the run, writes
     *          one final line with the counts on the report stream. Call once,
     *          after the window is gone; the first-loss reports are not written
     *          any more from here on, the final line covers them.
     * @param budget longest wait in all
     * @return the losses of the run; lost() tells main to exit with status 1
     */
    FinishResult finish(std::chrono::milliseconds budget = kFinishBudget);

    /** @brief Whether both descriptors share one writer, being the same file. */
    bool shared() const { return err_ == nullptr; }

    /** @brief The writer of descriptor 1. */
    NonBlockingWriter& trace_writer() { return *out_; }

    /** @brief The writer of descriptor 2 (the trace's when shared). */
    NonBlockingWriter& report_writer() { return err_ ? *err_ : *out_; }

private:
    /** @brief Where losses are reported: the report writer, or the trace's when the reports were closed at start. */
    NonBlockingWriter& loss_writer() { return report_writer().mode() == WriteMode::Closed ? *out_ : report_writer(); }

    /** @brief The line reporting the first loss of `what`, the output as the reader knows it. */
    std::string first_loss_line(const char* what, const Loss& so_far) const;

    std::string program_;                     ///< starts every loss report
    std::unique_ptr<NonBlockingWriter> out_;  ///< writer of descriptor 1
    std::unique_ptr<NonBlockingWriter> err_;  ///< writer of descriptor 2, or none when shared
    LineStreambuf trace_buf_;                 ///< collects the trace
    LineStreambuf report_buf_;                ///< collects the reports
    std::ostream trace_;
    std::ostream report_;
};

}  // namespace calc
