/**
 * @file failure_text.hpp
 * @brief The short line a person reads when a press of "=" or "Graph" fails.
 * @details A failed press reports its reason on standard error (or, for
 *          "Graph", standard output), which a person who started the program
 *          from the desktop never sees. This turns that reason into one plain line that
 *          fits in the display's row: what is wrong and, where it helps, what
 *          would work. Free of Tk, so the texts are tested against the real
 *          failures of the engine.
 */
#pragma once

#include "numeric.hpp"

#include <cstddef>
#include <exception>
#include <string>

namespace calc {

/** @brief The keys whose press can fail. */
enum class FailedKey {
    Equals,  ///< "=": an EvaluationError of the engine
    Graph,   ///< "Graph": a formula it cannot read, or a failure of the plot window
};

/** @brief Most characters a person text has: it shares the row with the display. */
inline constexpr std::size_t kPersonTextMaxLength = 50;

/**
 * @brief One line for a person about a failed evaluation.
 * @details Chosen by the failure's cause (and, where the same cause reads
 *          differently, by the key and the operator concerned) and filled from
 *          its fields.
 * @param failure the failure as the engine raised it
 * @return one line of at most kPersonTextMaxLength characters (UTF-8), without
 *         an "Error:" prefix and without control characters
 */
std::string person_message(const EvaluationError& failure, FailedKey key);

/**
 * @brief One line for a person about any failed press.
 * @details An EvaluationError gets its own line; running out of memory says
 *          so; any other failure of "Graph" is one of the plot window, and of
 *          "=" is named in its own words.
 * @param failure the failure, as caught
 * @return as person_message(const EvaluationError&, FailedKey)
 */
std::string person_message(std::exception_ptr failure, FailedKey key);

}  // namespace calc
