/**
 * @file bench_plot.cpp
 * @brief Time from a press of "Graph" to the plot drawn on screen, of a zoom
 *        or pan step and of pointer motion in an open plot window, on the real
 *        window and plot window (Tk's `update` ends each timing, when the
 *        window is mapped and painted), and the memory plot windows hold.
 * @details The first press of a process also starts the plot's font system;
 *          it is timed once, as the first benchmark of the run. Needs an X
 *          display with room for a 3840x2160 plot, e.g.
 *          `xvfb-run -a -s "-screen 0 3840x2400x24" build/bench/bench_plot`.
 */
#include "app_controller.hpp"
#include "tcl_call.hpp"

#include <benchmark/benchmark.h>
#include <tk.h>

#include <unistd.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace tcl = calc::tcl;

/** @brief A moment of a user typing or looking, in microseconds: the X server and the program idle meanwhile. */
constexpr useconds_t kTypingPause = 300000;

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
 * @brief The first Graph press of the process, with no X key pressed before it:
 *        the plot windows' library loads and their fonts start inside the timing.
 */
void BM_FirstGraphPress(benchmark::State& state) {
    calculator().window().set_display("X^2");
    for (auto _ : state) press_and_draw("Graph");
    close_plots();
    state.SetLabel("X^2");
}
BENCHMARK(BM_FirstGraphPress)->Unit(benchmark::kMillisecond)->Iterations(1);

/**
 * @brief The first Graph press of the process after the X key: the plot
 *        windows were loaded and readied while idle, as while a user types
 *        the rest of a formula. Meaningful only as the first benchmark of its
 *        process: `--benchmark_filter=AfterX`.
 * @param state the benchmark state
 */
void BM_FirstGraphPressAfterX(benchmark::State& state) {
    for (const char* key : {"C", "X"}) press_and_draw(key);
    // The idle preload runs now, as it does while the user goes on typing.
    tcl::call(calculator().window().interp(), "update");
    for (const char* key : {"^", "2"}) press_and_draw(key);
    usleep(kTypingPause);
    for (auto _ : state) press_and_draw("Graph");
    close_plots();
    state.SetLabel("X^2");
}
BENCHMARK(BM_FirstGraphPressAfterX)->Unit(benchmark::kMillisecond)->Iterations(1);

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
 * @brief A later Graph press as a user makes it, a moment after the one
 *        before: what the first press after the X key compares with (back to
 *        back, presses find everything of the last in the processor's caches,
 *        and the X server idle).
 * @param state the benchmark state
 */
void BM_LaterGraphPressAfterAPause(benchmark::State& state) {
    calculator().window().set_display("X^2");
    for (auto _ : state) {
        state.PauseTiming();
        close_plots();
        usleep(kTypingPause);
        state.ResumeTiming();
        press_and_draw("Graph");
    }
    close_plots();
    state.SetLabel("X^2");
}
BENCHMARK(BM_LaterGraphPressAfterAPause)->Unit(benchmark::kMillisecond)->Iterations(20);

/** @brief The newest plot window's path. @return it, or "" when none is open */
std::string newest_plot() {
    Tcl_Interp* in = calculator().window().interp();
    std::string plot;
    std::istringstream children(tcl::call(in, "winfo", "children", "."));
    for (std::string w; children >> w;) {
        if (tcl::call(in, "winfo", "toplevel", w) == w) plot = w;
    }
    return plot;
}

/**
 * @brief Opens a plot of a formula with a plot area of the given size.
 * @param width the plot area's width, or 0 for the size it opens with
 * @return the plot window's path
 */
std::string open_plot(const char* formula, int width = 0, int height = 0) {
    calculator().window().set_display(formula);
    press_and_draw("Graph");
    const std::string plot = newest_plot();
    if (width > 0) {
        Tcl_Interp* in = calculator().window().interp();
        const int bar = std::stoi(tcl::call(in, "winfo", "height", plot)) -
                        std::stoi(tcl::call(in, "winfo", "height", plot + ".area"));
        tcl::call(in, "wm", "geometry", plot, std::to_string(width) + "x" + std::to_string(height + bar));
        tcl::call(in, "update");
    }
    return plot;
}

