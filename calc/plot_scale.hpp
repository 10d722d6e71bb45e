/**
 * @file plot_scale.hpp
 * @brief Axis ranges and line clipping for the plot window, free of any Tk code
 *        so that they can be tested without a display.
 */
#pragma once

#include <optional>
#include <span>
#include <vector>

namespace calc {

/**
 * @brief One axis: its ends and the distance between labelled ticks.
 * @details `min` and `max` are whole multiples of `step`, so every tick label
 *          is a short round number.
 */
struct AxisRange {
    double min;  ///< Lower end of the axis.
    double max;  ///< Upper end of the axis.
    double step; ///< Tick spacing: 1, 2 or 5 times a power of ten.
};

/**
 * @brief The part of the plane that is shown: the x and the y axis.
 */
struct PlotView {
    AxisRange x; ///< Horizontal axis.
    AxisRange y; ///< Vertical axis.
};

/**
 * @brief A point of a drawn polyline, in data coordinates.
 */
struct PlotPoint {
    double x; ///< Abscissa.
    double y; ///< Ordinate.
};

/// One unbroken piece of the drawn curve, in sample order.
using PlotSegment = std::vector<PlotPoint>;

/**
 * @brief The "nice" tick step for a span: the smallest 1, 2 or 5 times a power
 *        of ten that cuts the span into at most a readable number of intervals.
 * @param span Width of the axis; must be finite and positive.
 * @return The tick step.
 */
double nice_step(double span);

/**
 * @brief Widens lo..hi outwards to whole multiples of a nice tick step.
 * @param lo Lower end of what must be visible.
 * @param hi Upper end of what must be visible; hi > lo, both finite.
 * @return An axis that contains lo..hi with round ends.
 */
AxisRange nice_axis(double lo, double hi);

/**
 * @brief Chooses the y axis for a sampled curve.
 * @details The range follows the bulk of the finite samples: values that stick
 *          far out beyond the 1 % and 99 % quantiles (as near a pole of 1/x)
 *          are left outside, so the rest of the curve is not flattened; a curve
 *          without such outliers is shown whole. A small margin keeps the curve
 *          off the frame, and a constant gets a range around its value.
 * @param ys The samples; infinities and not-a-numbers are ignored.
 * @return The axis, or std::nullopt when no sample is finite (nothing to draw).
 */
std::optional<AxisRange> choose_y_range(std::span<const double> ys);

/**
 * @brief Splits a sampled curve into the polylines that are visible in a view.
 * @details A sample whose x or y is not finite breaks the line. A piece that
 *          leaves the view ends where it crosses the view's edge (linear
 *          interpolation), and starts again where it comes back. Two neighbours
 *          lying beyond opposite y edges are not joined: such a jump is a pole,
 *          and a line through the whole plot would be a lie. An isolated
 *          visible sample gives a one-point segment.
 * @param xs Abscissas, in sample order.
 * @param ys Ordinates; only the first min(xs.size(), ys.size()) pairs are used.
 * @param view The visible rectangle.
 * @return The segments, each with at least one point, in sample order.
 */
std::vector<PlotSegment> clip_series(std::span<const double> xs, std::span<const double> ys,
                                     const PlotView& view);

/**
 * @brief Drops the points of a polyline that nobody could see missing.
 * @details Ramer-Douglas-Peucker in pixel space: every dropped point lies
 *          within @p tolerance pixels of the line that is kept, the first and
 *          last points always stay, and the order is unchanged. A parabola of
 *          1000 samples needs a few dozen points on screen; handing the plot
 *          only those keeps drawing fast.
 * @param segment The polyline, in data coordinates.
 * @param x_pixels Pixels per unit of x on screen (positive).
 * @param y_pixels Pixels per unit of y on screen (positive).
 * @param tolerance The largest allowed distance, in pixels.
 * @return The kept points.
 */
PlotSegment simplify_segment(const PlotSegment& segment, double x_pixels, double y_pixels, double tolerance);

} // namespace calc
