/**
 * @file graph_command.hpp
 * @brief The Tk-free part of the "Graph" key: rewriting the display text into
 *        the graph language, the samples, and the guarded evaluation.
 * @details The controller calls prepare_graph() with the display text; on
 *          success it plots (xs[k], ys[k]), on failure it writes the trace line
 *          kGraphFailurePrefix + message and shows "SYNTAX ERROR".
 */
#pragma once

#include "interval.hpp"
#include "numeric.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calc {

/** @brief Number of points a formula is evaluated at. */
inline constexpr std::size_t kGraphSampleCount = 1000;

/** @brief First sample of the plotted range. */
inline constexpr double kGraphRangeStart = -10.0;

/** @brief Last sample of the plotted range, reached exactly. */
inline constexpr double kGraphRangeEnd = 10.0;

/** @brief Start of the trace line written when a formula cannot be evaluated. */
inline constexpr std::string_view kGraphFailurePrefix = "Chyba ve výrazu: ";

/** @brief One root found in the display text: "degree√radicand". */
struct RootMatch {
    /** @brief The digits before "√"; empty means a square root. */
    std::string_view degree;
    /** @brief The text after "√" that the root applies to. */
    std::string_view radicand;
};

/**
 * @brief The replacement text of one root.
 * @param match the degree digits and the radicand
 * @return "(" radicand ")**(1/" degree ")", the degree defaulting to 2
 */
std::string convert_root(const RootMatch& match);

/**
 * @brief Turns the keypad's notation into the graph language.
 * @details Every "^" becomes "**". Then, left to right, each "√" with the
 *          digits directly before it and a radicand directly after it becomes
 *          convert_root(). The radicand is the longest run of ASCII letters,
 *          digits and brackets, except that a "(" right after "√" takes
 *          everything up to its matching ")" (roots inside it are rewritten
 *          too). Replacement text is not scanned again, and a "√" with no
 *          radicand stays as it is. Linear in the text, no recursion.
 * @return the text to evaluate
 */
std::string rewrite_graph_text(std::string_view display_text);

/**
 * @brief The x values a formula is evaluated at.
 * @return kGraphSampleCount evenly spaced values from kGraphRangeStart to
 *         kGraphRangeEnd, the last one exactly kGraphRangeEnd (zero is not among them)
 */
std::vector<double> graph_samples();

/**
 * @brief A formula ready to be evaluated at any x values.
 * @details Writes f(xs[i]) to ys[i] for every i (the spans have the same
 *          length); a value that is not finite is written as it is. The plot
 *          window calls it again for every view, so a zoom never loses the curve.
 */
using CurveFunction = std::function<void(std::span<const double> xs, std::span<double> ys)>;

/** @brief Why a formula could not be plotted. */
struct GraphFailure {
    /** @brief The cause and its fields, for the line a person reads. */
    EvaluationError error;
    /** @brief The failure's message on one line, for the trace line after kGraphFailurePrefix. */
    std::string message;
};

/** @brief What prepare_graph() produced: the curve's points, or why there is none. */
struct GraphOutcome {
    /** @brief The samples; empty on failure. */
    std::vector<double> xs;
    /** @brief The formula's value at each sample (may hold infinities and not-a-number); empty on failure. */
    std::vector<double> ys;
    /** @brief The formula, read once, for values at other x; empty on failure. */
    CurveFunction curve;
    /** @brief The same formula over intervals of x (CompiledFormula::enclose); empty on failure. */
    interval::EnclosureFunction enclosure;
    /** @brief Set when the formula could not be read or has no value. */
    std::optional<GraphFailure> failure;
};

/**
 * @brief The guarded step of the "Graph" key: rewrite, read the formula once, evaluate at the samples.
 * @details The formula is read once per press (compile_graph_formula), so every
 *          refusal happens here, and the curve handed on only runs its program.
 *          A constant result is spread over every sample. Every failure of the
 *          formula is caught and returned, never thrown.
 * @param expression the display text as it was
 * @return the points of the curve, or the failure
 */
GraphOutcome prepare_graph(const std::string& expression);

}  // namespace calc
