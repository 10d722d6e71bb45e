/**
 * @file plot_sampling.cpp
 * @brief Sampling a view, the continuity bisection between samples, and the
 *        first view's ranges.
 */
#include "plot_sampling.hpp"

#include "plot_columns.hpp"
#include "plot_proof.hpp"
#include "plot_ticks.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <tuple>

namespace calc::plot {

namespace {

/// A pair of neighbours whose values lie further apart than this many pixels is
/// checked by bisection; closer ones are joined as they are.
constexpr long double kSteepPixels = 2.0L;
/// A followed half changing by at most this many pixels is continuous.
constexpr long double kSmoothPixels = 0.5L;
/// A change at most this share of the level before counts as shrinking.
constexpr long double kShrinking = 0.75L;
/// A check that runs out of levels is continuous when its change shrank at
/// this many levels in a row (steeper than doubles resolve, but continuous).
constexpr int kShrinkingLevels = 2;
/// A change at least this many times the level before counts as growing.
constexpr long double kGrowing = 1.5L;
/// A bracket whose ends lie beyond opposite edges of the view and whose change
/// grew at this many levels in a row is a pole: decided without going on to
/// the resolution of doubles, since nothing more of it could be seen.
constexpr int kPoleLevels = 3;
/// The end of a curve next to a gap is close enough when within this share of a pixel column.
constexpr long double kEdgePixels = 1.0L / 16.0L;
/// The share of samples at each end of the first view that may be outliers.
constexpr long double kTailShare = 0.01L;
/// A tail reaching further than this many bulk widths beyond the bulk is left outside.
constexpr long double kOutlierWidths = 2.0L;
/// Blank space above and below the curve of the first view, as a share of its height.
constexpr long double kMargin = 0.05L;
/// Heights below this share of the magnitude count as a constant curve.
constexpr long double kFlatShare = 1e-12L;
/// Half-height of the range around a constant of magnitude below 10.
constexpr long double kConstantHalfHeight = 1.0L;
/// The first view's y range is cut into about this many steps, its ends on step multiples.
constexpr long double kRangeSteps = 10.0L;
/// The rounding slack when the ends are put on step multiples.
constexpr long double kRoundSlack = 1e-9L;

/// Not a number, the marker of a break.
constexpr double kBreak = std::numeric_limits<double>::quiet_NaN();

/** @brief A point found between two samples, to be merged into the curve. */
struct Extra {
    std::size_t interval; ///< Index of the sample it follows.
    double x;             ///< Its abscissa (of the point before a break).
    double y;             ///< Its ordinate; NaN for a value that is not finite.
    bool is_break;        ///< A break right after x, decided by the bisection.
};

/**
 * @brief One interval still being bisected.
 * @details A continuity check holds a bracket whose ends are both finite; an
 *          edge search holds a finite end `a` and a non-finite end `b` (in
 *          either order of x).
 */
struct Task {
    bool edge;                      ///< Edge search rather than continuity check.
    std::size_t interval;           ///< The sample interval it belongs to.
    double a;                       ///< One end (the finite one for an edge search).
    double fa;                      ///< f(a).
    double b;                       ///< The other end.
    double fb;                      ///< f(b); not finite for an edge search.
    long double change;             ///< Change of the followed half at the last level, in pixels
                                    ///< (for an edge search: how far f(a) moved last).
    int shrinking;                  ///< Levels in a row at which the change shrank.
    int growing;                    ///< Levels in a row at which the change grew.
};

/** @brief The pixel scale and visible y range the bisection judges by. */
struct Judge {
    long double x_pixels; ///< Pixels per unit of x.
    long double y_pixels; ///< Pixels per unit of y.
    double y_lo;          ///< Lowest visible y.
    double y_hi;          ///< Highest visible y.