/**
 * @brief Sends a pointer event to a plot area and lets Tk draw what it changed.
 * @param what the event
 * @param x where, in the plot area
 * @param y where
 */
void pointer_event(const std::string& plot, const char* what, int x, int y) {
    Tcl_Interp* in = calculator().window().interp();
    tcl::call(in, "event", "generate", plot + ".area", what, "-x", x, "-y", y);
    tcl::call(in, "update");
}

/**
 * @brief One step of navigation in an open plot window: sample, draw, show.
 * @param state the benchmark state; range(0): 0 wheel zoom, 1 drag pan;
 *        range(1), range(2): the plot area's size, or 0 for the size it opens with
 */
void BM_ViewStep(benchmark::State& state) {
    const std::string plot =
        open_plot("1/(X-1)+X^2/10", static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    const bool wheel = state.range(0) == 0;
    if (!wheel) pointer_event(plot, "<ButtonPress-1>", 300, 200);
    int step = 0;
    for (auto _ : state) {
        const bool forth = ++step % 2 == 0;
        if (wheel) {
            pointer_event(plot, forth ? "<Button-4>" : "<Button-5>", 330, 210);
        } else {
            pointer_event(plot, "<B1-Motion>", forth ? 300 : 340, 200);
        }
    }
    if (!wheel) pointer_event(plot, "<ButtonRelease-1>", 300, 200);
    close_plots();
    state.SetLabel(wheel ? "wheel zoom" : "drag pan");
}
BENCHMARK(BM_ViewStep)
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

/**
 * @brief A wheel step whose formula is costly at every sample; the session's
 *        work budget bounds it.
 */
void BM_CostlyViewStep(benchmark::State& state) {
    const std::string plot = open_plot("X//1+3^1900000//3^1899999");
    int step = 0;
    for (auto _ : state) pointer_event(plot, ++step % 2 == 0 ? "<Button-4>" : "<Button-5>", 330, 210);
    close_plots();
    state.SetLabel("X//1+3^1900000//3^1899999");
}
BENCHMARK(BM_CostlyViewStep)->Unit(benchmark::kMillisecond)->Iterations(10);

/**
 * @brief Pointer motion over a full-screen plot: the marker and read-out follow.
 * @param state the benchmark state; range(0), range(1): the plot area's size
 */
void BM_PointerMotion(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const std::string plot = open_plot("X^2", width, height);
    int step = 0;
    for (auto _ : state) pointer_event(plot, "<Motion>", width / 3 + (++step % 2) * 40, height / 2);
    close_plots();
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
}
BENCHMARK(BM_PointerMotion)->Args({640, 440})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->MinTime(1.0);

/** @brief The process's resident memory now. @return kB */
double resident_kb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

/**
 * @brief Lets the open plot windows sit idle until they have let their images go.
 */
void idle_until_images_go() {
    Tcl_Interp* in = calculator().window().interp();
    tcl::call(in, "after", 3500);
    tcl::call(in, "update");
}

/**
 * @brief Memory of open plot windows: per window with 50 open, just drawn and
 *        idle, and what stays after two rounds of opening and closing 250.
 */
void BM_WindowMemory(benchmark::State& state) {
    for (auto _ : state) {
        close_plots();
        const double start = resident_kb();
        for (int i = 0; i < 50; ++i) open_plot("X^2");
        state.counters["kB_per_window_of_50"] = (resident_kb() - start) / 50;
        idle_until_images_go();
        state.counters["kB_per_idle_window_of_50"] = (resident_kb() - start) / 50;
        close_plots();
        std::vector<double> after_close;
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 250; ++i) open_plot("X^2");
            state.counters["kB_250_open_round" + std::to_string(round + 1)] = resident_kb();
            close_plots();
            after_close.push_back(resident_kb());
        }
        state.counters["kB_before"] = start;
        state.counters["kB_after_close_1"] = after_close[0];
        state.counters["kB_after_close_2"] = after_close[1];
    }
}
BENCHMARK(BM_WindowMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
