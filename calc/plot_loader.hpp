/**
 * @file plot_loader.hpp
 * @brief What the calculator asks of the plot windows, which live in a
 *        library of their own that is loaded by the first of these calls.
 * @details The library is looked up in the program's own library folders (its
 *          run path), checked to be of this build, and never unloaded.
 *          Every failure to load it is a std::runtime_error whose message
 *          starts "cannot load the plot windows: ".
 */
#pragma once

#include "plot_windows_api.hpp"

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
 * @param over the formula over intervals of x, which proves what is drawn; none proves nothing
 * @exception std::runtime_error with Tk's reason when the window cannot be made,
 *            or the loader's when the library cannot be loaded; whatever @p f throws
 */
void show_plot(Tcl_Interp* interp, const std::string& formula, const plot::PlotFunction& f,
               const std::vector<double>& xs, const std::vector<double>& ys,
               const interval::EnclosureFunction& over = {});

/**
 * @brief Readies, while the user types a formula, what the first plot window
 *        would otherwise spend most of its time on: loads the library, opens
 *        the windows' fonts for the whole run and starts the plot's font system.
 * @param interp the calculator's interpreter, with its main window
 * @exception std::runtime_error when the library cannot be loaded
 */
void prepare_plot_windows(Tcl_Interp* interp);

/**
 * @brief What one plot window shows now, for tests.
 * @param interp the calculator's interpreter
 * @param toplevel the plot window's path
 * @return its state, or none when no plot window has that path (or none was ever loaded)
 * @exception std::runtime_error when the loaded library has no test calls
 */
std::optional<PlotWindowState> plot_window_state(Tcl_Interp* interp, const std::string& toplevel);

}  // namespace calc
