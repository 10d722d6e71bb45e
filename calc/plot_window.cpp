/**
 * @file plot_window.cpp
 * @brief The plot window: a toplevel with a Plotchart xy-plot, a status line
 *        with the pointer's coordinates, rubber-band zoom and a way back to the
 *        full view.
 * @details The C++ side owns the samples and decides what is visible (axis
 *          ranges and clipping come from plot_scale); a small fixed Tcl helper
 *          does the widget work. Everything variable reaches Tcl as separate
 *          Tcl_Obj words, so the formula text is never read as script.
 */
#include "plot_window.hpp"

#include "plot_scale.hpp"
#include "plot_window_script.hpp"
#include "tcl_call.hpp"

#include <tk.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace calc {

namespace {

/// Key of the interpreter's marker that Plotchart and the helper are loaded.
constexpr const char* kLoadedKey = "calcplot-loaded";
/// Shown instead of a curve when no sample is finite.
constexpr const char* kNothingToDraw = "Nothing to draw: the formula has no finite value at any sample.";
/// Points of the curve closer than this many pixels to the drawn line are left
/// out: the canvas draws whole pixels, so nobody can see them missing.
constexpr double kPixelTolerance = 0.25;
/// A zoom narrower than this share of the coordinates' magnitude is refused:
/// the tick labels could no longer tell the ticks apart.
constexpr double kFinestZoom = 1e-9;

/**
 * @brief Everything one plot window needs to redraw itself.
 */
struct PlotState {
    Tcl_Interp* interp = nullptr;     ///< The interpreter owning the window.
    std::string top;                  ///< Path of the toplevel.
    std::string title;                ///< The plot's title.
    std::vector<double> xs;           ///< Abscissas as given.
    std::vector<double> ys;           ///< Ordinates as given.
    std::optional<PlotView> full;     ///< The full view; empty when nothing is drawable.
    PlotView view{};                  ///< What is shown now.
};

/**
 * @brief A Tcl list of doubles and empty words, the breaks between segments.
 * @param segments The visible pieces of the curve.
 * @param pick Which coordinate of each point to take.
 * @return A new list with reference count 0.
 */
Tcl_Obj* coordinate_list(const std::vector<PlotSegment>& segments, double PlotPoint::*pick) {
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    const auto append = [&](Tcl_Obj* o) { Tcl_ListObjAppendElement(nullptr, list, o); };
    bool first = true;
    for (const auto& segment : segments) {
        if (!first) append(Tcl_NewObj());
        first = false;
        for (const auto& p : segment) append(Tcl_NewDoubleObj(p.*pick));
        // A line needs two points: a lone visible sample is drawn as a dot.
        if (segment.size() == 1) append(Tcl_NewDoubleObj(segment.front().*pick));
    }
    return list;
}

/**
 * @brief An axis as Plotchart takes it: {min max step}.
 * @param a The axis.
 * @return A new list with reference count 0.
 */
Tcl_Obj* axis_list(const AxisRange& a) {
    return tcl::list({tcl::obj(a.min), tcl::obj(a.max), tcl::obj(a.step)});
}

/**
 * @brief Draws the state's current view into its window, or the note.
 * @param s The window's state.
 * @exception std::runtime_error when Tk or Plotchart fails.
 */
void draw(const PlotState& s) {
    if (!s.full) {
        tcl::call(s.interp, "::calcplot::note", s.top, s.title, kNothingToDraw);
        return;
    }
    tcl::call(s.interp, "::calcplot::draw_axes", s.top, s.title, axis_list(s.view.x), axis_list(s.view.y));
    // The plotted area in pixels (x0 y0 x1 y1 ...) sets the scale for thinning the curve.
    std::array<double, 4> area{};
    Tcl_Obj** items = nullptr;
    int count = 0;
    Tcl_Obj* result = Tcl_GetObjResult(s.interp);
    if (Tcl_ListObjGetElements(s.interp, result, &count, &items) != TCL_OK || count < 4) {
        throw std::runtime_error("plot window: no plot area");
    }
    for (std::size_t i = 0; i < area.size(); ++i) {
        if (Tcl_GetDoubleFromObj(s.interp, items[i], &area[i]) != TCL_OK) {
            throw std::runtime_error(Tcl_GetStringResult(s.interp));
        }
    }
    const double x_pixels = std::fabs(area[2] - area[0]) / (s.view.x.max - s.view.x.min);
    const double y_pixels = std::fabs(area[3] - area[1]) / (s.view.y.max - s.view.y.min);
    auto segments = clip_series(s.xs, s.ys, s.view);
    for (auto& segment : segments) segment = simplify_segment(segment, x_pixels, y_pixels, kPixelTolerance);
    tcl::call(s.interp, "::calcplot::draw_curve", s.top, coordinate_list(segments, &PlotPoint::x),
              coordinate_list(segments, &PlotPoint::y));
}

/**
 * @brief Reads a double argument of the window command.
 * @param interp For the error message.
 * @param o The argument.
 * @return The value.
 * @exception std::invalid_argument when the argument is not a number.
 */
double double_arg(Tcl_Interp* interp, Tcl_Obj* o) {
    double v = 0.0;
    if (Tcl_GetDoubleFromObj(interp, o, &v) != TCL_OK) throw std::invalid_argument(Tcl_GetStringResult(interp));
    return v;
}

/**
 * @brief Axis for a dragged interval, or nothing when it is too narrow to show.
 * @param a One end.
 * @param b The other end.
 * @return The widened, round axis.
 */
std::optional<AxisRange> zoom_axis(double a, double b) {
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    if (!std::isfinite(lo) || !std::isfinite(hi)) return std::nullopt;
    if (hi - lo <= kFinestZoom * std::max({1.0, std::fabs(lo), std::fabs(hi)})) return std::nullopt;
    return nice_axis(lo, hi);
}

/// One subcommand of a window's command.
struct Subcommand {
    std::string_view name;                                   ///< Its word.
    int args;                                                ///< Arguments after the word.
    void (*run)(PlotState&, Tcl_Obj* const* args);           ///< What it does.
};

/// The window command's subcommands: "zoom x0 x1 y0 y1", "reset" and "redraw".
constexpr std::array<Subcommand, 3> kSubcommands{{
    {"zoom", 4,
     [](PlotState& s, Tcl_Obj* const* a) {
         if (!s.full) return;
         const auto x = zoom_axis(double_arg(s.interp, a[0]), double_arg(s.interp, a[1]));
         const auto y = zoom_axis(double_arg(s.interp, a[2]), double_arg(s.interp, a[3]));
         if (!x || !y) return;
         s.view = PlotView{*x, *y};
         draw(s);
     }},
    {"reset", 0,
     [](PlotState& s, Tcl_Obj* const*) {
         if (s.full) s.view = *s.full;
         draw(s);
     }},
    {"redraw", 0, [](PlotState& s, Tcl_Obj* const*) { draw(s); }},
}};

/**
 * @brief The Tcl command of one plot window; no C++ exception leaves it.
 * @param data The window's PlotState.
 * @param interp The interpreter.
 * @param objc Number of words.
 * @param objv The words: the command, a subcommand and its arguments.
 * @return TCL_OK, or TCL_ERROR with a message in the result.
 */
int window_command(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    auto& state = *static_cast<PlotState*>(data);
    try {
        if (objc >= 2) {
            const std::string_view word = Tcl_GetString(objv[1]);
            for (const auto& sub : kSubcommands) {
                if (sub.name != word) continue;
                if (objc - 2 != sub.args) break;
                sub.run(state, objv + 2);
                Tcl_ResetResult(interp);
                return TCL_OK;
            }
        }
        Tcl_WrongNumArgs(interp, 1, objv, "zoom x0 x1 y0 y1 | reset | redraw");
    } catch (const std::exception& e) {
        Tcl_SetObjResult(interp, tcl::obj(e.what()));
    } catch (...) {
        Tcl_SetObjResult(interp, tcl::obj("plot window: unknown failure"));
    }
    return TCL_ERROR;
}

/**
 * @brief Frees a window's state when its command is deleted (window closed or
 *        interpreter deleted).
 * @param data The PlotState.
 */
void delete_state(ClientData data) { delete static_cast<PlotState*>(data); }

/**
 * @brief Loads Plotchart and the helper into the interpreter on first use, so
 *        the calculator starts without paying for them.
 * @param interp The interpreter.
 * @exception std::runtime_error when Plotchart cannot be loaded.
 */
void ensure_loaded(Tcl_Interp* interp) {
    if (Tcl_GetAssocData(interp, kLoadedKey, nullptr) != nullptr) return;
    const auto eval = [interp](const char* script) {
        if (Tcl_EvalEx(interp, script, -1, TCL_EVAL_GLOBAL) != TCL_OK) {
            throw std::runtime_error(Tcl_GetStringResult(interp));
        }
    };
    tcl::call(interp, "package", "require", "Plotchart");
    eval(kPlotWindowScript);
    // Any non-null pointer marks the interpreter; nothing is freed.
    static int marker = 0;
    Tcl_SetAssocData(interp, kLoadedKey, nullptr, &marker);
}

/**
 * @brief A window path and command name not used before in this process.
 * @return The number to build both from.
 */
unsigned next_window_number() {
    static unsigned counter = 0;
    return ++counter;
}

} // namespace

