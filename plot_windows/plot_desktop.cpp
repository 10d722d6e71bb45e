/**
 * @file plot_desktop.cpp
 * @brief Reading the desktop from the window manager's properties.
 */
#include "plot_desktop.hpp"

#include "tcl_call.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <tk.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace calc {
namespace {

/** @brief How long a window manager may take to say how it would frame a window. */
constexpr std::chrono::milliseconds kFrameAnswerLimit{100};
/** @brief How often its answer is looked for meanwhile. */
constexpr std::chrono::milliseconds kFrameAnswerPoll{1};

/**
 * @brief A 32-bit property of a window, as many values as it holds up to a limit.
 * @return its values; empty when it is not set or the window is gone
 */
std::vector<long> cardinals(Display* dpy, Window w, const char* name, Atom type, long max_values) {
    Atom actual_type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, max_values, False, type, &actual_type,
                           &format, &count, &after, &data) == Success &&
        actual_type == type && format == 32 && data != nullptr) {
        // Xlib hands 32-bit items over as longs.
        const auto* items = reinterpret_cast<const long*>(data);
        values.assign(items, items + count);
    }
    if (data != nullptr) XFree(data);
    return values;
}

std::optional<plot::FrameExtents> frame_extents(Display* dpy, Window w) {
    const std::vector<long> v = cardinals(dpy, w, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
    if (v.size() != 4) return std::nullopt;
    return plot::FrameExtents{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                              static_cast<int>(v[3])};
}

/** @brief Whether a window manager that follows EWMH runs: its check window names itself. */
bool ewmh_manager(Display* dpy, Window root) {
    const std::vector<long> check = cardinals(dpy, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
    if (check.size() != 1) return false;
    const auto w = static_cast<Window>(check[0]);
    const std::vector<long> self = cardinals(dpy, w, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
    return self.size() == 1 && static_cast<Window>(self[0]) == w;
}

/**
 * @brief The frame the window manager would give a new resizable window, asked
 *        for with a stand-in that is never shown.
 * @details The plot window itself has no window for the manager to look at
 *          until Tk shows it, and a resizable window may be framed differently
 *          from the fixed-size calculator (openbox adds a grip below it).
 */
std::optional<plot::FrameExtents> new_window_frame(Display* dpy, Window root) {
    const Atom request_atom = XInternAtom(dpy, "_NET_REQUEST_FRAME_EXTENTS", False);
    const std::vector<long> supported = cardinals(dpy, root, "_NET_SUPPORTED", XA_ATOM, 1024);
    if (std::find(supported.begin(), supported.end(), static_cast<long>(request_atom)) == supported.end()) {
        return std::nullopt;
    }
    const Window probe = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = request_atom;
    request.xclient.format = 32;
    XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XSync(dpy, False);
    std::optional<plot::FrameExtents> frame;
    const auto until = std::chrono::steady_clock::now() + kFrameAnswerLimit;
    while (!(frame = frame_extents(dpy, probe)) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(kFrameAnswerPoll);
    }
    XDestroyWindow(dpy, probe);
    return frame;
}

/** @brief The work area of the current desktop, when the window manager says. */
std::optional<plot::ScreenRect> work_area(Display* dpy, Window root) {
    const std::vector<long> current = cardinals(dpy, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL, 1);
    const std::size_t desktop = current.size() == 1 ? static_cast<std::size_t>(current[0]) : 0;
    const std::vector<long> areas = cardinals(dpy, root, "_NET_WORKAREA", XA_CARDINAL, 4 * 64);
    if (areas.size() < 4 * (desktop + 1)) return std::nullopt;
    const long* a = &areas[4 * desktop];
    return plot::ScreenRect{static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]),
                            static_cast<int>(a[3])};
}

/**
 * @brief The window the window manager handles for a toplevel: Tk's wrapper
 *        around it, which holds the manager's properties.
 */
Window managed_window(Display* dpy, Window toplevel) {
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(dpy, toplevel, &root, &parent, &children, &count) == 0) return toplevel;
    if (children != nullptr) XFree(children);
    return parent;
}

}  // namespace

PlotDesktop plot_desktop(Tcl_Interp* interp) {
    const Tk_Window main = Tk_MainWindow(interp);
    if (main == nullptr) throw std::runtime_error("plot window: no main window");
    Tk_MakeWindowExist(main);
    Display* dpy = Tk_Display(main);
    const Window root = RootWindow(dpy, Tk_ScreenNumber(main));

    const auto number = [&](const char* what) { return std::stoi(tcl::call(interp, "winfo", what, ".")); };
    const plot::ScreenRect inside{number("rootx"), number("rooty"), number("width"), number("height")};
    // The display row is the grid's row 0; its cell in column 0 spans its whole height.
    plot::ScreenRect row{};
    std::istringstream(tcl::call(interp, "grid", "bbox", ".", 0, 0)) >> row.x >> row.y >> row.width >> row.height;
    PlotDesktop d{{{0, 0, WidthOfScreen(Tk_Screen(main)), HeightOfScreen(Tk_Screen(main))}, inside,
                   inside.y + row.bottom()},
                  {}};

    // A window the manager has just destroyed must not end the program:
    // Xlib's default answer to an error is to exit.
    const Tk_ErrorHandler ignore = Tk_CreateErrorHandler(dpy, -1, -1, -1, nullptr, nullptr);
    if (ewmh_manager(dpy, root)) {
        const plot::FrameExtents calc =
            frame_extents(dpy, managed_window(dpy, Tk_WindowId(main))).value_or(plot::FrameExtents{});
        d.desktop.calculator = {inside.x - calc.left, inside.y - calc.top, inside.width + calc.left + calc.right,
                                inside.height + calc.top + calc.bottom};
        // The manager's answer takes a round trip through it, milliseconds on a
        // busy machine, and stays the same while it runs: asked once.
        static bool asked = false;
        static std::optional<plot::FrameExtents> new_frame;
        if (!std::exchange(asked, true)) new_frame = new_window_frame(dpy, root);
        d.plot_frame = new_frame.value_or(calc);
        if (const auto area = work_area(dpy, root)) d.desktop.screen = *area;
    }
    XSync(dpy, False);
    Tk_DeleteErrorHandler(ignore);
    return d;
}

}  // namespace calc
