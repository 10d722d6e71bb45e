/**
 * @file plot_test_support.hpp
 * @brief What the plot tests share: the "Graph" key's samples, batch
 *        functions from plain ones, reading pixels of a rendered image, and
 *        saving renders as PNG for a person to look at.
 */
#pragma once

#include "graph_command.hpp"
#include "plot_renderer.hpp"
#include "plot_sampling.hpp"
#include "plot_style.hpp"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iomanip>
#include <ostream>
#include <string>
#include <vector>

namespace calc::plot {

/**
 * @brief Prints a view in test output with every digit, so two views that differ are told apart.
 */
inline void PrintTo(const PlotView& v, std::ostream* os) {
    *os << std::setprecision(17) << "x " << v.x.lo << " .. " << v.x.hi << ", y " << v.y.lo << " .. " << v.y.hi;
}

} // namespace calc::plot

namespace plot_test {

/**
 * @brief The view's bisection budget without its deadline: what a test expects of
 *        the curve must not depend on how fast a sanitized or loaded machine runs.
 */
inline const calc::plot::WorkBudget kNoDeadline{calc::plot::WorkBudget{}.points_per_sample, std::chrono::hours(1)};

/**
 * @brief A formula the "Graph" key read, at points and over intervals, as the plot takes it.
 */
inline calc::plot::PlotFormula formula(const calc::GraphOutcome& graph) { return {graph.curve, graph.enclosure}; }

/**
 * @brief The "Graph" key's own samples, from the engine that makes them.
 * @return 1000 abscissas from -10 to 10.
 */
inline std::vector<double> graph_xs() { return calc::graph_samples(); }

/**
 * @brief A function's values at the given abscissas.
 * @return f at each.
 */
inline std::vector<double> values(const std::function<double(double)>& f, const std::vector<double>& xs) {
    std::vector<double> ys;
    ys.reserve(xs.size());
    for (const double x : xs) ys.push_back(f(x));
    return ys;
}

/**
 * @brief A plain function as the plot's batch function.
 * @param calls When given, counts the calls.
 */
inline calc::plot::PlotFunction batch(std::function<double(double)> f, int* calls = nullptr) {
    return [f = std::move(f), calls](std::span<const double> xs, std::span<double> ys) {
        if (calls) ++*calls;
        for (std::size_t i = 0; i < xs.size(); ++i) ys[i] = f(xs[i]);
    };
}

/**
 * @brief The colour of one pixel of an image.
 * @param x Column.
 * @param y Row.
 */
inline calc::plot::Rgb pixel(const calc::plot::PlotImage& img, int x, int y) {
    const unsigned char* p = img.pixels + static_cast<std::ptrdiff_t>(y) * img.stride + 4 * x;
    const auto& o = calc::plot::kPixelOffsets;
    return calc::plot::Rgb{p[o.red], p[o.green], p[o.blue]};
}

/**
 * @brief Whether a pixel is at least half covered by the curve.
 * @details Only the curve is green: grid, axes and text are grey, so a pixel
 *          whose green exceeds red and blue by half of what the curve colour
 *          does over the plot background is mostly curve.
 * @return True for a curve pixel.
 */
inline bool is_curve(calc::plot::Rgb c) {
    constexpr auto curve = calc::plot::kCurveColour;
    constexpr auto plot = calc::plot::kPlotColour;
    const int green_over_red = (curve.green - curve.red) - (plot.green - plot.red);
    const int green_over_blue = (curve.green - curve.blue) - (plot.green - plot.blue);
    return 2 * (c.green - c.red) >= green_over_red && 2 * (c.green - c.blue) >= green_over_blue;
}

/**
 * @brief Writes a render to $PLOT_PNG_DIR/<name>.png when that variable is set,
 *        so the pictures can be looked at.
 * @param name File name without extension.
 */
inline void save_png(const calc::plot::PlotRenderer& renderer, const std::string& name) {
    const char* dir = std::getenv("PLOT_PNG_DIR");
    if (dir && *dir) (void)renderer.write_png(std::string(dir) + "/" + name + ".png");
}

} // namespace plot_test
