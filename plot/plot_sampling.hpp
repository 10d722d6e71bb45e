/**
 * @file plot_sampling.hpp
 * @brief Turning a formula into the curve of one view: the first view from
 *        the samples the "Graph" key computed, every later view by sampling
 *        again at two points per pixel column, and between neighbouring
 *        samples a bisection that finds where the curve breaks (a pole, a
 *        jump) or ends (the edge of where it is defined).
 * @details The formula is always evaluated in batches, one call per pass,
 *          because each call has a fixed cost of a few microseconds on top of
 *          the per-point work. A pass is the initial sampling, then one call
 *          per bisection level for all intervals still undecided; there are at
 *          most 1 + kMaxRefinePasses calls per view, and no more points and
 *          time than the view's WorkBudget allows.
 *
 *          The bisection follows the half of an interval that holds the larger
 *          change. Over a continuous stretch that change shrinks with the
 *          interval; across a jump it stays and across a pole it grows, down
 *          to the resolution of doubles or kMaxRefinePasses levels. A pole is
 *          bracketed no further once both ends of its bracket have left the
 *          view on opposite sides while the change keeps growing. Next to a
 *          value that is not finite (the edge of sqrt's domain, a division by
 *          zero) the end of the curve is moved by bisection as close to the
 *          edge as a pixel can show.
 *
 *          When the formula comes with its enclosures over intervals, the
 *          bisection only guides: the curve is joined exactly where an
 *          enclosure proves the formula continuous, and every pixel column is
 *          proven against what the curve shows there (plot_proof.hpp). Without
 *          them, and where the budget ran out before a column was enclosed,
 *          the bisection's own judgement decides the joins, as for any
 *          function given by its values alone, and nothing is proven.
 */
#pragma once

#include "interval.hpp"
#include "plot_view.hpp"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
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
 * @brief The formula at points, and over intervals of x when it can be.
 * @details Converts from a PlotFunction alone: a function known only by its
 *          values is plotted from its samples, and nothing about it is proven.
 */
struct PlotFormula {
    /** @brief The formula; @p over may be empty. */
    PlotFormula(PlotFunction at, interval::EnclosureFunction over = {}) : at(std::move(at)), over(std::move(over)) {}

    PlotFunction at;                  ///< f at a batch of x values.
    interval::EnclosureFunction over; ///< f's enclosures over a batch of intervals; empty when none are known.
};

/**
 * @brief A piece [a, b] of a view's x range and what the formula does over it.
 * @details Neighbouring cells share their ends, so a view's cells cover it
 *          without a gap; a cell never reaches across the edge of a pixel column.
 */
struct Cell {
    double a;               ///< Left end.
    double b;               ///< Right end, above a.
    interval::Enclosure e;  ///< The formula over [a, b].
};

/** @brief What a column's mark says, and how it is drawn. */
enum class MarkKind : std::uint8_t {
    Proven,    ///< The graph passes through every row from y_lo to y_hi: a stroke in the curve's style.
    Unproven,  ///< No proof came in time that the graph misses these rows: a light shade.
    Span,      ///< The curve's rows here, drawn as one bar in place of more pieces than are worth a stroke each.
};

/**
 * @brief What a pixel column shows besides the curve through the samples.
 */
struct ColumnMark {
    double x_lo;   ///< The column's left edge.
    double x_hi;   ///< Its right edge.
    double y_lo;   ///< The lowest value marked.
    double y_hi;   ///< The highest value marked, not below y_lo.
    MarkKind kind;
};

/**
 * @brief The points of a curve in x order, and what was proven about it.
 * @details A y that is not finite breaks the line: the points before and after
 *          it are not joined. Only Span marks, and no cells, come with a
 *          function known only by its values.
 */
struct Curve {
    std::vector<double> xs;         ///< Abscissas, ascending.
    std::vector<double> ys;         ///< Ordinates, one per abscissa.
    std::vector<ColumnMark> marks;  ///< Strokes and shades of single columns, in x order.
    std::vector<Cell> cells;        ///< The cells that prove it, covering the view in x order.
};

