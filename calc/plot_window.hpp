/**
 * @file plot_window.hpp
 * @brief The plot window behind the "Graph" key: one Tk toplevel per plot,
 *        drawn with Plotchart, with a pointer read-out and rubber-band zoom.
 */
#pragma once

#include <tcl.h>

#include <string>
#include <vector>

namespace calc {

/**
 * @brief Opens a new plot window showing the curve through (xs[k], ys[k]).
 * @details Each call opens a toplevel of its own in the interpreter's Tk
 *          application and returns as soon as it is drawn; the window lives on
 *          in the event loop until the user closes it. The title reaches Tk as
 *          data, never as script. Samples that are infinite or not a number
 *          break the line. When no sample is finite the window shows a short
 *          note instead of a curve. Plotchart is loaded on the first call.
 * @param interp An interpreter with Tk loaded.
 * @param title The plot's title.
 * @param xs Abscissas, in sample order.
 * @param ys Ordinates, one per abscissa.
 * @exception std::runtime_error with Tcl's error text when Tk or Plotchart fails.
 */
void show_plot(Tcl_Interp* interp, const std::string& title, const std::vector<double>& xs,
               const std::vector<double>& ys);

} // namespace calc
