/**
 * @file plot_readout.hpp
 * @brief The trace read-out: numbers with the digits a zoom can tell apart,
 *        and a read-out whose f(x) is the function at the x it shows.
 * @details x and f(x) share one number form: positional for magnitudes from
 *          10^kFixedMinPower up to below 10^kFixedMaxPower, exponent form
 *          ("1.5e+18", "2.5e-08") outside, as the tick labels are written. The x shown is rounded to the
 *          digits that neighbouring pixel columns need; f is then evaluated
 *          at exactly that rounded x, so the two numbers on screen agree.
 */
#pragma once

#include "plot_points.hpp"
#include "plot_sampling.hpp"
#include "plot_ticks.hpp"
#include "plot_view.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace calc::plot {

/// Between the parts of a read-out: a point's name, "x = …" and "f(x) = …".
inline constexpr std::string_view kReadoutSeparator = "   ";

/**
 * @brief The widest read-out there can be, in its parts: the longest name a
 *        point can have, and x and f(x) with every digit a double has, in
 *        exponent form.
 * @details For laying out room that no read-out outgrows, in a font whose
 *          digits are all of one width.
 * @return the parts, to be joined with kReadoutSeparator
 */
std::vector<std::string> widest_readout_parts();

/**
 * @brief A value with the digits that a given resolution can tell apart.
 * @details The last digit written is at the largest power of ten not above
 *          @p resolution, so values one resolution apart get different texts
 *          and one digit fewer would not guarantee that. Where the resolution
 *          asks for all the digits a double has or more (or is 0), the value's
 *          shortest exact form is written (1e+300, not 1.0000000000000001e+300).
 *          A value that rounds to zero is "0"; not-a-number is "undefined";
 *          infinities are "∞" and "-∞".
 * @param resolution The smallest difference that matters, not negative.
 */
std::string format_at_resolution(double value, long double resolution);

/**
 * @brief The shortest text that reads back as exactly the value, in the read-out's form.
 * @return E.g. "0.5773502691896258", "1e+18", "-0.3849001794597505"; non-finite
 *         values as format_at_resolution writes them.
 */
std::string format_exact(double value);

/**
 * @brief A read-out and the point it names.
 */
struct Readout {
    double x = 0;      ///< The x shown, exactly (the rounded text read back).
    double fx = 0;     ///< f at that x.
    std::string text;  ///< "x = …   f(x) = …", possibly after a point's name.
};

/**
 * @brief The read-out at an ordinary x of the curve.
 * @details x is written with the digits that tell neighbouring pixel columns
 *          apart and read back; f is evaluated at that x. f(x) is written to
 *          the digits that x supports: the change of f when x's last digit
 *          moves by one, so f = x shows the same digits on both sides (a
 *          pixel row's where f is not finite beside x).
 * @param x The traced x (under the pointer).
 * @param area The plot area it is drawn in.
 * @exception Whatever @p f throws.
 */
Readout trace_readout(const PlotFunction& f, double x, const PlotView& view, const PixelRect& area);

/**
 * @brief The read-out of a point of interest: its name, then x and f(x) with
 *        every digit they have ("minimum   x = 0.5773502691896258   f(x) = -0.3849001794597505").
 */
Readout point_readout(const PointOfInterest& point);

} // namespace calc::plot