void show_plot(Tcl_Interp* interp, const std::string& title, const std::vector<double>& xs,
               const std::vector<double>& ys) {
    ensure_loaded(interp);

    auto state = std::make_unique<PlotState>();
    const unsigned n = next_window_number();
    state->interp = interp;
    state->top = ".graph" + std::to_string(n);
    state->title = title;
    state->xs = xs;
    state->ys = ys;
    // The x axis spans every sample, also those where the curve is undefined.
    std::optional<std::pair<double, double>> x_span;
    for (const double x : xs) {
        if (!std::isfinite(x)) continue;
        x_span = x_span ? std::pair{std::min(x_span->first, x), std::max(x_span->second, x)} : std::pair{x, x};
    }
    const auto y_axis = choose_y_range(ys);
    if (y_axis && x_span) {
        const auto [lo, hi] = *x_span;
        state->full = PlotView{hi > lo ? nice_axis(lo, hi) : nice_axis(lo - 1.0, hi + 1.0), *y_axis};
        state->view = *state->full;
    }

    const std::string command = "::calcplot::graph" + std::to_string(n);
    PlotState* raw = state.release();
    Tcl_CreateObjCommand(interp, command.c_str(), window_command, raw, delete_state);
    try {
        tcl::call(interp, "::calcplot::open_window", raw->top, command, "Graph: " + raw->title);
    } catch (...) {
        Tcl_DeleteCommand(interp, command.c_str());
        throw;
    }
    try {
        draw(*raw);
    } catch (...) {
        // Destroying the window also deletes its command and state; keep the
        // drawing error as the message, not whatever the clean-up leaves.
        const std::string message = Tcl_GetStringResult(interp);
        Tcl_Obj* destroy[] = {tcl::obj("destroy"), tcl::obj(raw->top)};
        for (Tcl_Obj* o : destroy) Tcl_IncrRefCount(o);
        Tcl_EvalObjv(interp, 2, destroy, TCL_EVAL_GLOBAL);
        for (Tcl_Obj* o : destroy) Tcl_DecrRefCount(o);
        throw std::runtime_error(message);
    }
}

} // namespace calc
