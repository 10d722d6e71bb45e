/**
 * @file bench_equals.cpp
 * @brief Timing of one press of "=" from display text to display text.
 * @details Covers a typical expression, the largest factorial that can still be
 *          shown (next to GMP's own factorial and decimal conversion, the floor
 *          for that work), the slowest presses the size bound lets through, and
 *          refusals by the bound.
 */
#include "equals.hpp"

#include <benchmark/benchmark.h>

#include <gmp.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

/** @brief A stream that discards everything, so the trace costs no output. */
std::ostream& null_trace() {
    static std::ostream stream(nullptr);
    return stream;
}

/**
 * @brief Times evaluate_equals on one text.
 */
void press(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        std::string shown = calc::evaluate_equals(text, null_trace());
        benchmark::DoNotOptimize(shown);
    }
    state.SetLabel(text.size() <= 40 ? text : text.substr(0, 37) + "...");
}

/**
 * @brief Times a text the bound must refuse.
 */
void refused(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        try {
            calc::evaluate_equals(text, null_trace());
            state.SkipWithError("not refused");
            break;
        } catch (const calc::EvaluationError&) {
        }
    }
    state.SetLabel(text);
}

/**
 * @brief Largest n whose factorial has at most the given size, by the bound's own estimate.
 * @param bits the size in bits
 * @return n
 */
unsigned long largest_factorial(double bits) {
    const auto size = [](unsigned long n) { return std::lgamma(static_cast<double>(n) + 1.0) / std::log(2.0); };
    unsigned long lo = 1;
    unsigned long hi = 1UL << 24;  // far beyond any bound of a few million bits
    while (lo + 1 < hi) {
        const unsigned long mid = lo + (hi - lo) / 2;
        (size(mid) <= bits ? lo : hi) = mid;
    }
    return lo;
}

/**
 * @brief A chain of factorials shown as 1 that draws the whole budget of one press:
 *        the largest factorial allowed, then one filling what is left.
 * @return the display text
 */
std::string budget_filling_factorials() {
    const double rest = calc::kMaxEvaluationBits - calc::kMaxResultBits - 1.0;
    return std::to_string(largest_factorial(calc::kMaxResultBits)) + "!^0+" +
           std::to_string(largest_factorial(rest)) + "!^0";
}

/** @brief A typical 30-character expression of every operator kind. */
void BM_TypicalPress(benchmark::State& state) { press(state, "(12.5+3.75)*4-18/3+2^5-3!*1.5"); }
BENCHMARK(BM_TypicalPress);

/** @brief 1558!, whose 4300 digits are the most the display can show. */
void BM_Factorial1558Press(benchmark::State& state) { press(state, "1558!"); }
BENCHMARK(BM_Factorial1558Press);

/** @brief GMP's own factorial and decimal conversion of 1558!, the floor for the press above. */
void BM_Factorial1558Gmp(benchmark::State& state) {
    mpz_t f;
    mpz_init(f);
    for (auto _ : state) {
        mpz_fac_ui(f, 1558);
        char* digits = mpz_get_str(nullptr, 10, f);
        benchmark::DoNotOptimize(digits);
        std::free(digits);
    }
    mpz_clear(f);
}
BENCHMARK(BM_Factorial1558Gmp);

/** @brief The largest factorial allowed, shown as 1 so the press succeeds. */
void BM_LargestFactorialPress(benchmark::State& state) {
    press(state, std::to_string(largest_factorial(calc::kMaxResultBits)) + "!^0");
}
BENCHMARK(BM_LargestFactorialPress)->Unit(benchmark::kMillisecond);

/** @brief Factorials that draw one press's whole budget: the slowest press allowed. */
void BM_BudgetChainPress(benchmark::State& state) { press(state, budget_filling_factorials()); }
BENCHMARK(BM_BudgetChainPress)->Unit(benchmark::kMillisecond);

/** @brief Powers of 3 that draw one press's whole budget: the cheap side of the budget. */
void BM_BudgetPowerChainPress(benchmark::State& state) {
    const double log2_of_3 = std::log2(3.0);
    const auto first = static_cast<unsigned long>(calc::kMaxResultBits / log2_of_3);
    const auto second = static_cast<unsigned long>((calc::kMaxEvaluationBits - calc::kMaxResultBits) / log2_of_3) - 1;
    press(state, "(3^" + std::to_string(first) + ")^0+(3^" + std::to_string(second) + ")^0");
}
BENCHMARK(BM_BudgetPowerChainPress)->Unit(benchmark::kMillisecond);

/** @brief Refusals by the size bound, decided by estimate alone. */
void BM_RefusalDoubleFactorial(benchmark::State& state) { refused(state, "9!!"); }
BENCHMARK(BM_RefusalDoubleFactorial);
void BM_RefusalPowerTower(benchmark::State& state) { refused(state, "9^9^9"); }
BENCHMARK(BM_RefusalPowerTower);
void BM_RefusalHugeFactorial(benchmark::State& state) { refused(state, "99999999!"); }
BENCHMARK(BM_RefusalHugeFactorial);
/** @brief The chain one factorial past the budget: refused after the allowed ones are computed. */
void BM_RefusalBudgetChain(benchmark::State& state) {
    refused(state, budget_filling_factorials() + "+99!^0");
}
BENCHMARK(BM_RefusalBudgetChain)->Unit(benchmark::kMillisecond);

}  // namespace
