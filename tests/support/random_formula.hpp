/**
 * @file random_formula.hpp
 * @brief Random formulas of the graph language, for property tests.
 */
#pragma once

#include <iterator>
#include <random>
#include <string>

namespace calc::test {

/** @brief A random formula of the graph language, the rewrite's roots included. */
inline std::string random_formula(std::mt19937_64& rng, int depth) {
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    static const char* const kAtoms[] = {"X", "X", "X", "x", "2", "3", "0.5", "1.5", "10", "0.1", "7", "0"};
    if (depth == 0 || pick(4) == 0) return kAtoms[pick(std::size(kAtoms))];
    const std::string a = random_formula(rng, depth - 1);
    switch (pick(10)) {
    case 0: return "-(" + a + ")";
    case 1: return "sqrt(" + a + ")";
    case 2: return "(" + a + ")**(1/3)";
    default: {
        static const char* const kOperators[] = {"+", "-", "*", "/", "//", "**"};
        return "(" + a + ")" + kOperators[pick(std::size(kOperators))] + "(" + random_formula(rng, depth - 1) + ")";
    }
    }
}

}  // namespace calc::test
