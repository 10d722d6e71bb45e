/**
 * @file bench_plot.cpp
 * @brief Time from a press of "Graph" to the plot drawn on screen, and of a
 *        zoom or pan step in an open plot window, on the real window and plot
 *        window (Tk's `update` ends each timing, when the window is mapped and
 *        painted).
 * @details The first press of a process also starts the plot's font system;
 *          it is timed once, as the first benchmark of the run. Needs an X
 *          display (run under xvfb-run).
 */
#include "app_controller.hpp"
#include "tcl_call.hpp"

#include <benchmark/benchmark.h>
#include <tk.h>

#include <memory>
#include <ostream>
#include <sstream>
#include <string>

namespace {

namespace tcl = calc::tcl;

/** @brief A stream that discards everything, so the trace costs no output. */
std::ostream& nowhere() {
    static std::ostream stream(nullptr);
    return stream;
}

/** @brief The calculator, built once for the whole run, drawn, with X^2 in its display. */
calc::AppController& calculator() {
    static auto app = [] {
        auto a = std::make_unique<calc::AppController>(calc::AppController::NoEventLoop{}, nowhere(), nowhere());
        tcl::call(a->window().interp(), "update");
        return a;
    }();
    return *app;
}

/**
 * @brief Presses one key as a click does and lets Tk draw what it changed.
 * @param key the key's text
 */
void press_and_draw(const char* key) {
    Tcl_Interp* in = calculator().window().interp();
    tcl::call(in, "::calc::key", key);
    tcl::call(in, "update");
}

/** @brief Closes every plot window, untimed. */
void close_plots() {
    Tcl_Interp* in = calculator().window().interp();
    Tcl_EvalEx(in, "foreach w [winfo children .] {if {[winfo toplevel $w] eq $w} {destroy $w}}; update", -1,
               TCL_EVAL_GLOBAL);
}

/**
 * @brief The first Graph press of the process: the plot's fonts start inside the timing.
 * @param state the benchmark state
 */
void BM_FirstGraphPress(benchmark::State& state) {
    calculator().window().set_display("X^2");
    for (auto _ : state) press_and_draw("Graph");
    close_plots();
    state.SetLabel("X^2");
}
BENCHMARK(BM_FirstGraphPress)->Unit(benchmark::kMillisecond)->Iterations(1);

/**
 * @brief A later Graph press; the window before it is closed untimed.
 * @param state the benchmark state; range(0) picks the formula
 */
void BM_LaterGraphPress(benchmark::State& state) {
    static const char* const kFormulas[] = {"X^2", "1/(X-1)", "sqrt(X)*X//1+3\u221AX-X^3/7+2^X/1000"};
    const char* formula = kFormulas[state.range(0)];
    calculator().window().set_display(formula);
    for (auto _ : state) {
        state.PauseTiming();
        close_plots();
        state.ResumeTiming();
        press_and_draw("Graph");
    }
    close_plots();
    state.SetLabel(formula);
}
BENCHMARK(BM_LaterGraphPress)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(1.0);

/**
 * @brief One step of navigation in an open plot window: sample, draw, show.
 * @param state the benchmark state; range(0): 0 wheel zoom, 1 drag pan
 */
void BM_ViewStep(benchmark::State& state) {
    calculator().window().set_display("1/(X-1)+X^2/10");
    press_and_draw("Graph");
    Tcl_Interp* in = calculator().window().interp();
    std::string plot;
    std::istringstream children(tcl::call(in, "winfo", "children", "."));
    for (std::string w; children >> w;) {
        if (tcl::call(in, "winfo", "toplevel", w) == w) plot = w;
    }
    const std::string image = plot + ".image";
    const auto event = [&](const char* what, int x, int y) {
        tcl::call(in, "event", "generate", image, what, "-x", x, "-y", y);
        tcl::call(in, "update");
    };
    const bool wheel = state.range(0) == 0;
    if (!wheel) event("<ButtonPress-1>", 300, 200);
    int step = 0;
    for (auto _ : state) {
        const bool forth = ++step % 2 == 0;
        if (wheel) {
            event(forth ? "<Button-4>" : "<Button-5>", 330, 210);
        } else {
            event("<B1-Motion>", forth ? 300 : 340, 200);
        }
    }
    if (!wheel) event("<ButtonRelease-1>", 300, 200);
    close_plots();
    state.SetLabel(wheel ? "wheel zoom" : "drag pan");
}
BENCHMARK(BM_ViewStep)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
