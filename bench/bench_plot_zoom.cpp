/**
 * @file bench_plot_zoom.cpp
 * @brief CPU of a wheel zoom step on formulas the keys make, and of painting
 *        the frame alone: the plot core without Tk or a display.
 * @details A step is session.wheel (the view sampled and proven anew, its
 *          points found) and the frame painted into an image, one notch in
 *          and one out by turns about the plot's centre. The formulas go
 *          through the calculator's own Graph step, so each batch pays what
 *          the real evaluator costs:
 *          - the common ones: X^2, X^3-X, 1/(X-1), X//1, 3√X;
 *          - a spike a millionth wide, which no sample comes near;
 *          - a fast wave, 2000 poles and 2000 steps over -10..10;
 *          - a staircase whose constant is exact integer work when read.
 *          Sizes: 640 × 440 (the window as it opens) and 1920 × 1080.
 */
#include "graph_command.hpp"
#include "plot_session.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace {

using calc::plot::PlotSession;

/// The formulas timed, as typed, by benchmark argument.
const std::array<const char*, 8> kFormulas{
    "X^2",
    "X^3-X",
    "1/(X-1)",
    "X//1",
    "3√X",
    "X^2+5/(1+(1000000*X-271828)^2)",
    "1/(X*100-X*100//1-1/2)",
    "X//1+3^1900000//3^1899999",
};

/** @brief A plot opened by the Graph key on a formula, at an image size. */
PlotSession open_plot(const calc::GraphOutcome& graph, const char* text, const benchmark::State& state) {
    return PlotSession(text, {graph.curve, graph.enclosure}, graph.xs, graph.ys, static_cast<int>(state.range(1)),
                       static_cast<int>(state.range(2)));
}

/**
 * @brief One wheel notch about the centre, in and out by turns, and the frame painted.
 * @param state Benchmark state: formula, image width, image height.
 */
void BM_ZoomStep(benchmark::State& state) {
    const char* text = kFormulas.at(static_cast<std::size_t>(state.range(0)));
    const calc::GraphOutcome graph = calc::prepare_graph(text);
    PlotSession session = open_plot(graph, text, state);
    const auto a = session.plot_area();
    const calc::plot::Point centre{a.left + a.width / 2, a.top + a.height / 2};
    double notch = 1;
    for (auto _ : state) {
        session.wheel(centre, notch);
        notch = -notch;
        benchmark::DoNotOptimize(session.image().pixels);
    }
    state.SetLabel(text);
}

/**
 * @brief Painting the first view's frame again, curve and all, without sampling.
 * @param state Benchmark state: formula, image width, image height.
 */
void BM_PaintFrame(benchmark::State& state) {
    const char* text = kFormulas.at(static_cast<std::size_t>(state.range(0)));
    const calc::GraphOutcome graph = calc::prepare_graph(text);
    const PlotSession session = open_plot(graph, text, state);
    calc::plot::PlotRenderer renderer;
    for (auto _ : state) {
        renderer.draw(session.frame(), session.curve(), session.points());
        benchmark::DoNotOptimize(renderer.image().pixels);
    }
    state.SetLabel(text);
}

void every_formula(benchmark::internal::Benchmark* b) {
    for (int which = 0; which < static_cast<int>(kFormulas.size()); ++which) {
        b->Args({which, 640, 440});
        b->Args({which, 1920, 1080});
    }
}

/// The fast wave alone: the curve with the most pieces to paint.
void fast_wave(benchmark::internal::Benchmark* b) {
    b->Args({6, 640, 440});
    b->Args({6, 1920, 1080});
}

} // namespace

BENCHMARK(BM_ZoomStep)->Apply(every_formula)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintFrame)->Apply(fast_wave)->Unit(benchmark::kMillisecond);
