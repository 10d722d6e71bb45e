/**
 * @file plot_ticks.cpp
 * @brief Tick steps and exact decimal tick labels with offsets.
 */
#include "plot_ticks.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace calc::plot {

namespace {

/// The mantissas of tick steps, in increasing order.
constexpr std::array<int, 3> kMantissas{1, 2, 5};
/// More ticks than this on one axis means the step was chosen wrongly.
constexpr long double kMaxTicks = 1000;
/// Ticks this share of a step beyond an end still count: the ends are doubles
/// near round values (3.0000009 is stored a hair low), and at the narrowest
/// views a step is only a few hundred doubles wide. It is a small fraction of a pixel.
constexpr long double kTickSlack = 1e-3L;
/** @brief Number of decimal digits of a non-negative integer (1 for 0). */
int digit_count(std::uint64_t n) {
    int count = 1;
    while (n >= 10) n /= 10, ++count;
    return count;
}

/**
 * @brief 10^p as an unsigned integer.
 * @param p 0 ≤ p ≤ 19.
 */
std::uint64_t power_of_ten(int p) {
    std::uint64_t v = 1;
    while (p-- > 0) v *= 10;
    return v;
}

/** @brief Absolute value of an integer, safe for the most negative one. */
std::uint64_t magnitude(std::int64_t v) {
    return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

/**
 * @brief The exponent suffix of exponent form: e+300, e-08.
 * @param power The power of ten.
 * @return The suffix, with at least two digits as printf writes it.
 */
std::string exponent_suffix(int power) {
    std::string digits = std::to_string(std::abs(power));
    if (digits.size() < 2) digits.insert(0, "0");
    return std::string(power < 0 ? "e-" : "e+") + digits;
}

/**
 * @brief m × 10^e in fixed notation with exactly max(0, -e) decimals.
 * @return The text, e.g. (15, -1) → "1.5", (3, 2) → "300", (0, -2) → "0.00".
 */
std::string fixed_text(std::int64_t m, int e) {
    std::string digits = std::to_string(magnitude(m));
    if (e >= 0) {
        if (m != 0) digits.append(static_cast<std::size_t>(e), '0');
    } else {
        const auto decimals = static_cast<std::size_t>(-e);
        if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
        digits.insert(digits.size() - decimals, ".");
    }
    return (m < 0 ? "-" : "") + digits;
}

/**
 * @brief m × 10^e in exponent notation with the digits m needs.
 * @return The text, e.g. (25, -9) → "2.5e-08", (1, 300) → "1e+300", 0 → "0".
 */
std::string exponent_text(std::int64_t m, int e) {
    if (m == 0) return "0";
    std::string digits = std::to_string(magnitude(m));
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back(), ++e;
    const int power = e + static_cast<int>(digits.size()) - 1;
    std::string text = m < 0 ? "-" : "";
    text += digits.front();
    if (digits.size() > 1) text += "." + digits.substr(1);
    return text + exponent_suffix(power);
}

/**
 * @brief Whether m × 10^e, for the largest |m| of an axis, is written in fixed notation.
 * @param largest The largest magnitude of the integers.
 * @param e Their power of ten (the step's).
 */
bool fixed_form(std::uint64_t largest, int e) {
    return e >= kFixedMinPower && (largest == 0 || digit_count(largest) + e <= kFixedMaxPower);
}

/**
 * @brief The offset written once for an axis, shortest exact form with sign.
 * @return E.g. "+3", "+3.0000001", "-1.5e+300".
 */
std::string offset_text(std::int64_t m, int e) {
    while (m != 0 && m % 10 == 0) m /= 10, ++e;
    // Judged by the leading digit: "+3.0000001" reads better than "+3.0000001e+00".
    const int power = digit_count(magnitude(m)) + e - 1;
    const bool fixed = power >= kFixedMinPower && power < kFixedMaxPower;
    const std::string body = fixed ? fixed_text(m, e) : exponent_text(m, e);
    return m < 0 ? body : "+" + body;
}

/**
 * @brief The offset for tick integers n_first..n_last (same power of ten), or 0.
 * @details A round number whose distance to every tick needs few digits: the
 *          ticks' common leading digits when they share them, else the round
 *          number nearest their middle; for negative ticks the mirror image.
 *          Zero when the ticks already need at
 *          most kMaxLabelDigits digits or straddle zero.
 */
std::int64_t choose_offset(std::int64_t n_first, std::int64_t n_last) {
    if (n_first <= 0 && n_last >= 0) return 0;
    // Below zero the same rule mirrored: -3.0000008 .. -3.0000002 is -3 plus -8e-07 .. -2e-07.
    if (n_last < 0) return -choose_offset(-n_last, -n_first);
    if (digit_count(std::max(magnitude(n_first), magnitude(n_last))) <= kMaxLabelDigits) return 0;
    const auto unit = static_cast<std::int64_t>(power_of_ten(digit_count(magnitude(n_last - n_first))));
    const auto floor_to_unit = [unit](std::int64_t v) { return v >= 0 ? v / unit * unit : -((-v + unit - 1) / unit) * unit; };
    const std::int64_t shared = floor_to_unit(n_first);
    if (n_last - shared < unit) return shared;
    const std::int64_t middle = n_first + (n_last - n_first) / 2;
    return floor_to_unit(middle + unit / 2);
}

} // namespace

long double step_value(TickStep step) {
    return static_cast<long double>(step.mantissa) * std::pow(10.0L, static_cast<long double>(step.exponent));
}

std::optional<TickStep> step_at_least(long double least) {
    // log10 of 0, of a negative or of an infinity does not convert to an int.
    if (!(least > 0) || !std::isfinite(least)) return std::nullopt;
    int exponent = static_cast<int>(std::floor(std::log10(least)));
    // log10 may land a hair off for exact powers of ten; correct by comparison.
    while (step_value({1, exponent}) > least) --exponent;
    while (step_value({1, exponent + 1}) <= least) ++exponent;
    for (const int mantissa : kMantissas) {
        if (step_value({mantissa, exponent}) >= least) return TickStep{mantissa, exponent};
    }
    return TickStep{1, exponent + 1};
}

TickStep next_step(TickStep step) {
    const auto at = std::find(kMantissas.begin(), kMantissas.end(), step.mantissa);
    if (at == kMantissas.end() || at + 1 == kMantissas.end()) return TickStep{kMantissas.front(), step.exponent + 1};
    return TickStep{*(at + 1), step.exponent};
}

TickStep previous_step(TickStep step) {
    const auto at = std::find(kMantissas.begin(), kMantissas.end(), step.mantissa);
    if (at == kMantissas.end() || at == kMantissas.begin()) return TickStep{kMantissas.back(), step.exponent - 1};
    return TickStep{*(at - 1), step.exponent};
}

AxisTicks make_ticks(const Range& axis, TickStep step) {
    AxisTicks ticks;
    ticks.step = step;
    const long double size = step_value(step);
    if (!(size > 0) || !std::isfinite(size)) return ticks;
    const long double first = std::ceil(axis.lo / size - kTickSlack);
    const long double last = std::floor(axis.hi / size + kTickSlack);
    // Beyond 2^62 the tick integers would not fit; views are clamped long before.
    constexpr long double kLimit = 4.0e18L / 5.0L;
    if (!(last >= first) || last - first > kMaxTicks || std::fabs(first) > kLimit || std::fabs(last) > kLimit) {
        return ticks;
    }
    const auto k_first = static_cast<std::int64_t>(first);
    const auto k_last = static_cast<std::int64_t>(last);
    const std::int64_t offset = choose_offset(k_first * step.mantissa, k_last * step.mantissa);

    std::uint64_t largest = 0;
    for (std::int64_t k = k_first; k <= k_last; ++k) {
        largest = std::max(largest, magnitude(k * step.mantissa - offset));
    }
    const bool fixed = fixed_form(largest, step.exponent);
    for (std::int64_t k = k_first; k <= k_last; ++k) {
        const long double value = std::clamp(static_cast<long double>(k) * size, static_cast<long double>(axis.lo),
                                             static_cast<long double>(axis.hi));
        ticks.values.push_back(static_cast<double>(value));
        const std::int64_t label = k * step.mantissa - offset;
        ticks.labels.push_back(fixed ? fixed_text(label, step.exponent) : exponent_text(label, step.exponent));
    }
    if (offset != 0) ticks.offset = offset_text(offset, step.exponent);
    return ticks;
}

} // namespace calc::plot
