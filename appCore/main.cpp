/**
 * @file main.cpp
 * @brief Program entry: opens the calculator window and returns when it is closed.
 */
#include "app_controller.hpp"
#include "trace_startup.hpp"
#include "trace_stream.hpp"

#include <exception>
#include <iostream>

/**
 * @brief Runs the calculator.
 * @details Takes no arguments and reads nothing. The trace and the reports go
 *          through writers that never block the window: what a slow reader
 *          cannot take yet waits in a bounded buffer that the event loop
 *          flushes. Returning from main (rather than leaving through Tk's own
 *          exit) lets every destructor run.
 * @return 0 when the window was closed and every trace line was written; 1 when
 *         Tk could not start or trace output was lost
 */
int main() {
    try {
        // First of all: a closed descriptor 0-2 would otherwise be handed to Tk's
        // X connection, and the trace written into it.
        calc::occupy_closed_standard_descriptors();
        calc::ignore_sigpipe();
    } catch (const std::exception& e) {
        std::cerr << "orlek-calc: " << e.what() << std::endl;
        return 1;
    }
    calc::StandardOutput out("orlek-calc");
    out.set_watch([&out](int fd, bool wanted) {
        calc::CalculatorUI::watch_writable(fd, wanted ? std::function<void()>([&out] { out.on_writable(); })
                                                      : std::function<void()>());
    });
    int status = 0;
    try {
        calc::AppController app(out.trace(), out.report());
    } catch (const std::exception& e) {
        out.report() << "orlek-calc: " << e.what() << std::endl;
        status = 1;
    }
    return out.finish().lost() ? 1 : status;
}
