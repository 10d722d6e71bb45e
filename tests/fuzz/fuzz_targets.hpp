/**
 * @file fuzz_targets.hpp
 * @brief Bodies of the fuzz targets, shared by the libFuzzer executables and
 *        the unit test that replays the seed corpora and every regression case.
 * @details Each body takes arbitrary bytes and returns normally when the
 *          outcome is one the program allows. Anything else leaves the body:
 *          a FuzzFinding for a broken property, or whatever unexpected
 *          exception the code under test let escape. Under libFuzzer that
 *          ends the run as a crash; in the unit test it fails the case.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace calc::fuzz {

/** @brief A property the code under test must keep was broken. */
class FuzzFinding : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

/**
 * @brief The "=" press on any display text.
 * @details Runs the whole press without the window into a discarded trace; an
 *          EvaluationError is an allowed outcome (the window reports it). A
 *          shown result is pressed once more, as a user pressing "=" again would.
 * @param data display text bytes (any bytes, not necessarily UTF-8)
 * @exception FuzzFinding when the press shows an empty text or one that is
 *            neither a message nor a number
 */
void fuzz_equals(const std::uint8_t* data, std::size_t size);

/**
 * @brief The "Graph" press on any display text, without the plot window.
 * @details Rewrites and evaluates over the samples; must never throw. The
 *          formula read once for the press must agree with the same formula
 *          read afresh, in its failure or in every bit of every value, and its
 *          enclosures over intervals must keep their form.
 * @exception FuzzFinding when the outcome is neither a failure message nor one
 *            y value per sample, when the formula read once and read afresh
 *            disagree, or when an enclosure is out of form
 */
void fuzz_graph(const std::uint8_t* data, std::size_t size);

/**
 * @brief The text form of any double reads back to it and is the shortest such.
 * @details The first 8 bytes are the double's bits (shorter inputs are padded
 *          with zeros). Checked against the C library's correctly rounded
 *          printf and strtod, independently of how the text form is made.
 * @exception FuzzFinding when the text does not read back to the same bits, a
 *            shorter decimal would, the digits are not the nearest of their
 *            length, or the layout (positional or exponent) is wrong
 */
void fuzz_double_text(const std::uint8_t* data, std::size_t size);

/** @brief A fuzz target body. */
using TargetBody = void (*)(const std::uint8_t*, std::size_t);

/** @brief A target's name (its corpus directory) and body. */
struct Target {
    std::string_view name;
    TargetBody body;
};

/** @brief Every fuzz target, by the name of its corpus and regression directories. */
inline constexpr Target kTargets[] = {
    {"equals", fuzz_equals},
    {"graph", fuzz_graph},
    {"double_text", fuzz_double_text},
};

}  // namespace calc::fuzz
