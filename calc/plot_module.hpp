/**
 * @file plot_module.hpp
 * @brief The plot windows live in a library of their own that the calculator
 *        loads when it first needs them: what that library exports.
 * @details cairo, pango and the libraries they bring are most of the program's
 *          size and start-up work, and a calculator that never plots needs none
 *          of them. The library exports one table of calls; plot_window.hpp's
 *          functions load it on first use and call through the table.
 */
#pragma once

#include "plot_window.hpp"

namespace calc {

/** @brief Layout of PlotWindowCalls; a library of another build is refused. */
inline constexpr int kPlotWindowCallsVersion = 1;

/** @brief What the plot windows' library does, one call for each function of plot_window.hpp. */
struct PlotWindowCalls {
    int version;  ///< kPlotWindowCallsVersion as the library was built
    /// show_plot()
    void (*show)(Tcl_Interp*, const std::string&, const plot::PlotFunction&, const std::vector<double>&,
                 const std::vector<double>&);
    /// prepare_plot_windows()
    void (*prepare)(Tcl_Interp*);
    /// plot_window_state()
    std::optional<PlotWindowState> (*state)(Tcl_Interp*, const std::string&);
};

/** @brief The name under which the library exports its PlotWindowCalls. */
inline constexpr const char* kPlotWindowCallsSymbol = "calc_plot_window_calls";

}  // namespace calc
