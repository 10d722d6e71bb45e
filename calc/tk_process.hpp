/**
 * @file tk_process.hpp
 * @brief What the program sets up around Tk for the whole process: no scripts
 *        from places the environment names, output descriptors watched by the
 *        event loop, and last words when the connection to the display breaks.
 */
#pragma once

#include <chrono>
#include <functional>
#include <string_view>
#include <vector>

struct Tcl_TimerToken_;

namespace calc {

/**
 * @brief Removes from the environment every variable Tcl and Tk read to find scripts to run.
 * @details TCL_LIBRARY, TK_LIBRARY, TCLLIBPATH and Tcl's module paths
 *          (TCL8_6_TM_PATH and the like) would each make start-up run scripts
 *          from wherever they point instead of the installed Tcl and Tk. Call
 *          it before the first interpreter exists.
 */
void forget_script_locations();

/**
 * @brief Has Tk's event loop call one function when output descriptors can take more, or after a pause.
 * @details For output that waits for its reader without holding the window up.
 *          Destroy it before whatever the function uses.
 */
class OutputWatch {
public:
    /** @param on_ready what the loop calls; an exception it throws is dropped, never passed to Tk */
    explicit OutputWatch(std::function<void()> on_ready);
    /** @brief Stops every watch and a call still to come. */
    ~OutputWatch();
    OutputWatch(const OutputWatch&) = delete;
    OutputWatch& operator=(const OutputWatch&) = delete;

    /** @brief Starts or stops calling the function whenever fd is writable. */
    void watch(int fd, bool on);

    /** @brief Calls the function once after a pause, unless such a call is already due. */
    void call_after(std::chrono::milliseconds pause);

private:
    static void fire(void* self, int);
    static void fire_timer(void* self);

    std::function<void()> on_ready_;
    std::vector<int> watched_;                ///< the descriptors with a file handler
    Tcl_TimerToken_* timer_ = nullptr;        ///< the call still to come, if any
};

/**
 * @brief Runs a function when the connection to the X server breaks, then ends the process with status 1.
 * @details Xlib cannot go on without its connection and by default ends the
 *          process at once, so output still waiting for its reader would be
 *          lost unsaid. The function gets the display's name; it must not use
 *          Tk or X, and should be quick.
 */
void on_display_lost(std::function<void(std::string_view display)> last_words);

}  // namespace calc