    /** @brief Vertical distance between two values, in pixels. */
    [[nodiscard]] long double dy(double u, double v) const {
        return std::fabs(static_cast<long double>(u) - static_cast<long double>(v)) * y_pixels;
    }
    /** @brief Horizontal distance between two abscissas, in pixels. */
    [[nodiscard]] long double dx(double u, double v) const {
        return std::fabs(static_cast<long double>(u) - static_cast<long double>(v)) * x_pixels;
    }
    /** @brief Whether a value lies above or below the view. */
    [[nodiscard]] bool outside(double y) const { return y > y_hi || y < y_lo; }
    /**
     * @brief Whether two values lie beyond the same edge of the view: no line
     *        between them can be seen, whatever the function does there.
     */
    [[nodiscard]] bool same_side_outside(double u, double v) const {
        return (u > y_hi && v > y_hi) || (u < y_lo && v < y_lo);
    }
};

/** @brief The bisection of all undecided intervals, one batched call per level. */
class Refiner {
public:
    /** @brief Prepares the bisection for a view. */
    Refiner(const PlotFunction& f, const Judge& judge, Allowance& allowance)
        : f_(f), judge_(judge), allowance_(allowance) {}

    /**
     * @brief Queues the check of the interval between two samples, if it needs one.
     * @param i Index of the left sample.
     */
    void add_interval(std::size_t i, double x0, double y0, double x1, double y1) {
        if (!(x1 > x0)) return;
        const bool finite0 = std::isfinite(y0);
        const bool finite1 = std::isfinite(y1);
        if (finite0 && finite1) {
            const long double change = judge_.dy(y0, y1);
            if (change > kSteepPixels && !judge_.same_side_outside(y0, y1)) {
                tasks_.push_back({false, i, x0, y0, x1, y1, change, 0, 0});
            }
        } else if (finite0 != finite1) {
            add_edge(tasks_, i, finite0 ? x0 : x1, finite0 ? y0 : y1, finite0 ? x1 : x0);
        }
    }

    /**
     * @brief Runs the bisection to the end and merges what it found.
     * @param xs The samples' abscissas, ascending.
     * @exception Whatever the function throws.
     */
    Curve run(std::span<const double> xs, std::span<const double> ys) {
        for (int pass = 0; pass < kMaxRefinePasses && !tasks_.empty() && level(); ++pass) {}
        for (const Task& t : tasks_) finish(t);
        tasks_.clear();
        return merge(xs, ys);
    }

private:
    static constexpr long double kInfinity = std::numeric_limits<long double>::infinity();

    /**
     * @brief Queues the search for the end of the curve next to a gap.
     * @param into The level the search starts in.
     * @param i The sample interval.
     * @param a The finite end.
     * @param b The non-finite end.
     */
    void add_edge(std::vector<Task>& into, std::size_t i, double a, double fa, double b) {
        // Past the edge of the view the curve has already left it: nothing to find.
        if (judge_.outside(fa)) return;
        into.push_back({true, i, a, fa, b, kBreak, kInfinity, 0, 0});
    }

    /**
     * @brief One level: the midpoints of all open tasks in one call.
     * @return False when the budget does not allow the level; nothing was evaluated.
     * @exception Whatever the function throws.
     */
    bool level() {
        if (!allowance_.allows(tasks_.size())) return false;
        mids_.clear();
        open_.clear();
        for (const Task& t : tasks_) {
            const auto mid = static_cast<double>(static_cast<long double>(t.a) / 2 + static_cast<long double>(t.b) / 2);
            if (mid == t.a || mid == t.b) {
                finish(t);  // the doubles between the ends are exhausted
                continue;
            }
            mids_.push_back(mid);
            open_.push_back(t);
        }
        values_.assign(mids_.size(), kBreak);
        allowance_.spend(mids_.size());
        if (!mids_.empty()) f_(std::span<const double>(mids_), std::span<double>(values_));
        next_.clear();
        for (std::size_t k = 0; k < open_.size(); ++k) {
            if (open_[k].edge) {
                step_edge(open_[k], mids_[k], values_[k]);
            } else {
                step_continuity(open_[k], mids_[k], values_[k]);
            }
        }
        tasks_.swap(next_);
        return true;
    }

