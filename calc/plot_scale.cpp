/**
 * @file plot_scale.cpp
 * @brief Axis ranges that follow the bulk of a sampled curve, and clipping of
 *        the curve to the visible rectangle.
 */
#include "plot_scale.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace calc {

namespace {

/// At most this many tick intervals on an axis before the step grows.
constexpr double kMaxIntervals = 10.0;
/// The mantissas of the readable tick steps, in increasing order.
constexpr std::array<double, 4> kStepMantissas{1.0, 2.0, 5.0, 10.0};
/// The share of samples at each end that may be outliers.
constexpr double kTailShare = 0.01;
/// A tail reaching farther than this many bulk widths beyond the bulk is cut off.
constexpr double kOutlierWidths = 2.0;
/// Blank space above and below the curve, as a share of its height.
constexpr double kMargin = 0.05;
/// Heights below this share of the magnitude count as a constant curve.
constexpr double kFlatShare = 1e-12;
/// Half-height of the range around a constant of magnitude below 10.
constexpr double kConstantHalfHeight = 1.0;
/// Magnitudes beyond this are held here so that spans and slopes stay finite.
constexpr double kLargest = 1e300;

/**
 * @brief Linear-interpolated quantile of sorted values.
 * @param sorted Ascending, non-empty.
 * @param share Between 0 and 1.
 * @return The quantile.
 */
double quantile(const std::vector<double>& sorted, double share) {
    const double pos = share * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(pos));
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double frac = pos - static_cast<double>(below);
    return sorted[below] + frac * (sorted[above] - sorted[below]);
}

/**
 * @brief The range shown for a constant curve: one unit either side of small
 *        values, a tenth of the order of magnitude either side of large ones.
 * @param value The constant.
 * @return The axis around it.
 */
AxisRange constant_axis(double value) {
    const double magnitude = std::fabs(value);
    const double half = magnitude < 10.0 ? kConstantHalfHeight
                                         : std::pow(10.0, std::floor(std::log10(magnitude)) - 1.0);
    return nice_axis(value - half, value + half);
}

/**
 * @brief Whether a point lies in the closed view rectangle.
 * @param p The point.
 * @param v The view.
 * @return True when visible.
 */
bool inside(const PlotPoint& p, const PlotView& v) {
    return p.x >= v.x.min && p.x <= v.x.max && p.y >= v.y.min && p.y <= v.y.max;
}

/**
 * @brief Liang-Barsky clipping of the line from a to b to the view.
 * @param a Start; on success replaced by the first visible point.
 * @param b End; on success replaced by the last visible point.
 * @param v The view.
 * @return False when no part of the line is visible.
 */
bool clip_line(PlotPoint& a, PlotPoint& b, const PlotView& v) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // Each pair is (direction towards an edge, room left before that edge).
    const std::array<std::array<double, 2>, 4> edges{{
        {-dx, a.x - v.x.min}, {dx, v.x.max - a.x}, {-dy, a.y - v.y.min}, {dy, v.y.max - a.y}}};
    double t0 = 0.0;
    double t1 = 1.0;
    for (const auto& [dir, room] : edges) {
        if (dir == 0.0) {
            if (room < 0.0) return false;
            continue;
        }
        const double t = room / dir;
        if (dir < 0.0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    // Ends that are not cut keep their exact values, so a continued line joins up.
    const PlotPoint start = t0 > 0.0 ? PlotPoint{a.x + t0 * dx, a.y + t0 * dy} : a;
    const PlotPoint end = t1 < 1.0 ? PlotPoint{a.x + t1 * dx, a.y + t1 * dy} : b;
    a = start;
    b = end;
    return true;
}

/**
 * @brief Whether two points lie beyond opposite y edges of the view.
 * @param a One point.
 * @param b The other.
 * @param v The view.
 * @return True for a jump right across the plot, i.e. a pole between them.
 */
bool jumps_across(const PlotPoint& a, const PlotPoint& b, const PlotView& v) {
    return (a.y > v.y.max && b.y < v.y.min) || (a.y < v.y.min && b.y > v.y.max);
}

/**
 * @brief Squared distance from p to the line piece from a to b.
 * @param p The point.
 * @param a One end.
 * @param b The other end.
 * @return The squared distance, in the units of the coordinates.
 */
double squared_distance(const PlotPoint& p, const PlotPoint& a, const PlotPoint& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - p.x;
    const double ey = a.y + t * dy - p.y;
    return ex * ex + ey * ey;
}

} // namespace