/// Samples per pixel column when a view is sampled again.
inline constexpr int kSamplesPerColumn = 2;
/// Bisection levels at most, each one batched call.
inline constexpr int kMaxRefinePasses = 64;

/**
 * @brief How much evaluation one view may take, so that a formula that is slow
 *        to evaluate or breaks thousands of times cannot hold the window up.
 * @details The samples, and the enclosures over the view's pixel columns,
 *          are always taken; the budget bounds the work after them: the
 *          bisection, the proof of the columns and the search for points,
 *          which share it. A level of any of them is started only while both
 *          limits hold. What is still undecided then is drawn as not proven:
 *          a jump left undecided shows as a gap, never as a vertical line that
 *          is not there, and a column left undecided is shaded.
 */
struct WorkBudget {
    std::size_t points_per_sample = 16;                 ///< Evaluations at most (points or intervals), per sample taken.
    std::chrono::steady_clock::duration time = std::chrono::milliseconds(50); ///< From the start of the view's sampling.
    /// The clock the time is read on; a test steps its own by hand. A plain function: one call per level.
    std::chrono::steady_clock::time_point (*now)() = [] { return std::chrono::steady_clock::now(); };
};

/**
 * @brief What is left of one view's WorkBudget while the view is worked out:
 *        the bisection, the proof of its columns and the search for its points
 *        share it, in that order.
 * @details The clock starts when it is made. Each sample taken lets
 *          points_per_sample more evaluations (of a point or an interval) be made.
 */
class Allowance {
public:
    explicit Allowance(const WorkBudget& budget)
        : per_sample_(budget.points_per_sample), now_(budget.now), deadline_(budget.now() + budget.time) {}

    /** @brief Counts samples taken, which earn evaluations. */
    void add_samples(std::size_t n) { left_ += per_sample_ * n; }
    /** @brief Whether a level of n evaluations may start: within the count and before the deadline. */
    [[nodiscard]] bool allows(std::size_t n) const { return n <= left_ && in_time(); }
    /** @brief Whether the deadline is still ahead. */
    [[nodiscard]] bool in_time() const { return now_() < deadline_; }
    /** @brief Counts n evaluations made (more than are left leaves none). */
    void spend(std::size_t n) { left_ -= std::min(n, left_); }

private:
    std::size_t per_sample_;
    std::size_t left_ = 0;
    std::chrono::steady_clock::time_point (*now_)();
    std::chrono::steady_clock::time_point deadline_;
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
 * @param f The formula, for the points between the samples and the proof.
 * @param ys Ordinates, one per abscissa (extra ones are ignored).
 * @param view The view the curve is drawn in (its pixel scale sets what is steep).
 * @param allowance What the bisection and the proof may evaluate; the samples count into it.
 * @return The samples and the points added between them, with breaks, marks and cells.
 * @exception Whatever @p f throws.
 */
Curve refine_curve(const PlotFormula& f, std::span<const double> xs, std::span<const double> ys,
                   const PlotView& view, const PixelRect& area, Allowance& allowance);

/** @brief refine_curve with an allowance of its own. */
Curve refine_curve(const PlotFormula& f, std::span<const double> xs, std::span<const double> ys,
                   const PlotView& view, const PixelRect& area, const WorkBudget& budget = {});

/**
 * @brief Samples the formula over the view's x range and decides continuity.
 * @details kSamplesPerColumn samples per pixel column, evenly from the left to
 *          the right edge, in one call; then refine_curve's bisection and proof.
 * @param allowance What the bisection and the proof may evaluate; its time
 *        counts from before the samples are taken.
 * @exception Whatever @p f throws.
 */
Curve sample_view(const PlotFormula& f, const PlotView& view, const PixelRect& area, Allowance& allowance);

/** @brief sample_view with an allowance of its own. */
Curve sample_view(const PlotFormula& f, const PlotView& view, const PixelRect& area, const WorkBudget& budget = {});

} // namespace calc::plot
