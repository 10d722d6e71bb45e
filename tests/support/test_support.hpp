/**
 * @file test_support.hpp
 * @brief What many tests share: checking a failure's exact message, and
 *        readable, stable names for table-driven cases.
 */
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>

/**
 * @brief Expects a statement to throw the given exception type with exactly the given message.
 * @param exception_type the type that must be thrown (caught by const reference)
 * @param expected_message the whole what() text
 */
#define EXPECT_THROW_MSG(statement, exception_type, expected_message)                          \
    do {                                                                                        \
        try {                                                                                   \
            statement;                                                                          \
            ADD_FAILURE() << "no " #exception_type " from: " #statement;                        \
        } catch (const exception_type& thrown_by_statement) {                                  \
            EXPECT_EQ(std::string(thrown_by_statement.what()), std::string(expected_message))   \
                << "from: " #statement;                                                         \
        }                                                                                       \
    } while (false)

namespace calc::test {

/**
 * @brief Names a parameterised case after its printed form.
 * @details The index keeps names unique; the printed case, reduced to
 *          letters, digits and underscores and cut short, tells a reader which
 *          case it is. Names never hold addresses, so they are the same in
 *          every build and `ctest -R` / `--rerun-failed` can find them. Give the
 *          case type a PrintTo; register the suite's tests with NO_PRETTY_VALUES.
 * @param info gtest's description of the case
 * @return the case's name
 */
struct CaseName {
    /** @brief Longest part of a name taken from the printed case. */
    static constexpr std::size_t kMaxPrinted = 32;

    template <class Param>
    std::string operator()(const testing::TestParamInfo<Param>& info) const {
        std::string name = std::to_string(info.index);
        std::string printed;
        for (const char c : testing::PrintToString(info.param)) {
            if (printed.size() == kMaxPrinted) break;
            if (std::isalnum(static_cast<unsigned char>(c))) {
                printed += c;
            } else if (!printed.empty() && printed.back() != '_') {
                printed += '_';
            }
        }
        while (!printed.empty() && printed.back() == '_') printed.pop_back();
        return printed.empty() ? name : name + "_" + printed;
    }
};

}  // namespace calc::test
