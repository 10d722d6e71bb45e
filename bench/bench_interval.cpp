/**
 * @file bench_interval.cpp
 * @brief Speed of the formula over intervals, and of one interval operation
 *        in the library chosen (Boost.Interval, the rounding set once per
 *        batch) against the alternatives: Boost.Interval saving and setting
 *        the rounding around every operation, and MPFI at 53 bits.
 * @details A zoom step of a plot asks for one enclosure per pixel column: 640
 *          for the window's first size, 1920 for a full-HD one.
 */
#include "graph_command.hpp"
#include "graph_expr.hpp"
#include "interval.hpp"

#include <benchmark/benchmark.h>
#include <boost/numeric/interval.hpp>
#include <mpfi.h>
#include <mpfr.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace {

using calc::interval::Arithmetic;
using calc::interval::Enclosure;
using calc::interval::Interval;

/** @brief Display texts: a parabola, a cubic, a pole, a step, a root and a spike narrower than a sample step. */
const std::array<std::string, 6> kFormulas = {
    "X^2", "X^3-X", "1/(X-1)", "X//1", "3√X", "X^2+5/(1+(1000000*X-271828)^2)",
};

/** @brief The pixel columns of a plot of -10..10, count of them. */
std::vector<Interval> columns(std::size_t count) {
    std::vector<Interval> xs(count);
    const double width = 20.0 / static_cast<double>(count);
    for (std::size_t k = 0; k < count; ++k) {
        xs[k] = {-10 + static_cast<double>(k) * width, -10 + static_cast<double>(k + 1) * width};
    }
    return xs;
}

/**
 * @brief One enclosure per column, as a zoom step will ask for them.
 * @param state range(0) indexes kFormulas, range(1) is the number of columns
 */
void BM_Enclose(benchmark::State& state) {
    const std::string& display = kFormulas[static_cast<std::size_t>(state.range(0))];
    const calc::CompiledFormula f = calc::compile_graph_formula(calc::rewrite_graph_text(display));
    const std::vector<Interval> xs = columns(static_cast<std::size_t>(state.range(1)));
    std::vector<Enclosure> out(xs.size());
    for (auto _ : state) {
        f.enclose(xs, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(display);
}
BENCHMARK(BM_Enclose)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {640, 1920}})->Unit(benchmark::kMicrosecond);

/**
 * @brief The point samples the plot takes today for the same columns (two per column), for scale.
 * @param state as BM_Enclose
 */
void BM_Sample(benchmark::State& state) {
    const std::string& display = kFormulas[static_cast<std::size_t>(state.range(0))];
    const calc::CompiledFormula f = calc::compile_graph_formula(calc::rewrite_graph_text(display));
    std::vector<double> xs(2 * static_cast<std::size_t>(state.range(1)));
    for (std::size_t k = 0; k < xs.size(); ++k) xs[k] = -10 + static_cast<double>(k) * 20.0 / static_cast<double>(xs.size());
    std::vector<double> ys(xs.size());
    for (auto _ : state) {
        f(xs, ys);
        benchmark::DoNotOptimize(ys.data());
    }
    state.SetLabel(display);
}
BENCHMARK(BM_Sample)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {640, 1920}})->Unit(benchmark::kMicrosecond);

/** @brief Operands of the raw operations: positive, so every operation is defined. */
constexpr std::size_t kOperands = 1024;

std::vector<Interval> operands() {
    std::vector<Interval> xs(kOperands);
    for (std::size_t i = 0; i < kOperands; ++i) {
        const double lo = 0.5 + static_cast<double>(i) / kOperands;
        xs[i] = {lo, lo + 1e-3};
    }
    return xs;
}

/** @brief The operations compared, by range(0). */
enum Operation { Add, Mul, Div, Sqrt, Exp, Log };
constexpr const char* kOperationNames[] = {"add", "mul", "div", "sqrt", "exp", "log"};

