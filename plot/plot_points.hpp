/**
 * @file plot_points.hpp
 * @brief The points of interest of a view: zeros, minima, maxima and the
 *        y-intercept, proven by the formula's enclosures over intervals and
 *        refined to the precision of doubles.
 * @details The search starts from the cells that proved the view's curve
 *          (Curve::cells) and looks only at stretches proven defined and
 *          continuous, so a pole or a jump never passes for a zero. Cells are
 *          bisected, all of a level in one batch, until on each the slope's
 *          sign is known (f is monotone there: no turn inside, at most one
 *          zero) or its doubles run out. Then, stretch by stretch:
 *          - the sign of f is known at each cell's ends, from a cell whose
 *            value excludes 0 or else from the enclosure at that x alone.
 *            Where it changes strictly, a zero lies between: it is narrowed
 *            by the signs at single x to the two neighbouring doubles where
 *            the sign changes, and the one with the smaller |f| is kept. A
 *            stretch that ends where f is exactly 0 (the edge of √X) has a
 *            zero there;
 *          - where the slope's sign changes from one cell to the next, past
 *            cells whose slope may be 0 (as narrow as doubles allow), f turns:
 *            a minimum or maximum, reported at the middle of those cells (0
 *            when 0 is among them). This finds corners such as |x| at 0 as it
 *            finds smooth turns, and an inflection such as x^3 at 0 is none.
 *            A turn whose value's enclosure holds 0 is also a zero: one that
 *            touches 0 without crossing it.
 *          Constant cells (slope exactly 0) have no points. More than
 *          kMaxPoints give none at all, which the unrefined cells often show
 *          already. Cells the allowance leaves undecided make up the stretches
 *          where points are not proven. A function known only by its values
 *          gets its y-intercept and nothing else.
 */
#pragma once

#include "plot_sampling.hpp"
#include "plot_view.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calc::plot {

/**
 * @brief What a point of interest is.
 */
enum class PointKind : std::uint8_t {
    Zero,       ///< f crosses or touches 0.
    Minimum,    ///< A local minimum.
    Maximum,    ///< A local maximum.
    YIntercept, ///< x = 0.
};

/// The name of each kind in the read-out, in the order of PointKind.
inline constexpr std::array<std::string_view, 4> kPointNames{"zero", "minimum", "maximum", "y-intercept"};

/// A view with more points than this marks none: a cloud of dots helps nobody.
inline constexpr std::size_t kMaxPoints = 36;

/// The trace snaps to a point when the pointer is this many pixels (at scale 1) from it or closer.
inline constexpr double kSnapPixels = 6.0;

/// The read-out's note where the pointer is over a stretch whose points are not proven.
inline constexpr std::string_view kUnprovenNote = "points not proven in this stretch";

/**
 * @brief A point of interest: where it is and what it is (one point may be
 *        several things at once, such as the zero, minimum and y-intercept of X^2).
 */
struct PointOfInterest {
    double x = 0;
    double y = 0;           ///< f(x), as evaluated at exactly x.
    std::uint8_t kinds = 0; ///< One bit per PointKind.

    /**
     * @brief Whether the point is of a kind.
     */
    [[nodiscard]] bool is(PointKind kind) const { return (kinds >> static_cast<unsigned>(kind)) & 1U; }
    /**
     * @brief Adds a kind.
     */
    void add(PointKind kind) { kinds = static_cast<std::uint8_t>(kinds | (1U << static_cast<unsigned>(kind))); }
};

/**
 * @brief The point's names joined, in the order of PointKind: "zero, minimum, y-intercept".
 */
std::string point_name(const PointOfInterest& point);

/**
 * @brief What the search found in a view.
 */
struct FoundPoints {
    std::vector<PointOfInterest> points; ///< In x order; none when there are more than kMaxPoints.
    std::vector<Range> unproven;         ///< Stretches of x where points may lie unfound, in x order.
};

/**
 * @brief The points of interest of a view.
 * @param curve The curve proven for the view (sample_view or refine_curve): its cells.
 * @param x The view's x range: the y-intercept is found when it holds 0.
 * @param allowance What the search may evaluate (what the curve left of the view's budget).
 * @exception Whatever @p f throws.
 */
FoundPoints find_points(const PlotFormula& f, const Curve& curve, const Range& x, Allowance& allowance);

/** @brief find_points with an allowance of its own. */
FoundPoints find_points(const PlotFormula& f, const Curve& curve, const Range& x, const WorkBudget& budget = {});

} // namespace calc::plot
