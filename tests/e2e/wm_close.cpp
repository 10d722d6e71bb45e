/**
 * @file wm_close.cpp
 * @brief Asks an X11 top-level window to close, the way a window manager's
 *        close button does, so that tests can end a program as a user would.
 *
 * A plain Xvfb has no window manager, and destroying the window from outside
 * (xdotool windowclose) kills the client with an X error instead of letting it
 * shut down. This sends the ICCCM WM_DELETE_WINDOW request that a program's
 * toolkit turns into its normal close path.
 */
#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

/** Exit status for a usage error, apart from the X failure status 1. */
constexpr int usage_status = 2;

/**
 * @brief Parses a window id as printed by xdotool (decimal) or xwininfo (0x hex).
 * @param text the id text
 * @param id receives the id when the text is a whole number
 * @return true when the whole text was a number
 */
bool parse_window_id(const char* text, Window& id)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || value == 0) {
        return false;
    }
    id = value;
    return true;
}

}  // namespace

/**
 * @brief Sends WM_PROTOCOLS/WM_DELETE_WINDOW to the window given as the only argument.
 * @param argc argument count; must be 2
 * @param argv program name and the window id
 * @return 0 when the request was delivered to the X server, 1 when the display
 *         could not be opened or the send failed, 2 on a usage error
 */
int main(int argc, char** argv)
{
    Window window = 0;
    if (argc != 2 || !parse_window_id(argv[1], window)) {
        std::fprintf(stderr, "usage: %s WINDOW-ID\n", argc > 0 ? argv[0] : "wm_close");
        return usage_status;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "wm_close: cannot open the X display\n");
        return 1;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return sent != 0 ? 0 : 1;
}
