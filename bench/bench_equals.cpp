/**
 * @file bench_equals.cpp
 * @brief Timing of one press of "=" from display text to display text.
 * @details Covers a typical expression, the largest factorial that can still be
 *          shown (next to GMP's own factorial and decimal conversion, the floor
 *          for that work), the slowest presses the size bound lets through, and
 *          refusals by the bound.
 */
#include "appCore/equals.hpp"

#include <benchmark/benchmark.h>

#include <gmp.h>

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
 * @param state the benchmark state
 * @param text the display text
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
 * @param state the benchmark state
 * @param text the display text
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
 * @brief Largest n whose factorial the bound lets through.
 * @return n
 */
unsigned long largest_factorial() {
    unsigned long lo = 1;
    unsigned long hi = 1UL << 24;  // far beyond any bound of a few million bits
    while (lo + 1 < hi) {
        const unsigned long mid = lo + (hi - lo) / 2;
        try {
            calc::check_factorial_size(calc::BigInt(mid));  // no scope open: no budget drawn
            lo = mid;
        } catch (const calc::EvaluationError&) {
            hi = mid;
        }
    }
    return lo;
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
    press(state, std::to_string(largest_factorial()) + "!^0");
}
BENCHMARK(BM_LargestFactorialPress)->Unit(benchmark::kMillisecond);

/** @brief As many of the largest factorials as one press's budget holds. */
void BM_BudgetChainPress(benchmark::State& state) {
    const std::string one = std::to_string(largest_factorial()) + "!^0";
    const auto runs = static_cast<int>(calc::kMaxEvaluationBits / calc::kMaxResultBits);
    std::string text = one;
    for (int i = 1; i < runs; ++i) text += "+" + one;
    press(state, text);
}
BENCHMARK(BM_BudgetChainPress)->Unit(benchmark::kMillisecond);

/** @brief The largest power of 3 allowed, twice over: the cheap side of the budget. */
void BM_BudgetPowerChainPress(benchmark::State& state) {
    const auto exponent = static_cast<unsigned long>(calc::kMaxResultBits / 1.5849625007211563);
    const std::string one = "(3^" + std::to_string(exponent) + ")^0";
    press(state, one + "+" + one);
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
    const std::string one = std::to_string(largest_factorial()) + "!^0";
    const auto runs = static_cast<int>(calc::kMaxEvaluationBits / calc::kMaxResultBits);
    std::string text = one;
    for (int i = 0; i < runs; ++i) text += "+" + one;
    refused(state, text);
}
BENCHMARK(BM_RefusalBudgetChain)->Unit(benchmark::kMillisecond);

}  // namespace
