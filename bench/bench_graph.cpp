/**
 * @file bench_graph.cpp
 * @brief Speed of the "Graph" key's evaluation over the samples.
 * @details The target is at most 100 microseconds for a 20-token formula over
 *          all samples, so the plot follows the key press without delay.
 */
#include "graph_command.hpp"
#include "graph_expr.hpp"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

/** @brief A 20-token formula with a power, a call and a division. */
constexpr const char* kTwentyTokens = "X**2 - 3*X + sqrt(X*X + 1) / (X - 0.5)";

/**
 * @brief eval_graph_expr over the 1000 samples, names bound once.
 * @param state the benchmark's loop state
 */
void BM_EvalTwentyTokens(benchmark::State& state) {
    const std::vector<double> xs = calc::graph_samples();
    const calc::Names names{
        {"X", xs},
        {"x", xs},
        {"sqrt", calc::GraphFunction{"sqrt", [](double v) { return std::sqrt(v); }}},
    };
    for (auto _ : state) benchmark::DoNotOptimize(calc::eval_graph_expr(kTwentyTokens, names));
}
BENCHMARK(BM_EvalTwentyTokens)->Unit(benchmark::kMicrosecond);

/**
 * @brief The whole guarded step for a typical display text, rewrite and samples included.
 * @param state the benchmark's loop state
 */
void BM_PrepareTypical(benchmark::State& state) {
    const std::string display = "3√(X^2+1) - X^3/20 + 2";
    for (auto _ : state) benchmark::DoNotOptimize(calc::prepare_graph(display));
}
BENCHMARK(BM_PrepareTypical)->Unit(benchmark::kMicrosecond);

/**
 * @brief A refused power: the size bound answers before any work is done.
 * @param state the benchmark's loop state
 */
void BM_PrepareRefusedPower(benchmark::State& state) {
    const std::string display = "9^9^9";
    for (auto _ : state) benchmark::DoNotOptimize(calc::prepare_graph(display));
}
BENCHMARK(BM_PrepareRefusedPower)->Unit(benchmark::kMicrosecond);

}  // namespace