    /** @brief Continues a continuity check with the value at its midpoint. */
    void step_continuity(Task t, double m, double fm) {
        if (!std::isfinite(fm)) {
            // A gap inside the interval: each side's curve ends as near to it as can be shown.
            found_.push_back({t.interval, m, kBreak, false});
            add_edge(next_, t.interval, t.a, t.fa, m);
            add_edge(next_, t.interval, t.b, t.fb, m);
            return;
        }
        found_.push_back({t.interval, m, fm, false});
        const long double left = judge_.dy(t.fa, fm);
        const long double right = judge_.dy(fm, t.fb);
        if (left >= right) {
            t.b = m, t.fb = fm;
        } else {
            t.a = m, t.fa = fm;
        }
        const long double change = std::max(left, right);
        if (change <= kSmoothPixels || judge_.same_side_outside(t.fa, t.fb)) return;  // continuous
        t.shrinking = change <= kShrinking * t.change ? t.shrinking + 1 : 0;
        t.growing = change >= kGrowing * t.change ? t.growing + 1 : 0;
        t.change = change;
        if (t.growing >= kPoleLevels && judge_.outside(t.fa) && judge_.outside(t.fb)) {
            add_break(t);  // a pole; both sides have left the view
            return;
        }
        next_.push_back(t);
    }

    /** @brief Continues an edge search with the value at its midpoint. */
    void step_edge(Task t, double m, double fm) {
        if (std::isfinite(fm)) {
            found_.push_back({t.interval, m, fm, false});
            t.change = judge_.dy(t.fa, fm);
            t.a = m, t.fa = fm;
            if (judge_.outside(fm)) return;
        } else {
            t.b = m;
        }
        if (judge_.dx(t.a, t.b) < kEdgePixels && t.change < kSmoothPixels) return;
        next_.push_back(t);
    }

    /**
     * @brief Decides a task that cannot be bisected further.
     * @details A continuity check whose change was still shrinking level by
     *          level is a continuous stretch steeper than doubles resolve; one
     *          whose change held (a jump) or grew (a pole) is a break.
     */
    void finish(const Task& t) {
        if (t.edge) return;
        if (t.shrinking < kShrinkingLevels) add_break(t);
    }

    /** @brief A break between the ends of a task, marked right after the lower one. */
    void add_break(const Task& t) { found_.push_back({t.interval, std::min(t.a, t.b), kBreak, true}); }

    /** @brief The samples with everything found between them, in x order. */
    Curve merge(std::span<const double> xs, std::span<const double> ys) {
        // Counted into their intervals first: a fast wave finds sixty thousand
        // points, and sorting them all at once took a tenth of a zoom step.
        std::vector<std::size_t> first(xs.size() + 1);
        for (const Extra& e : found_) ++first[e.interval + 1];
        std::partial_sum(first.begin(), first.end(), first.begin());
        std::vector<Extra> by_interval(found_.size());
        for (const Extra& e : found_) by_interval[first[e.interval]++] = e;
        found_ = std::move(by_interval);
        // A decided break sorts after the point it follows, at the same x.
        const auto in_order = [](const Extra& p, const Extra& q) {
            return std::tie(p.x, p.is_break) < std::tie(q.x, q.is_break);
        };
        // Placing moved first[i] to the end of interval i's points.
        for (std::size_t i = 0, from = 0; i < xs.size(); from = first[i++]) {
            std::sort(found_.begin() + static_cast<std::ptrdiff_t>(from),
                      found_.begin() + static_cast<std::ptrdiff_t>(first[i]), in_order);
        }
        Curve curve;
        curve.xs.reserve(xs.size() + found_.size());
        curve.ys.reserve(xs.size() + found_.size());
        auto extra = found_.begin();
        for (std::size_t i = 0; i < xs.size(); ++i) {
            curve.xs.push_back(xs[i]);
            curve.ys.push_back(ys[i]);
            // The value of the point after an extra of this interval: the next extra or sample, or a break.
            const auto next_y = [&](std::vector<Extra>::const_iterator e) {
                const auto n = std::next(e);
                if (n != found_.end() && n->interval == i) return n->is_break ? kBreak : n->y;
                return i + 1 < xs.size() ? ys[i + 1] : kBreak;
            };
            for (; extra != found_.end() && extra->interval == i; ++extra) {
                // Between points of the same value it changes nothing drawn (the sides of a step have dozens).
                if (!extra->is_break && extra->y == curve.ys.back() && extra->y == next_y(extra)) continue;
                curve.xs.push_back(extra->x);
                curve.ys.push_back(extra->is_break ? kBreak : extra->y);
            }
        }
        return curve;
    }

