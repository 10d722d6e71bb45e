/**
 * @file tk_process.cpp
 * @brief The environment cleared for Tcl, the output watch on Tcl's notifier and the X I/O error handler.
 */
#include "tk_process.hpp"

#include <tk.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

namespace calc {
namespace {

std::function<void(std::string_view)>& display_lost_hook() {
    static std::function<void(std::string_view)> hook;
    return hook;
}

/**
 * @brief Xlib's handler of a broken connection.
 * @details Xlib ends the process when the handler returns, and Tk 8.6 sets no
 *          handler of its own, so this one is the only one and never returns:
 *          _exit(), since exit() would run destructors of a Tk that can no
 *          longer talk to its server.
 */
int display_lost(Display* display) {
    try {
        if (display_lost_hook()) display_lost_hook()(DisplayString(display));
    } catch (...) {
        // The status below still says the run failed.
    }
    ::_exit(1);
}

}  // namespace

void forget_script_locations() {
    for (const char* name : {"TCL_LIBRARY", "TK_LIBRARY", "TCLLIBPATH"}) ::unsetenv(name);
    // Tcl's module search reads both spellings for every minor version up to its own.
    const std::string major = "TCL" + std::to_string(TCL_MAJOR_VERSION);
    for (int minor = 0; minor <= TCL_MINOR_VERSION; ++minor) {
        for (const char* separator : {".", "_"}) {
            ::unsetenv((major + separator + std::to_string(minor) + "_TM_PATH").c_str());
        }
    }
}

OutputWatch::OutputWatch(std::function<void()> on_ready) : on_ready_(std::move(on_ready)) {}

OutputWatch::~OutputWatch() {
    for (const int fd : watched_) Tcl_DeleteFileHandler(fd);
    if (timer_ != nullptr) Tcl_DeleteTimerHandler(timer_);
}

void OutputWatch::watch(int fd, bool on) {
    const auto at = std::find(watched_.begin(), watched_.end(), fd);
    if (on == (at != watched_.end())) return;
    if (on) {
        Tcl_CreateFileHandler(fd, TCL_WRITABLE, fire, this);
        watched_.push_back(fd);
    } else {
        Tcl_DeleteFileHandler(fd);
        watched_.erase(at);
    }
}

void OutputWatch::call_after(std::chrono::milliseconds pause) {
    if (timer_ == nullptr) timer_ = Tcl_CreateTimerHandler(static_cast<int>(pause.count()), fire_timer, this);
}

void OutputWatch::fire(void* self, int) {
    try {
        static_cast<OutputWatch*>(self)->on_ready_();
    } catch (...) {
        // Output that cannot be written is its writer's to count; the loop goes on.
    }
}

void OutputWatch::fire_timer(void* self) {
    static_cast<OutputWatch*>(self)->timer_ = nullptr;
    fire(self, 0);
}

void on_display_lost(std::function<void(std::string_view)> last_words) {
    display_lost_hook() = std::move(last_words);
    XSetIOErrorHandler(display_lost);
}

}  // namespace calc
