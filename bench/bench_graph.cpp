/**
 * @file bench_graph.cpp
 * @brief Speed of the "Graph" key's evaluation over the samples.
 * @details The target is at most 100 microseconds for a 20-token formula over
 *          all samples, so the plot follows the key press without delay, and
 *          for every formula the keys can enter under 100 ms for a press and
 *          for one batch of a view change, of which a zoom step runs many.
 */
#include "graph_command.hpp"
#include "graph_expr.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

namespace {

/** @brief A 20-token formula with a power, a call and a division. */
constexpr const char* kTwentyTokens = "X**2 - 3*X + sqrt(X*X + 1) / (X - 0.5)";

/**
 * @brief eval_graph_expr over the 1000 samples, names bound once.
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
 */
void BM_PrepareTypical(benchmark::State& state) {
    const std::string display = "3√(X^2+1) - X^3/20 + 2";
    for (auto _ : state) benchmark::DoNotOptimize(calc::prepare_graph(display));
}
BENCHMARK(BM_PrepareTypical)->Unit(benchmark::kMicrosecond);

/**
 * @brief A refused power: the size bound answers before any work is done.
 */
void BM_PrepareRefusedPower(benchmark::State& state) {
    const std::string display = "9^9^9";
    for (auto _ : state) benchmark::DoNotOptimize(calc::prepare_graph(display));
}
BENCHMARK(BM_PrepareRefusedPower)->Unit(benchmark::kMicrosecond);

/** @brief Display texts whose cost is in a constant part, in depth or in the number of poles. */
const std::array<std::string, 5> kHardFormulas = [] {
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += "(X+";
    deep += "1" + std::string(200, ')');
    return std::array<std::string, 5>{
        "X//1+3^1900000//3^1899999",        // an exact constant of 3 million bits, divided
        "(2^3000000+1)//2^2999999*X",       // about the largest pair of constants the budget lets through
        deep,                               // 200 brackets, each with a sum
        "1/(X*1000//1-X*1000)",             // thousands of poles over the range
        "√(X^2+1)*3√(X)-X^3/20+2^(X/4)",    // a typical formula with roots
    };
}();

/** @brief Names the case of a hard-formula benchmark. */
void name_formula(benchmark::State& state) {
    state.SetLabel(kHardFormulas[static_cast<std::size_t>(state.range(0))].substr(0, 32));
}

/**
 * @brief One press's preparation: rewrite, read the formula once, evaluate at the samples.
 * @param state the benchmark's loop state; range(0) indexes kHardFormulas
 */
void BM_PressHard(benchmark::State& state) {
    const std::string& display = kHardFormulas[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) benchmark::DoNotOptimize(calc::prepare_graph(display));
    name_formula(state);
}
BENCHMARK(BM_PressHard)->DenseRange(0, kHardFormulas.size() - 1)->Unit(benchmark::kMillisecond);

/**
 * @brief One 1000-point batch of a view change, as the plot asks for it after the press.
 * @param state the benchmark's loop state; range(0) indexes kHardFormulas
 */
void BM_BatchHard(benchmark::State& state) {
    const calc::GraphOutcome outcome = calc::prepare_graph(kHardFormulas[static_cast<std::size_t>(state.range(0))]);
    if (outcome.failure) {
        state.SkipWithError(outcome.failure->message.c_str());
        return;
    }
    std::vector<double> xs(calc::kGraphSampleCount);
    for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = 3.0 + static_cast<double>(i) * 1e-7;
    std::vector<double> ys(xs.size());
    for (auto _ : state) {
        outcome.curve(xs, ys);
        benchmark::DoNotOptimize(ys.data());
    }
    name_formula(state);
}
BENCHMARK(BM_BatchHard)->DenseRange(0, kHardFormulas.size() - 1)->Unit(benchmark::kMicrosecond);

/**
 * @brief The same batch read afresh from the text, as each batch once was: the cost the compiled form saves.
 * @param state the benchmark's loop state; range(0) indexes kHardFormulas
 */
void BM_BatchReadAfresh(benchmark::State& state) {
    const std::string formula = calc::rewrite_graph_text(kHardFormulas[static_cast<std::size_t>(state.range(0))]);
    const std::vector<double> xs = calc::graph_samples();
    const calc::Names names{
        {"X", xs},
        {"x", xs},
        {"sqrt", calc::GraphFunction{"sqrt", [](double v) { return std::sqrt(v); }}},
    };
    for (auto _ : state) benchmark::DoNotOptimize(calc::eval_graph_expr(formula, names));
    name_formula(state);
}
BENCHMARK(BM_BatchReadAfresh)->DenseRange(0, kHardFormulas.size() - 1)->Unit(benchmark::kMicrosecond);

}  // namespace
