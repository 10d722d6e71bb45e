/**
 * @file request_close.hpp
 * @brief The close request a window manager sends when its close button is pressed.
 * @details A bare X server has no window manager, and destroying a window from
 *          outside kills its client with an X error; this ICCCM WM_DELETE_WINDOW
 *          message lets the toolkit take its normal close path instead.
 */
#pragma once

#include <X11/Xlib.h>

/**
 * @brief Sends WM_DELETE_WINDOW to a top-level window.
 */
inline void request_close(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}
