/**
 * @file plot_windows_api.hpp
 * @brief What the plot windows' library exports, and the one header the
 *        calculator and the library share.
 * @details The plot windows (cairo, pango and what they bring: most of the
 *          program's size) are a library that the calculator loads when it
 *          first needs them. The library exports two tables of calls: one for
 *          the program, one that only tests use.
 *
 *          The calls pass C++ objects (strings, std::function, vectors) and
 *          may throw, so both halves must come from one build: the same
 *          compiler, standard library and plot headers. Each table starts with
 *          the stamp of the build it comes from (the project's version and a
 *          hash of this header, of the plot core's headers and of the interval
 *          library's they include), and the loader
 *          compares those first bytes before it touches anything else: a
 *          library of another build is refused, never called. The comparison
 *          stops at the first byte that differs, so a table of another layout
 *          is read no further than its first bytes.
 */
#pragma once

#include "interval.hpp"
#include "plot_sampling.hpp"
#include "plot_view.hpp"
#include "plot_windows_stamp.hpp"

#include <tcl.h>

#include <optional>
#include <string>
#include <vector>

namespace calc {

/** @brief What a plot window shows, for tests. */
struct PlotWindowState {
    plot::PlotView view;                ///< the view shown
    std::optional<plot::PlotView> home; ///< the first view; none when nothing is finite
    std::string title;                  ///< the title drawn in the plot (shortened when long)
    std::string readout;                ///< the pointer read-out under the plot
    plot::PixelRect area;               ///< where the view is drawn in the plot area, in pixels
    int image_width;                    ///< of the frame the session drew
    int image_height;
    int drawn_width;                    ///< of the pixels the window shows
    int drawn_height;
    bool marker;                        ///< whether the trace marker is on screen
    long frames;                        ///< frames drawn since the window opened
    double scale;                       ///< growth of the window for the screen (1, 1.5, 2, ...)
};

/** @brief The calls the program makes; see plot_loader.hpp for what each does. */
struct PlotWindowCalls {
    PlotWindowsStamp stamp;  ///< the library's build: first, so the loader of any build can compare it
    void (*show)(Tcl_Interp* interp, const std::string& formula, const plot::PlotFunction& f,
                 const std::vector<double>& xs, const std::vector<double>& ys, const interval::EnclosureFunction& over);
    void (*prepare)(Tcl_Interp* interp);
};

/** @brief The calls only tests make. */
struct PlotWindowTestCalls {
    PlotWindowsStamp stamp;  ///< as in PlotWindowCalls
    std::optional<PlotWindowState> (*state)(Tcl_Interp* interp, const std::string& toplevel);
};

/** @brief The name under which the library exports its PlotWindowCalls. */
inline constexpr const char* kPlotWindowCallsSymbol = "calc_plot_window_calls";
/** @brief The name under which the library exports its PlotWindowTestCalls. */
inline constexpr const char* kPlotWindowTestCallsSymbol = "calc_plot_window_test_calls";

}  // namespace calc
