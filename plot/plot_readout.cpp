/**
 * @file plot_readout.cpp
 * @brief Numbers at a resolution, exact numbers, and the trace read-outs.
 */
#include "plot_readout.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace calc::plot {

namespace {

/// Significant digits a double can carry; a text needing more writes the
/// value's shortest exact form instead, as further digits would be noise.
constexpr int kDoubleDigits = std::numeric_limits<double>::max_digits10;

/**
 * @brief A value as written, and the worth of one unit in its last digit.
 */
struct Shown {
    std::string text;
    long double unit; ///< One in the last digit written; 0 when the text is the value exactly.
};

std::string non_finite_text(double value) {
    if (std::isnan(value)) return "undefined";
    return value > 0 ? "∞" : "-∞";
}

/// A size this close below a power of ten, relatively, counts as that power:
/// f(4.56) - f(4.55) of f = x is 0.00999999999999979 in doubles, and is one
/// hundredth, not a thousandth.
constexpr long double kPowerSlack = 1e-9L;

int decimal_power(long double size) { return static_cast<int>(std::floor(std::log10(size) + kPowerSlack)); }

bool positional(int power) { return power >= kFixedMinPower && power < kFixedMaxPower; }

Shown shown_at_resolution(double value, long double resolution) {
    if (!std::isfinite(value)) return {non_finite_text(value), 0};
    if (!(resolution > 0) || !std::isfinite(resolution)) return {format_exact(value), 0};
    const int last_digit = decimal_power(resolution);
    const long double unit = std::pow(10.0L, static_cast<long double>(last_digit));
    const long double size = std::fabs(static_cast<long double>(value));
    if (size < unit / 2) return {"0", unit};
    const int power = decimal_power(size);
    const int wanted = power - last_digit + 1;
    if (wanted >= kDoubleDigits) return {format_exact(value), 0};
    const int significant = std::max(wanted, 1);
    std::array<char, 64> text{};
    if (positional(power)) {
        const int decimals = std::max(0, significant - power - 1);
        std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
    } else {
        std::snprintf(text.data(), text.size(), "%.*e", significant - 1, value);
    }
    // A value just at half a last digit can still print as "-0.00".
    const std::string written = text.data();
    if (written.find_first_of("123456789") == std::string::npos) return {"0", unit};
    return {written, unit};
}

double read_back(const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string x_part(std::string_view x) { return "x = " + std::string(x); }
std::string fx_part(std::string_view fx) { return "f(x) = " + std::string(fx); }

std::string readout_text(std::string_view x, std::string_view fx) {
    return x_part(x) + std::string(kReadoutSeparator) + fx_part(fx);
}

} // namespace

std::string format_at_resolution(double value, long double resolution) {
    return shown_at_resolution(value, resolution).text;
}

std::string format_exact(double value) {
    if (!std::isfinite(value)) return non_finite_text(value);
    if (value == 0) return "0";
    std::array<char, 400> text{};
    const auto form = positional(decimal_power(std::fabs(value))) ? std::chars_format::fixed : std::chars_format::scientific;
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value, form).ptr;
    return std::string(text.data(), end);
}

Readout trace_readout(const PlotFunction& f, double x, const PlotView& view, const PixelRect& area) {
    const Shown shown_x = shown_at_resolution(x, span(view.x) / area.width);
    const double at = read_back(shown_x.text);
    // f beside its neighbours one last digit of x away: how many digits of f that x supports.
    const std::array<double, 3> xs{at, static_cast<double>(at - shown_x.unit), static_cast<double>(at + shown_x.unit)};
    std::array<double, 3> ys{};
    f(xs, ys);
    long double change = -1;
    for (const double neighbour : {ys[1], ys[2]}) {
        if (std::isfinite(neighbour)) change = std::max(change, std::fabs(static_cast<long double>(neighbour) - ys[0]));
    }
    // f has the digits x supports, no more: f = x reads the same on both sides.
    // Only where f is not finite beside x is a pixel row the measure.
    long double resolution = span(view.y) / area.height;
    if (std::isfinite(ys[0]) && change >= 0) resolution = change;
    return {at, ys[0], readout_text(shown_x.text, format_at_resolution(ys[0], resolution))};
}

Readout point_readout(const PointOfInterest& point) {
    return {point.x, point.y,
            point_name(point) + std::string(kReadoutSeparator) + readout_text(format_exact(point.x), format_exact(point.y))};
}

std::vector<std::string> widest_readout_parts() {
    // A point is a minimum or a maximum, never both; zero and y-intercept may join either.
    std::string name;
    for (const PointKind turn : {PointKind::Minimum, PointKind::Maximum}) {
        PointOfInterest p;
        for (const PointKind kind : {PointKind::Zero, turn, PointKind::YIntercept}) p.add(kind);
        if (point_name(p).size() > name.size()) name = point_name(p);
    }
    // Seventeen digits, a sign and a three-digit exponent: no double's text is longer.
    const std::string number = format_exact(-std::numeric_limits<double>::min());
    return {name, x_part(number), fx_part(number)};
}

} // namespace calc::plot
