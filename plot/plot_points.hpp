/**
 * @file plot_points.hpp
 * @brief The points of interest of a view: zeros, minima, maxima and the
 *        y-intercept, found on the curve as drawn and refined to the
 *        precision of doubles.
 * @details Only stretches the curve draws continuous are searched, so a pole
 *          or a jump never passes for a zero. Between neighbouring points of
 *          such a stretch:
 *          - a change of sign is a zero, narrowed to the two neighbouring
 *            doubles where the sign changes (the one with the smaller |f| is
 *            kept); a point whose value is exactly 0 between values of
 *            opposite signs is one as it stands;
 *          - a change of direction is a minimum or maximum, narrowed on a grid
 *            that keeps the best point's neighbours; then the doubles where f
 *            takes that extreme value are bracketed on both sides and their
 *            middle is reported (0 when 0 is among them), which centres the
 *            flat top that rounding leaves on a smooth extremum and finds
 *            corners such as |x| at 0. A minimum or maximum whose value is 0
 *            within the rounding of f is also a zero: a zero that touches
 *            without crossing.
 *
 *          Constant stretches have no points. More than kMaxPoints candidates
 *          (a fast oscillation, a staircase) give none at all, before any
 *          refinement. The function is evaluated in batches, one call per
 *          level for all searches together, each search asking for at most
 *          14 values per level, at most kMaxPointLevels calls.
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

/// A view with more candidate points than this marks none: a cloud of dots helps nobody.
inline constexpr std::size_t kMaxPoints = 36;

/// The trace snaps to a point when the pointer is this many pixels (at scale 1) from it or closer.
inline constexpr double kSnapPixels = 6.0;

/// Evaluation calls the search makes at most for one view.
inline constexpr int kMaxPointLevels = 100;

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
 * @brief The points of interest of a view.
 * @param curve The curve drawn for the view (sample_view or refine_curve): its
 *        breaks decide the continuous stretches.
 * @param x The view's x range: the y-intercept is found when it holds 0.
 * @return The points in x order, or none when there are more than kMaxPoints.
 * @exception Whatever @p f throws.
 */
std::vector<PointOfInterest> find_points(const PlotFunction& f, const Curve& curve, const Range& x);

} // namespace calc::plot