    const PlotFunction& f_;
    Judge judge_;                ///< The view's scale.
    std::vector<Task> tasks_;    ///< Tasks of the current level.
    std::vector<Task> next_;     ///< Tasks of the next level.
    std::vector<Task> open_;     ///< Tasks evaluated in this level, aligned with mids_.
    std::vector<double> mids_;   ///< Midpoints evaluated in this level.
    std::vector<double> values_; ///< Their values.
    std::vector<Extra> found_;   ///< Everything found so far.
    Allowance& allowance_;       ///< What the view may still evaluate.
};

/** @brief The scale a view gives the bisection. */
Judge judge_for(const PlotView& view, const PixelRect& area) {
    return Judge{area.width / span(view.x), area.height / span(view.y), view.y.lo, view.y.hi};
}

/**
 * @brief Linearly interpolated quantile of sorted values.
 * @param sorted Ascending, non-empty.
 * @param share Between 0 and 1.
 */
long double quantile(const std::vector<double>& sorted, long double share) {
    const long double pos = share * static_cast<long double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(pos));
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const long double frac = pos - static_cast<long double>(below);
    return sorted[below] + frac * (static_cast<long double>(sorted[above]) - sorted[below]);
}

/** @brief An axis from long double ends, within the finite doubles. */
Range finite_range(long double lo, long double hi) { return Range{clamp_finite(lo), clamp_finite(hi)}; }

/**
 * @brief lo..hi widened outwards to whole multiples of a step that cuts it
 *        into about kRangeSteps pieces.
 * @param hi Upper end, above lo.
 * @param height The height the step is chosen for (the curve's, without margin).
 */
Range round_out(long double lo, long double hi, long double height) {
    // The slack keeps a height of exactly 10 steps from jumping to the next step.
    const std::optional<TickStep> rounded = step_at_least(height / kRangeSteps * (1 - kRoundSlack));
    if (!rounded) return finite_range(lo, hi);
    const long double step = step_value(*rounded);
    return finite_range(std::floor(lo / step + kRoundSlack) * step, std::ceil(hi / step - kRoundSlack) * step);
}

/**
 * @brief The y range of the first view (see initial_view).
 * @return The range, or std::nullopt when none is finite.
 */
std::optional<Range> initial_y_range(std::span<const double> ys) {
    std::vector<double> sorted;
    sorted.reserve(ys.size());
    for (const double y : ys) {
        if (std::isfinite(y)) sorted.push_back(y);
    }
    if (sorted.empty()) return std::nullopt;
    std::sort(sorted.begin(), sorted.end());

    const long double q_lo = quantile(sorted, kTailShare);
    const long double q_hi = quantile(sorted, 1 - kTailShare);
    const long double bulk = q_hi - q_lo;
    const long double lo = q_lo - sorted.front() <= kOutlierWidths * bulk ? sorted.front() : q_lo;
    const long double hi = sorted.back() - q_hi <= kOutlierWidths * bulk ? sorted.back() : q_hi;

    const long double magnitude = std::max({1.0L, std::fabs(lo), std::fabs(hi)});
    if (hi - lo <= kFlatShare * magnitude) {
        const long double value = lo / 2 + hi / 2;
        const long double size = std::fabs(value);
        // One unit either side of small constants, a tenth of the order of magnitude of large ones.
        const long double half = size < 10 ? kConstantHalfHeight : std::pow(10.0L, std::floor(std::log10(size)) - 1);
        return round_out(value - half, value + half, 2 * half);
    }
    // The step comes from the curve's own height, so the margin rounds out to at
    // most one extra step at each end rather than doubling the step.
    const long double margin = kMargin * (hi - lo);
    return round_out(lo - margin, hi + margin, hi - lo);
}

} // namespace

