/**
 * @file plot_desktop.cpp
 * @brief Reading the desktop from the window manager's properties.
 */
#include "plot_desktop.hpp"

#include "tcl_call.hpp"
#include "x_desktop.hpp"

#include <X11/Xlib.h>
#include <tk.h>

#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace calc {

using desktop::frame_extents;
using desktop::managed_window;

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
    if (desktop::ewmh_manager(dpy, root)) {
        const plot::FrameExtents calc =
            frame_extents(dpy, managed_window(dpy, Tk_WindowId(main))).value_or(plot::FrameExtents{});
        d.desktop.calculator = {inside.x - calc.left, inside.y - calc.top, inside.width + calc.left + calc.right,
                                inside.height + calc.top + calc.bottom};
        // The manager's answer takes a round trip through it, milliseconds on a
        // busy machine, and stays the same while it runs: asked once.
        static bool asked = false;
        static std::optional<plot::FrameExtents> new_frame;
        if (!std::exchange(asked, true)) new_frame = desktop::new_window_frame(dpy, root);
        d.plot_frame = new_frame.value_or(calc);
        if (const auto area = desktop::work_area(dpy, root)) d.desktop.screen = *area;
    }
    XSync(dpy, False);
    Tk_DeleteErrorHandler(ignore);
    return d;
}

}  // namespace calc
