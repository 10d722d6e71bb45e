/**
 * @file send_close.cpp
 * @brief Asks a top-level window to close, the way a window manager's close
 *        button does (a WM_DELETE_WINDOW message), for tests under a bare X server.
 *
 * Usage: send_close "window title"   exit status 0 when a window was found
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "request_close.hpp"

#include <cstdio>
#include <cstring>

namespace {

/**
 * @brief Finds a window by its title below a given window, depth first.
 * @param win where to start
 * @param title the exact title
 * @return the window, or 0 when none has that title
 */
Window find_by_title(Display* dpy, Window win, const char* title) {
    char* name = nullptr;
    if (XFetchName(dpy, win, &name) && name != nullptr) {
        const bool same = std::strcmp(name, title) == 0;
        XFree(name);
        if (same) return win;
    }
    Window root_ret = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy, win, &root_ret, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) found = find_by_title(dpy, children[i], title);
    if (children != nullptr) XFree(children);
    return found;
}

}  // namespace

/**
 * @brief Sends WM_DELETE_WINDOW to the window with the given title.
 * @param argc must be 2
 * @param argv the program name and the title
 * @return 0 when sent, 1 when no such window, 2 on bad use or no display
 */
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: send_close TITLE\n");
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) return 2;
    const Window win = find_by_title(dpy, DefaultRootWindow(dpy), argv[1]);
    if (win == 0) {
        XCloseDisplay(dpy);
        return 1;
    }
    request_close(dpy, win);
    XCloseDisplay(dpy);
    return 0;
}
