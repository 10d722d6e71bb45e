/**
 * @file trace_startup.hpp
 * @brief Start-up steps that keep the standard descriptors safe to write:
 *        closed ones are filled with /dev/null, and writing no longer kills or stops.
 * @details Both change the whole process, so they are separate calls that main
 *          makes first thing, before the window (and its X connection) exists.
 */
#pragma once

namespace calc {

/** @brief Which of the standard output streams were closed when the program started. */
struct ClosedAtStart {
    bool output = false;  ///< descriptor 1
    bool error = false;   ///< descriptor 2
};

/**
 * @brief Opens /dev/null on each of descriptors 0, 1 and 2 that is closed.
 * @details A program started with, say, descriptor 1 closed would otherwise give
 *          that number to the next file it opens (the X connection, a font file),
 *          and the trace would be written into it. /dev/null only holds the
 *          number: what is meant for a closed stream is still lost, so the
 *          caller writes it to no descriptor (kClosedStream) and counts it.
 *          Descriptors that are open are left alone.
 * @return which output streams were closed
 * @exception std::system_error when /dev/null cannot be opened
 */
ClosedAtStart occupy_closed_standard_descriptors();

/**
 * @brief Ignores SIGPIPE and SIGTTOU for the rest of the process.
 * @details A reader that goes away must cost the trace, not the program: writes
 *          then fail with EPIPE, which the writers count and report. A job in
 *          the background of a terminal set to "stty tostop" would be stopped,
 *          window and all, at its first write there; the writers hold such
 *          output back themselves. Children started later inherit the setting
 *          (the calculator starts none).
 * @exception std::system_error when a signal's action cannot be changed
 */
void ignore_output_signals();

}  // namespace calc
