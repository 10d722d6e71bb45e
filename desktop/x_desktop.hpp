/**
 * @file x_desktop.hpp
 * @brief What the X server and the window manager tell of the desktop, for
 *        both windows: frames, the work area, the desktop's DPI, and the
 *        properties that name a window to them.
 * @details Plain Xlib, no Tk: the calculator window and the plot windows'
 *          library both build on it. Every call tolerates a window that
 *          another client destroys meanwhile only where the caller has an
 *          error handler in place (Tk's, around the call).
 */
#pragma once

#include "plot_placement.hpp"

#include <X11/Xlib.h>

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace calc::desktop {

/**
 * @brief A 32-bit property of a window, as many values as it holds up to a limit.
 * @return its values; empty when it is not set or the window is gone
 */
std::vector<long> cardinals(Display* dpy, Window w, const char* name, Atom type, long max_values);

/** @brief The decorations a window manager put around a window (_NET_FRAME_EXTENTS), when it says. */
std::optional<plot::FrameExtents> frame_extents(Display* dpy, Window w);

/** @brief Whether a window manager that follows EWMH runs: its check window names itself. */
bool ewmh_manager(Display* dpy, Window root);

/**
 * @brief The frame the window manager would give a new resizable window, asked
 *        for with a stand-in that is never shown (_NET_REQUEST_FRAME_EXTENTS).
 * @return the frame, or none when the manager does not answer within 100 ms
 */
std::optional<plot::FrameExtents> new_window_frame(Display* dpy, Window root);

/** @brief The work area of the current desktop (_NET_WORKAREA), when the window manager says. */
std::optional<plot::ScreenRect> work_area(Display* dpy, Window root);

/**
 * @brief The window the window manager handles for a Tk toplevel: Tk's
 *        wrapper around it, which holds the manager's properties.
 */
Window managed_window(Display* dpy, Window toplevel);

/**
 * @brief The DPI a resource database string sets for the desktop's fonts (Xft.dpi).
 * @param resources the resource manager string (RESOURCE_MANAGER), or null
 * @return the DPI, or none when unset or not a positive number
 */
std::optional<double> resource_dpi(const char* resources);

/**
 * @brief The DPI in a settings manager's XSETTINGS (the integer Xft/DPI, in 1024ths).
 * @param settings the _XSETTINGS_SETTINGS property's bytes
 * @return the DPI, or none when unset, not positive or the bytes are malformed
 */
std::optional<double> xsettings_dpi(std::span<const unsigned char> settings);

/**
 * @brief The DPI the desktop publishes for a screen: the larger of Xft.dpi in
 *        the resource manager string and a running settings manager's Xft/DPI.
 * @return it, or none when neither is set
 */
std::optional<double> desktop_dpi(Display* dpy, int screen);

/** @brief What names a top-level window to the window manager and other clients. */
struct WindowNaming {
    std::string_view title;     ///< WM_NAME and WM_ICON_NAME, UTF-8; empty: left as they are
    std::string_view instance;  ///< WM_CLASS's instance, which a window manager's rules name
    std::string_view klass;     ///< WM_CLASS's class
};

/**
 * @brief Names a window the X way before it is mapped: the title as a text
 *        property (STRING where Latin-1 holds it, else COMPOUND_TEXT, else
 *        UTF8_STRING), WM_CLASS, WM_CLIENT_MACHINE and _NET_WM_PID.
 * @param wrapper the window the manager handles (managed_window())
 */
void name_window(Display* dpy, Window wrapper, const WindowNaming& naming);

}  // namespace calc::desktop
