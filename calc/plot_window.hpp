/**
 * @file plot_window.hpp
 * @brief The plot window behind the "Graph" key: a Tk toplevel whose plot area
 *        cairo draws into directly on the X server, with zoom, pan, trace and a
 *        way back.
 * @details The window only maps Tk's events to a calc::plot::PlotSession and
 *          shows its frames; sampling, axes and drawing live in the Tk-free plot
 *          library. Every window keeps its state in C++ and gives back
 *          everything it created when it closes. The windows are a library of
 *          their own (plot_module.hpp), loaded by the first of these calls.
 */
#pragma once

#include "plot_sampling.hpp"
#include "plot_view.hpp"

#include <tcl.h>

#include <optional>
#include <string>
#include <vector>

namespace calc {

/**
 * @brief Opens a new plot window beside the calculator and draws the curve.
 * @details Returns once the plot is drawn; the window lives on in the event
 *          loop until the user closes it. The formula reaches Tk as data, never
 *          as script.
 * @param interp the calculator's interpreter, with Tk loaded
 * @param formula the formula as the user typed it, for the titles
 * @param f the formula at any x values, called again for every view
 * @param xs the first samples' abscissas, in order
 * @param ys the formula's values there; infinities and not-a-numbers leave gaps
 * @exception std::runtime_error with Tk's reason when the window cannot be made,
 *            or the dynamic loader's when the plot windows' library cannot be
 *            loaded; whatever @p f throws
 */
void show_plot(Tcl_Interp* interp, const std::string& formula, const plot::PlotFunction& f,
               const std::vector<double>& xs, const std::vector<double>& ys);

/**
 * @brief Readies, while the user types a formula, what the first plot window
 *        would otherwise spend most of its time on.
 * @details Loads the plot windows' library, opens their fonts for the whole
 *          run and starts the plot's font system. Call it when idle.
 * @param interp the calculator's interpreter, with its main window
 * @exception std::runtime_error when the library cannot be loaded
 */
void prepare_plot_windows(Tcl_Interp* interp);

/** @brief What a plot window shows, for tests. */
struct PlotWindowState {
    plot::PlotView view;                ///< the view shown
    std::optional<plot::PlotView> home; ///< the first view; none when nothing is finite
    std::string title;                  ///< the title drawn in the plot (shortened when long)
    std::string readout;                ///< the pointer read-out under the plot
    plot::PixelRect area;               ///< where the view is drawn in the plot area, in pixels
    int image_width;                    ///< width of the frame the session drew
    int image_height;                   ///< height of the frame the session drew
    int drawn_width;                    ///< width of the pixmap the window shows
    int drawn_height;                   ///< height of the pixmap the window shows
    bool marker;                        ///< whether the trace marker is on screen
    long frames;                        ///< frames drawn since the window opened
    double scale;                       ///< growth of the window for the screen (1, 1.5, 2, ...)
};

/**
 * @brief What one plot window shows now.
 * @param interp the calculator's interpreter
 * @param toplevel the plot window's path
 * @return its state, or none when no plot window has that path
 */
std::optional<PlotWindowState> plot_window_state(Tcl_Interp* interp, const std::string& toplevel);

}  // namespace calc
