/**
 * @file bench_plot_points.cpp
 * @brief What the zeros, minima, maxima and y-intercept add to a zoom step:
 *        the search on the cells a step has proven, beside that sampling and proof.
 * @details Each step alternates between two views a wheel notch apart about
 *          the centre, so every search starts from a fresh curve as a zoom
 *          does; the curves are sampled and proven before timing. The formulas
 *          go through the calculator's own graph evaluator, at points and over
 *          intervals, whose fixed cost per batch call is what the search's
 *          levels pay for:
 *          - X^3-X: three zeros, two turns and the intercept, all refined;
 *          - (X-2*(X//2)-1)^2: a wave made with //, 19 turns in the first view;
 *            zoomed out four times it has too many and the search stops early;
 *          - X//1: a staircase, whose jumps are breaks: only the intercept.
 *          Sizes: 640 × 440 (the window as it opens) and 1920 × 1080.
 */
#include "graph_command.hpp"
#include "plot_points.hpp"
#include "plot_sampling.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace {

using calc::plot::Curve;
using calc::plot::PixelRect;
using calc::plot::PlotView;

/// The formulas timed, by benchmark argument.
const std::array<const char*, 4> kFormulas{"X^3-X", "(X-2*(X//2)-1)^2", "X//1", "(X-2*(X//2)-1)^2"};
/// Each formula's view: x ±half_width, y its first view's.
const std::array<double, 4> kHalfWidths{10, 10, 10, 40};

/**
 * @brief The plot area of an image of a size (its margins as the renderer lays them out, about).
 */
PixelRect area_of(int width, int height) { return PixelRect{40, 55, width - 60.0, height - 105.0}; }

/** @brief Two views a wheel notch apart, their curves, and the formula. */
struct Step {
    calc::plot::PlotFormula formula;
    std::array<PlotView, 2> views;
    std::array<Curve, 2> curves;         ///< Their curves.
    PixelRect area;
};

Step make_step(const benchmark::State& state) {
    const auto which = static_cast<std::size_t>(state.range(0));
    const calc::GraphOutcome graph = calc::prepare_graph(kFormulas.at(which));
    Step s{{graph.curve, graph.enclosure}, {}, {}, area_of(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)))};
    const auto first = calc::plot::initial_view(graph.xs, graph.ys);
    const double half = kHalfWidths.at(which);
    s.views[0] = PlotView{{-half, half}, first->y};
    s.views[1] = PlotView{{-half / 1.25, half / 1.25}, first->y};
    for (std::size_t k = 0; k < 2; ++k) s.curves[k] = calc::plot::sample_view(s.formula, s.views[k], s.area);
    return s;
}

/**
 * @brief The search for the points of a zoom step's curve.
 * @param state Benchmark state: formula, image width, image height.
 */
void BM_PointsOfZoomStep(benchmark::State& state) {
    const Step s = make_step(state);
    std::size_t k = 0;
    std::size_t points = 0;
    for (auto _ : state) {
        const auto found = calc::plot::find_points(s.formula, s.curves[k], s.views[k].x);
        points = found.points.size();
        benchmark::DoNotOptimize(found.points.data());
        k ^= 1;
    }
    state.SetLabel(std::string(kFormulas.at(static_cast<std::size_t>(state.range(0)))) + ", " +
                   std::to_string(points) + " points");
}

/**
 * @brief The sampling, continuity bisection and proof of the same step, for scale.
 * @param state Benchmark state: formula, image width, image height.
 */
void BM_SamplingOfZoomStep(benchmark::State& state) {
    const Step s = make_step(state);
    std::size_t k = 0;
    for (auto _ : state) {
        const Curve curve = calc::plot::sample_view(s.formula, s.views[k], s.area);
        benchmark::DoNotOptimize(curve.xs.data());
        k ^= 1;
    }
    state.SetLabel(kFormulas.at(static_cast<std::size_t>(state.range(0))));
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int which = 0; which < static_cast<int>(kFormulas.size()); ++which) {
        b->Args({which, 640, 440});
        b->Args({which, 1920, 1080});
    }
}

} // namespace

BENCHMARK(BM_PointsOfZoomStep)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SamplingOfZoomStep)->Apply(sizes)->Unit(benchmark::kMicrosecond);
