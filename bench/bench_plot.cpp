/**
 * @file bench_plot.cpp
 * @brief Time from opening a plot window to the plot drawn on screen.
 * @details The first plot of a run also loads Plotchart (the calculator does
 *          not pay for it at start-up); its target is 80 ms. Later plots reuse
 *          the loaded package; their target is 20 ms. Each time ends after
 *          Tk's `update`, when the window is mapped and painted. Needs an X
 *          display (run under xvfb-run).
 */
#include "appCore/plot_window.hpp"
#include "calc/tcl_call.hpp"

#include <benchmark/benchmark.h>
#include <tk.h>

#include <cmath>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace tcl = calc::tcl;

/**
 * @brief A Tk interpreter with "." withdrawn.
 * @return The interpreter; the caller deletes it.
 * @exception std::runtime_error when Tk cannot start (no display).
 */
Tcl_Interp* new_tk() {
    static std::once_flag started;
    std::call_once(started, [] { Tcl_FindExecutable(nullptr); });
    Tcl_Interp* interp = Tcl_CreateInterp();
    if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) {
        throw std::runtime_error(Tcl_GetStringResult(interp));
    }
    tcl::call(interp, "wm", "withdraw", ".");
    // The calculator has shown text before any plot, so the default font is loaded.
    tcl::call(interp, "label", ".text", "-text", "0");
    tcl::call(interp, "update");
    return interp;
}

/**
 * @brief Destroys the Tk application and its interpreter.
 * @param interp The interpreter from new_tk().
 */
void delete_tk(Tcl_Interp* interp) {
    Tcl_EvalEx(interp, "destroy .", -1, TCL_EVAL_GLOBAL);
    Tcl_DeleteInterp(interp);
}

/** @brief The graph key's samples and a curve over them. */
struct Curve {
    std::string expression;   ///< Title text.
    std::vector<double> xs;   ///< 1000 abscissas from -10 to 10.
    std::vector<double> ys;   ///< The curve's values.

    /**
     * @brief Samples a function.
     * @param text Its formula, for the title.
     * @param f The function.
     */
    Curve(std::string text, const std::function<double(double)>& f) : expression(std::move(text)) {
        for (int k = 0; k < 1000; ++k) xs.push_back(k == 999 ? 10.0 : -10.0 + k * 20.0 / 999.0);
        for (const double x : xs) ys.push_back(f(x));
    }
};

/** @brief The curves timed: one unbroken line, and two clipped branches. */
const Curve& curve(int which) {
    static const Curve parabola("X^2", [](double x) { return x * x; });
    static const Curve pole("1/X", [](double x) { return 1.0 / x; });
    return which == 0 ? parabola : pole;
}

/**
 * @brief First plot of a fresh interpreter: Plotchart is loaded inside the timing.
 * @param state Benchmark state; range(0) picks the curve.
 */
void BM_FirstPlot(benchmark::State& state) {
    const Curve& c = curve(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Tcl_Interp* interp = new_tk();
        state.ResumeTiming();

        calc::show_plot(interp, c.expression, c.xs, c.ys);
        tcl::call(interp, "update");

        state.PauseTiming();
        delete_tk(interp);
        state.ResumeTiming();
    }
    state.SetLabel(c.expression);
}
BENCHMARK(BM_FirstPlot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(12);

/**
 * @brief A later plot: Plotchart already loaded; the window is closed untimed.
 * @param state Benchmark state; range(0) picks the curve.
 */
void BM_LaterPlot(benchmark::State& state) {
    const Curve& c = curve(static_cast<int>(state.range(0)));
    Tcl_Interp* interp = new_tk();
    calc::show_plot(interp, c.expression, c.xs, c.ys);
    tcl::call(interp, "update");
    for (auto _ : state) {
        state.PauseTiming();
        // Close the plot windows so they do not pile up.
        Tcl_EvalEx(interp, "foreach w [winfo children .] {if {[winfo toplevel $w] eq $w} {destroy $w}}; update",
                   -1, TCL_EVAL_GLOBAL);
        state.ResumeTiming();

        calc::show_plot(interp, c.expression, c.xs, c.ys);
        tcl::call(interp, "update");
    }
    delete_tk(interp);
    state.SetLabel(c.expression);
}
BENCHMARK(BM_LaterPlot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

/**
 * @brief Redrawing an open window, as a zoom or a reset does.
 * @param state Benchmark state.
 */
void BM_Redraw(benchmark::State& state) {
    const Curve& c = curve(0);
    Tcl_Interp* interp = new_tk();
    calc::show_plot(interp, c.expression, c.xs, c.ys);
    tcl::call(interp, "update");
    const std::string command = tcl::call(interp, "lindex", tcl::call(interp, "info", "commands", "::calcplot::graph*"), 0);
    for (auto _ : state) {
        tcl::call(interp, command, "reset");
        tcl::call(interp, "update");
    }
    delete_tk(interp);
}
BENCHMARK(BM_Redraw)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
