/**
 * @file plot_sampling.hpp
 * @brief Turning a function into the points of its curve for one view: the
 *        first view from the samples the "Graph" key computed, every later
 *        view by sampling again at two points per pixel column, and between
 *        neighbouring samples a bisection that decides whether the curve
 *        really breaks there (a pole, a jump) or is only steep.
 * @details The function is always evaluated in batches, one call per pass,
 *          because each call has a fixed cost of a few microseconds on top of
 *          the per-point work. A pass is the initial sampling, then one call
 *          per bisection level for all intervals still undecided; there are at
 *          most 1 + kMaxRefinePasses calls per view, and no more points and
 *          time than the view's WorkBudget allows.
 *
 *          The bisection follows the half of an interval that holds the larger
 *          change. Over a continuous stretch that change shrinks with the
 *          interval (and the curve is drawn across it, however steep); across
 *          a jump it stays and across a pole it grows, down to the resolution
 *          of doubles or kMaxRefinePasses levels, and the curve is left open
 *          there. A pole is decided early once both ends of its bracket have
 *          left the view on opposite sides while the change keeps growing. Next to a value that is not finite (the edge of sqrt's
 *          domain, a division by zero) the end of the curve is moved by
 *          bisection as close to the edge as a pixel can show.
 */
#pragma once

#include "plot_view.hpp"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace calc::plot {

/**
 * @brief The formula as the plot sees it: f evaluated at a batch of x values.
 * @details Writes f(xs[i]) to ys[i] for every i (the spans have equal size).
 *          A value that is infinite or not a number leaves a gap in the curve.
 *          It may throw any std::exception; the plot lets it through and keeps
 *          what it showed before.
 */
using PlotFunction = std::function<void(std::span<const double> xs, std::span<double> ys)>;

/**
 * @brief The points of a curve in x order.
 * @details A y that is not finite breaks the line: the points before and after
 *          it are not joined.
 */
struct Curve {
    std::vector<double> xs; ///< Abscissas, ascending.
    std::vector<double> ys; ///< Ordinates, one per abscissa.
};

/// Samples per pixel column when a view is sampled again.
inline constexpr int kSamplesPerColumn = 2;
/// Bisection levels at most, each one batched call.
inline constexpr int kMaxRefinePasses = 64;

/**
 * @brief How much evaluation one view may take, so that a formula that is slow
 *        to evaluate or breaks thousands of times cannot hold the window up.
 * @details The samples themselves are always taken; the budget bounds the
 *          bisection after them. A level of the bisection is started only
 *          while both limits hold; the intervals still undecided then are
 *          decided as when the doubles between their ends run out: a break,
 *          unless the change across them was shrinking level after level. So
 *          a jump left undecided shows as a gap, never as a vertical line
 *          that is not there.
 */
struct WorkBudget {
    std::size_t points_per_sample = 16;                 ///< Bisection points at most, per sample taken.
    std::chrono::steady_clock::duration time = std::chrono::milliseconds(50); ///< From the start of the view's sampling.
    /// The clock the time is read on; a test steps its own by hand. A plain function: one call per level.
    std::chrono::steady_clock::time_point (*now)() = [] { return std::chrono::steady_clock::now(); };
};

/**
 * @brief The first view of a curve: x over all samples, y over the bulk of them.
 * @details The y range follows the bulk of the finite samples: values sticking
 *          out far beyond the 1 % and 99 % quantiles (near a pole of 1/x) are
 *          left outside so the rest of the curve is not flattened. A small
 *          margin keeps the curve off the frame and the ends are round
 *          multiples of a 1-2-5 step. A constant gets a range around its value.
 *          Works over the whole range of doubles.
 * @param ys The ordinates; infinities and not-a-numbers are ignored.
 * @return The view (not yet clamped to a plot area), or std::nullopt when no
 *         sample is finite: there is nothing to draw. A single abscissa gets
 *         one unit either side.
 */
std::optional<PlotView> initial_view(std::span<const double> xs, std::span<const double> ys);

/**
 * @brief The curve over given samples, with the continuity between each pair decided.
 * @details Used for the first view, whose samples the caller already has.
 *          Pairs are sorted by x first if they are not in order.
 * @param f The function, for the points between the samples.
 * @param ys Ordinates, one per abscissa (extra ones are ignored).
 * @param view The view the curve is drawn in (its pixel scale sets what is steep).
 * @param budget The evaluation allowed for the bisection.
 * @return The samples and the points added between them, with breaks.
 * @exception Whatever @p f throws.
 */
Curve refine_curve(const PlotFunction& f, std::span<const double> xs, std::span<const double> ys,
                   const PlotView& view, const PixelRect& area, const WorkBudget& budget = {});

/**
 * @brief Samples the function over the view's x range and decides continuity.
 * @details kSamplesPerColumn samples per pixel column, evenly from the left to
 *          the right edge, in one call; then refine_curve's bisection.
 * @param budget The evaluation allowed for the bisection (its time counts from
 *        before the samples are taken).
 * @exception Whatever @p f throws.
 */
Curve sample_view(const PlotFunction& f, const PlotView& view, const PixelRect& area, const WorkBudget& budget = {});

} // namespace calc::plot