std::optional<PlotView> initial_view(std::span<const double> xs, std::span<const double> ys) {
    const std::size_t n = std::min(xs.size(), ys.size());
    const auto y = initial_y_range(ys.first(n));
    if (!y) return std::nullopt;
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::isfinite(xs[i])) lo = std::min(lo, xs[i]), hi = std::max(hi, xs[i]);
    }
    if (lo > hi) return std::nullopt;  // no finite abscissa: nowhere to draw
    if (lo == hi) return PlotView{finite_range(lo - 1.0L, lo + 1.0L), *y};
    return PlotView{{lo, hi}, *y};
}

namespace {

/**
 * @brief The curve the bisection found, proven when the formula has its enclosures.
 * @exception Whatever the formula throws.
 */
Curve finish_curve(const PlotFormula& f, Refiner& refiner, std::span<const double> xs, std::span<const double> ys,
                   const PlotView& view, const ColumnGrid& grid, Allowance& allowance) {
    const bool proving = static_cast<bool>(f.over);
    Curve curve = refiner.run(xs, ys);
    std::vector<Cell> cells;
    if (proving) cells = join_where_proven(f, curve, grid, allowance);
    const std::vector<ColumnRows> rows = curve_rows(curve, grid);
    mark_spans(curve, rows, grid);
    if (proving) prove_columns(f, curve, std::move(cells), rows, grid, view, allowance);
    return curve;
}

} // namespace

Curve refine_curve(const PlotFormula& f, std::span<const double> xs, std::span<const double> ys,
                   const PlotView& view, const PixelRect& area, Allowance& allowance) {
    const std::size_t n = std::min(xs.size(), ys.size());
    std::vector<double> sx(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<double> sy(ys.begin(), ys.begin() + static_cast<std::ptrdiff_t>(n));
    if (!std::is_sorted(sx.begin(), sx.end())) {
        std::vector<std::size_t> order(n);
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t p, std::size_t q) { return xs[p] < xs[q]; });
        for (std::size_t k = 0; k < n; ++k) sx[k] = xs[order[k]], sy[k] = ys[order[k]];
    }
    allowance.add_samples(n);
    Refiner refiner(f.at, judge_for(view, area), allowance);
    for (std::size_t i = 0; i + 1 < n; ++i) refiner.add_interval(i, sx[i], sy[i], sx[i + 1], sy[i + 1]);
    return finish_curve(f, refiner, sx, sy, view, ColumnGrid(view, area), allowance);
}

Curve refine_curve(const PlotFormula& f, std::span<const double> xs, std::span<const double> ys,
                   const PlotView& view, const PixelRect& area, const WorkBudget& budget) {
    Allowance allowance(budget);
    return refine_curve(f, xs, ys, view, area, allowance);
}

Curve sample_view(const PlotFormula& f, const PlotView& view, const PixelRect& area, Allowance& allowance) {
    // Every other sample lies on the edge of a pixel column, exactly where the proof puts it.
    const ColumnGrid grid(view, area);
    const std::size_t n = grid.count() * kSamplesPerColumn + 1;
    std::vector<double> xs(n);
    for (std::size_t i = 0; i < n; ++i) xs[i] = grid.at(static_cast<long double>(i) / kSamplesPerColumn);
    xs.back() = view.x.hi;
    std::vector<double> ys(n, kBreak);
    f.at(std::span<const double>(xs), std::span<double>(ys));
    allowance.add_samples(n);
    Refiner refiner(f.at, judge_for(view, area), allowance);
    for (std::size_t i = 0; i + 1 < n; ++i) refiner.add_interval(i, xs[i], ys[i], xs[i + 1], ys[i + 1]);
    return finish_curve(f, refiner, xs, ys, view, grid, allowance);
}

Curve sample_view(const PlotFormula& f, const PlotView& view, const PixelRect& area, const WorkBudget& budget) {
    Allowance allowance(budget);
    return sample_view(f, view, area, allowance);
}

} // namespace calc::plot