/**
 * @brief One operation of the library as used: the rounding set once for all of them.
 * @param state range(0) is the Operation; items are operations
 */
void BM_OperationChosen(benchmark::State& state) {
    const std::vector<Interval> xs = operands();
    const auto op = static_cast<Operation>(state.range(0));
    for (auto _ : state) {
        const Arithmetic m;
        for (std::size_t i = 0; i + 1 < kOperands; ++i) {
            const Interval& a = xs[i];
            const Interval& b = xs[i + 1];
            Interval r;
            switch (op) {
            case Add: r = m.add(a, b); break;
            case Mul: r = m.mul(a, b); break;
            case Div: r = m.div(a, b); break;
            case Sqrt: r = m.sqrt(a); break;
            case Exp: r = m.exp(a); break;
            case Log: r = m.log(a); break;
            }
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * (kOperands - 1));
    state.SetLabel(kOperationNames[op]);
}
BENCHMARK(BM_OperationChosen)->DenseRange(Add, Log);

/** @brief Boost.Interval's default for doubles: every operation saves, sets and restores the rounding. */
using SavingInterval = boost::numeric::interval<double>;

/**
 * @brief The same operations with Boost.Interval's default policies (no transcendental functions there).
 * @param state range(0) is the Operation, add to sqrt
 */
void BM_OperationBoostSavingEach(benchmark::State& state) {
    std::vector<SavingInterval> xs;
    for (const Interval& x : operands()) xs.emplace_back(x.lo, x.hi);
    const auto op = static_cast<Operation>(state.range(0));
    for (auto _ : state) {
        for (std::size_t i = 0; i + 1 < kOperands; ++i) {
            SavingInterval r;
            switch (op) {
            case Add: r = xs[i] + xs[i + 1]; break;
            case Mul: r = xs[i] * xs[i + 1]; break;
            case Div: r = xs[i] / xs[i + 1]; break;
            default: r = boost::numeric::sqrt(xs[i]); break;
            }
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * (kOperands - 1));
    state.SetLabel(kOperationNames[op]);
}
BENCHMARK(BM_OperationBoostSavingEach)->DenseRange(Add, Sqrt);

/**
 * @brief The same operations in MPFI at a double's 53 bits, its exp and log correctly rounded outward.
 * @param state range(0) is the Operation
 */
void BM_OperationMpfi(benchmark::State& state) {
    const auto xs = std::make_unique<mpfi_t[]>(kOperands);
    const std::vector<Interval> from = operands();
    for (std::size_t i = 0; i < kOperands; ++i) {
        mpfi_init2(xs[i], 53);
        mpfi_interv_d(xs[i], from[i].lo, from[i].hi);
    }
    mpfi_t r;
    mpfi_init2(r, 53);
    const auto op = static_cast<Operation>(state.range(0));
    for (auto _ : state) {
        for (std::size_t i = 0; i + 1 < kOperands; ++i) {
            switch (op) {
            case Add: mpfi_add(r, xs[i], xs[i + 1]); break;
            case Mul: mpfi_mul(r, xs[i], xs[i + 1]); break;
            case Div: mpfi_div(r, xs[i], xs[i + 1]); break;
            case Sqrt: mpfi_sqrt(r, xs[i]); break;
            case Exp: mpfi_exp(r, xs[i]); break;
            case Log: mpfi_log(r, xs[i]); break;
            }
            // The bounds back as doubles, as the plot needs them.
            benchmark::DoNotOptimize(mpfr_get_d(&r->left, MPFR_RNDD));
            benchmark::DoNotOptimize(mpfr_get_d(&r->right, MPFR_RNDU));
        }
    }
    mpfi_clear(r);
    for (std::size_t i = 0; i < kOperands; ++i) mpfi_clear(xs[i]);
    state.SetItemsProcessed(state.iterations() * (kOperands - 1));
    state.SetLabel(kOperationNames[op]);
}
BENCHMARK(BM_OperationMpfi)->DenseRange(Add, Log);

}  // namespace
