/**
 * @file failure_text.hpp
 * @brief The short line a person reads when a press of "=" or "Graph" fails.
 * @details A failed press leaves the display as it was and reports its reason
 *          on standard error, which a person who started the program from the
 *          desktop never sees. This turns that reason into one plain line that
 *          fits in the display's row: what is wrong and, where it helps, what
 *          would work. Free of Tk, so the texts are tested against the real
 *          failures of the engine.
 */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace calc {

/** @brief The keys whose press can fail and leave the display unchanged. */
enum class FailedKey {
    Equals,  ///< "=": the failure is an EvaluationError of the engine
    Graph,   ///< "Graph": a failure that escaped prepare_graph, i.e. of the plot window
};

/** @brief Most characters a person text has: it shares the row with the display. */
inline constexpr std::size_t kPersonTextMaxLength = 50;

/**
 * @brief One line for a person about a failed press.
 * @details The failure message alone is often not enough: an operand goes
 *          missing for a root without a degree, for a trailing operator or for
 *          a sign with no digits after it, so the display text decides between
 *          them. A message this function does not know still gets a line that
 *          names it.
 * @param display_text the display text the press worked on, unchanged
 * @param failure_message the failure's what(), exactly as the press reports it
 *        on standard error after "Key \"=\" failed: "
 * @param key the key that was pressed
 * @return one line of at most kPersonTextMaxLength characters (UTF-8), without
 *         an "Error:" prefix and without control characters
 * @exception std::bad_alloc when memory runs out; any text is otherwise accepted
 */
std::string person_message(std::string_view display_text, std::string_view failure_message, FailedKey key);

}  // namespace calc