PlotSegment simplify_segment(const PlotSegment& segment, double x_pixels, double y_pixels, double tolerance) {
    const std::size_t n = segment.size();
    if (n <= 2) return segment;
    std::vector<PlotPoint> screen;
    screen.reserve(n);
    for (const auto& p : segment) screen.push_back({p.x * x_pixels, p.y * y_pixels});

    std::vector<bool> keep(n, false);
    keep.front() = keep.back() = true;
    // Pieces still to examine, as index pairs; a stack keeps this free of recursion.
    std::vector<std::pair<std::size_t, std::size_t>> pending{{0, n - 1}};
    const double limit = tolerance * tolerance;
    while (!pending.empty()) {
        const auto [first, last] = pending.back();
        pending.pop_back();
        double worst = limit;
        std::size_t worst_at = 0;
        for (std::size_t i = first + 1; i < last; ++i) {
            const double d = squared_distance(screen[i], screen[first], screen[last]);
            if (d > worst) worst = d, worst_at = i;
        }
        if (worst_at == 0) continue;
        keep[worst_at] = true;
        pending.emplace_back(first, worst_at);
        pending.emplace_back(worst_at, last);
    }
    PlotSegment kept;
    for (std::size_t i = 0; i < n; ++i) {
        if (keep[i]) kept.push_back(segment[i]);
    }
    return kept;
}

double nice_step(double span) {
    const double raw = span / kMaxIntervals;
    const double unit = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double mantissa : kStepMantissas) {
        // The slack keeps a span of exactly 10 units from jumping to a step of 2.
        if (mantissa * unit >= raw * (1.0 - 1e-9)) return mantissa * unit;
    }
    return kStepMantissas.back() * unit;
}

AxisRange nice_axis(double lo, double hi) {
    const double step = nice_step(hi - lo);
    // The slack stops rounding noise (0.30000000000000004) from adding a whole step.
    return AxisRange{std::floor(lo / step + 1e-9) * step, std::ceil(hi / step - 1e-9) * step, step};
}

std::optional<AxisRange> choose_y_range(std::span<const double> ys) {
    std::vector<double> sorted;
    sorted.reserve(ys.size());
    for (const double y : ys) {
        if (std::isfinite(y)) sorted.push_back(std::clamp(y, -kLargest, kLargest));
    }
    if (sorted.empty()) return std::nullopt;
    std::sort(sorted.begin(), sorted.end());

    const double q_lo = quantile(sorted, kTailShare);
    const double q_hi = quantile(sorted, 1.0 - kTailShare);
    const double bulk = q_hi - q_lo;
    const double lo = q_lo - sorted.front() <= kOutlierWidths * bulk ? sorted.front() : q_lo;
    const double hi = sorted.back() - q_hi <= kOutlierWidths * bulk ? sorted.back() : q_hi;

    const double magnitude = std::max({1.0, std::fabs(lo), std::fabs(hi)});
    if (hi - lo <= kFlatShare * magnitude) return constant_axis(lo + (hi - lo) / 2.0);

    // The step comes from the curve's own height, so the margin rounds out to at
    // most one extra tick at each end rather than doubling the step.
    const double step = nice_step(hi - lo);
    const double margin = kMargin * (hi - lo);
    return AxisRange{std::floor((lo - margin) / step + 1e-9) * step,
                     std::ceil((hi + margin) / step - 1e-9) * step, step};
}

std::vector<PlotSegment> clip_series(std::span<const double> xs, std::span<const double> ys,
                                     const PlotView& view) {
    std::vector<PlotSegment> segments;
    PlotSegment current;
    const auto flush = [&] {
        if (!current.empty()) segments.push_back(std::move(current));
        current.clear();
    };

    // Invariant: `current` is non-empty exactly when the previous sample was
    // finite, visible and joined to what came before.
    bool joined_to_previous = false;
    PlotPoint previous{0.0, 0.0};
    const std::size_t n = std::min(xs.size(), ys.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) {
            flush();
            joined_to_previous = false;
            continue;
        }
        const PlotPoint point{std::clamp(xs[i], -kLargest, kLargest),
                              std::clamp(ys[i], -kLargest, kLargest)};
        if (!joined_to_previous) {
            if (inside(point, view)) current.push_back(point);
            previous = point;
            joined_to_previous = true;
            continue;
        }
        PlotPoint a = previous;
        PlotPoint b = point;
        previous = point;
        if (jumps_across(a, b, view) || !clip_line(a, b, view)) {
            flush();
            continue;
        }
        if (current.empty()) current.push_back(a);
        current.push_back(b);
        if (!inside(point, view)) flush();
    }
    flush();
    return segments;
}

} // namespace calc
