/**
 * @file plot_ticks.hpp
 * @brief Tick positions and their labels at any zoom.
 * @details Ticks sit at whole multiples of a step of 1, 2 or 5 times a power
 *          of ten. Labels are built from the integers behind the ticks, not
 *          printed from doubles, so they carry exactly the digits the step
 *          needs (0.1, 0.2, 0.3, never 0.30000000000000004). When telling the
 *          ticks apart would take long numbers (deep zoom far from zero), the
 *          shared leading digits are written once as an offset ("+3") and the ticks get
 *          short labels ("1e-07", "2e-07"). Very large and very small
 *          magnitudes use exponent form ("1e+300", "2.5e-08").
 */
#pragma once

#include "plot_view.hpp"

#include <optional>
#include <string>
#include <vector>

namespace calc::plot {

/**
 * @brief A tick step: mantissa × 10^exponent with mantissa 1, 2 or 5.
 */
struct TickStep {
    int mantissa; ///< 1, 2 or 5.
    int exponent; ///< Power of ten.

    /** @brief Whether two steps are the same. */
    bool operator==(const TickStep&) const = default;
};

/**
 * @brief The ticks of one axis with their labels.
 */
struct AxisTicks {
    TickStep step{1, 0};              ///< Distance between ticks.
    std::vector<double> values;       ///< Tick positions, ascending, inside the axis.
    std::vector<std::string> labels;  ///< One label per tick, to be read as offset + label.
    std::string offset;               ///< Empty, or the signed value added to every label ("+3").
};

/// Labels needing more significant digits than this are written relative to an offset.
inline constexpr int kMaxLabelDigits = 5;
/// Magnitudes from 10^kFixedMinPower up to below 10^kFixedMaxPower are written
/// without exponent, others as 2.5e-08 or 1e+300: tick labels and the read-out alike.
inline constexpr int kFixedMinPower = -4;
/// See kFixedMinPower.
inline constexpr int kFixedMaxPower = 6;

/**
 * @brief The value of a step.
 * @return mantissa × 10^exponent.
 */
long double step_value(TickStep step);

/**
 * @brief The smallest step of 1, 2 or 5 × 10^k that is at least a given size.
 * @param least The smallest acceptable step.
 * @return The step, or none when @p least is not finite and positive (a view
 *         with equal ends asks for a step of 0) or beyond what a double can step by.
 */
std::optional<TickStep> step_at_least(long double least);

/**
 * @brief The next coarser step: 1 → 2 → 5 → 10.
 */
TickStep next_step(TickStep step);

/**
 * @brief The next finer step: 5 → 2 → 1 → 0.5.
 */
TickStep previous_step(TickStep step);

/**
 * @brief The ticks of an axis at a given step, with labels and offset.
 * @details Labels on one axis share their form: fixed notation with as many
 *          decimals as the step has, or exponent notation with the digits each
 *          value needs. When the labels would need more than kMaxLabelDigits
 *          significant digits (the ticks are close together far from zero),
 *          a round offset is chosen and each label shows only its distance
 *          from it, so the labels stay short and distinct.
 * @param axis The axis, lo < hi.
 * @param step The step; more than 1000 ticks give an empty result.
 * @return The ticks within the axis (ends included, with a tolerance of a
 *         thousandth of a step for the rounding of the ends; such a tick is
 *         placed on the end).
 */
AxisTicks make_ticks(const Range& axis, TickStep step);

} // namespace calc::plot
