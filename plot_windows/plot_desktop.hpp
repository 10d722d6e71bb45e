/**
 * @file plot_desktop.hpp
 * @brief The screen as a new plot window finds it, told by the window manager:
 *        the area windows may cover, the calculator's frame with its
 *        decorations, and the decorations the plot window will get.
 */
#pragma once

#include "plot_placement.hpp"

#include <tcl.h>

namespace calc {

/** @brief What placing a plot window needs to know of the screen. */
struct PlotDesktop {
    plot::Desktop desktop;          ///< the work area and the calculator's frame on it
    plot::FrameExtents plot_frame;  ///< the decorations a new plot window will be given
};

/**
 * @brief Reads the screen and the calculator's frame as they are now.
 * @details With an EWMH window manager the frames come from its
 *          _NET_FRAME_EXTENTS, the plot's from its answer to a request for a
 *          window not yet shown, asked once a run (like the calculator's if it
 *          gives none), and
 *          the area from _NET_WORKAREA. Without one there are no frames and the
 *          area is the whole screen.
 * @param interp the calculator's interpreter, its main window shown
 * @return the desktop
 * @exception std::runtime_error when Tk cannot tell the main window's geometry
 */
PlotDesktop plot_desktop(Tcl_Interp* interp);

}  // namespace calc
