/**
 * @file bench_plot.cpp
 * @brief Time from opening a plot window to the plot drawn on screen.
 * @details The first plot of a run also loads Plotchart (the calculator does
 *          not pay for it at start-up); its target is 80 ms. Later plots reuse
 *          the loaded package; their target is 20 ms. Each time ends after
 *          Tk's `update`, when the window is mapped and painted. Needs an X
 *          display (run under xvfb-run).
 */
#include "graph_command.hpp"
#include "plot_window.hpp"
#include "tcl_call.hpp"
#include "tk_session.hpp"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace tcl = calc::tcl;

/**
 * @brief A Tk session that has already drawn text, as the calculator has before any plot.
 * @return The session.
 * @exception std::runtime_error when Tk cannot start (no display).
 */
std::unique_ptr<calc::test::TkSession> new_tk() {
    auto session = std::make_unique<calc::test::TkSession>();
    tcl::call(session->interp(), "label", ".text", "-text", "0");
    tcl::call(session->interp(), "update");
    return session;
}

/** @brief The graph key's samples and a curve over them. */
struct Curve {
    std::string title;        ///< The plot's title.
    std::vector<double> xs;   ///< The graph key's samples.
    std::vector<double> ys;   ///< The curve's values.

    /**
     * @brief Samples a function.
     * @param formula Its formula, for the title.
     * @param f The function.
     */
    Curve(const std::string& formula, const std::function<double(double)>& f)
        : title(std::string(calc::kGraphTitlePrefix) + formula), xs(calc::graph_samples()) {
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
        auto tk = new_tk();
        state.ResumeTiming();

        calc::show_plot(tk->interp(), c.title, c.xs, c.ys);
        tcl::call(tk->interp(), "update");

        state.PauseTiming();
        tk.reset();
        state.ResumeTiming();
    }
    state.SetLabel(c.title);
}
BENCHMARK(BM_FirstPlot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(12);

/**
 * @brief A later plot: Plotchart already loaded; the window is closed untimed.
 * @param state Benchmark state; range(0) picks the curve.
 */
void BM_LaterPlot(benchmark::State& state) {
    const Curve& c = curve(static_cast<int>(state.range(0)));
    const auto tk = new_tk();
    Tcl_Interp* interp = tk->interp();
    calc::show_plot(interp, c.title, c.xs, c.ys);
    tcl::call(interp, "update");
    for (auto _ : state) {
        state.PauseTiming();
        // Close the plot windows so they do not pile up.
        Tcl_EvalEx(interp, "foreach w [winfo children .] {if {[winfo toplevel $w] eq $w} {destroy $w}}; update",
                   -1, TCL_EVAL_GLOBAL);
        state.ResumeTiming();

        calc::show_plot(interp, c.title, c.xs, c.ys);
        tcl::call(interp, "update");
    }
    state.SetLabel(c.title);
}
BENCHMARK(BM_LaterPlot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

/**
 * @brief Redrawing an open window, as a zoom or a reset does.
 * @param state Benchmark state.
 */
void BM_Redraw(benchmark::State& state) {
    const Curve& c = curve(0);
    const auto tk = new_tk();
    Tcl_Interp* interp = tk->interp();
    calc::show_plot(interp, c.title, c.xs, c.ys);
    tcl::call(interp, "update");
    const std::string command = tcl::call(interp, "lindex", tcl::call(interp, "info", "commands", "::calcplot::graph*"), 0);
    for (auto _ : state) {
        tcl::call(interp, command, "reset");
        tcl::call(interp, "update");
    }
}
BENCHMARK(BM_Redraw)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
