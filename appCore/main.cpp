/**
 * @file main.cpp
 * @brief Program entry: opens the calculator window and returns when it is closed.
 */
#include "app_controller.hpp"
#include "theme.hpp"
#include "tk_process.hpp"
#include "trace_startup.hpp"
#include "trace_stream.hpp"

#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>

/**
 * @brief Runs the calculator.
 * @details Takes no arguments and reads nothing: the variables through which
 *          Tcl and Tk would pick up scripts are removed before they start. The
 *          trace and the reports go through writers that never block the window:
 *          what a slow reader cannot take yet waits in a bounded buffer that the
 *          event loop flushes. Returning from main (rather than leaving through
 *          Tk's own exit) lets every destructor run.
 * @return 0 when the window was closed and every trace line and report was
 *         written; 1 when Tk could not start, the display went away or output
 *         was lost, a stream closed at start included
 */
int main() {
    const std::string name(calc::theme::kProgramName);
    calc::ClosedAtStart closed;
    try {
        // First of all: a closed descriptor 0-2 would otherwise be handed to Tk's
        // X connection, and the trace written into it.
        closed = calc::occupy_closed_standard_descriptors();
        calc::ignore_output_signals();
    } catch (const std::exception& e) {
        std::cerr << name << ": " << e.what() << std::endl;
        return 1;
    }
    calc::forget_script_locations();
    // A stream closed at start takes nothing: what is meant for it is lost, and said on the other.
    calc::StandardOutput out(name, closed.output ? calc::kClosedStream : STDOUT_FILENO,
                             closed.error ? calc::kClosedStream : STDERR_FILENO);
    calc::OutputWatch watch([&out] { out.on_writable(); });
    out.set_watch([&watch](int fd, calc::Wake wake) {
        watch.watch(fd, wake == calc::Wake::Writable);
        if (wake == calc::Wake::Soon) watch.call_after(calc::kHeldRetry);
    });
    // The writers end as they do when the window closes: what waits gets its
    // bounded time, and a loss is counted, not dropped unsaid.
    calc::on_display_lost([&out, &name](std::string_view display) {
        out.report() << name << ": lost the connection to display " << display << std::endl;
        out.finish();
    });
    int status = 0;
    try {
        calc::AppController app(out.trace(), out.report());
    } catch (const std::exception& e) {
        out.report() << name << ": " << e.what() << std::endl;
        status = 1;
    }
    // Nothing waits after this, so the writers tell the watch nothing more as it goes.
    return out.finish().lost() ? 1 : status;
}
