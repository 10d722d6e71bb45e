/**
 * @file gone_window_errors.hpp
 * @brief X errors about windows another client has destroyed, dropped while a
 *        window of the program lives instead of ending the program.
 */
#pragma once

#include <tk.h>

#include <array>

namespace calc {

/**
 * @brief While it lives, X errors about windows and drawables that have gone
 *        are dropped instead of ending the program.
 * @details Another client may destroy a window of the program at any moment (a
 *          forced close, a window manager's rule). Requests already made for
 *          it, by the program's own drawing and by Tk alike (Tk unmaps the
 *          inside of a toplevel whose frame went away), then fail with
 *          BadWindow or BadDrawable, and Xlib's answer to an error nobody
 *          handles is to exit.
 */
class GoneWindowErrors {
public:
    /** @param display the window's display */
    explicit GoneWindowErrors(Display* display)
        : handlers_{Tk_CreateErrorHandler(display, BadWindow, -1, -1, nullptr, nullptr),
                    Tk_CreateErrorHandler(display, BadDrawable, -1, -1, nullptr, nullptr)} {}
    /** @brief Requests made until now stay covered until their errors, if any, have come. */
    ~GoneWindowErrors() {
        for (Tk_ErrorHandler handler : handlers_) Tk_DeleteErrorHandler(handler);
    }
    GoneWindowErrors(const GoneWindowErrors&) = delete;
    GoneWindowErrors& operator=(const GoneWindowErrors&) = delete;

private:
    std::array<Tk_ErrorHandler, 2> handlers_;
};

}  // namespace calc
