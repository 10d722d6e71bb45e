/**
 * @file plot_truth.hpp
 * @brief Whether a proven view draws every value its formula takes: the
 *        formula run exactly (MPFR) at x inside each pixel column, and the
 *        row of each value it has on the plot area looked for among what the
 *        column draws.
 */
#pragma once

#include "exact_formula.hpp"
#include "plot_columns.hpp"
#include "plot_sampling.hpp"

#include <mpfr.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace calc::test {

/// Rows a drawn value may be off by the conversions between values and rows.
inline constexpr double kRowSlack = 1e-6;

/**
 * @brief The first value a view leaves undrawn, if any.
 * @details In each column, at each share of its width given, f runs exactly;
 *          where it has a value whose row lies on the plot area, that row must
 *          lie within kNearPixels of the curve's rows in the column (what its
 *          stroke covers), or inside one of the column's marks.
 * @param f The formula the curve was proven for.
 * @param shares Where in each column to look, each in [0, 1).
 * @return A description of the value left undrawn, or none.
 */
inline std::optional<std::string> undrawn_value(const CompiledFormula& f, const plot::Curve& curve,
                                                const plot::PlotView& view, const plot::PixelRect& area,
                                                std::span<const double> shares) {
    const plot::ColumnGrid grid(view, area);
    const std::vector<plot::ColumnRows> rows = plot::curve_rows(curve, grid);
    for (std::size_t c = 0; c < grid.count(); ++c) {
        for (const double share : shares) {
            const double lo = grid.edge(c);
            const double hi = grid.edge(c + 1);
            const double x = std::clamp(lo + share * (hi - lo), lo, std::nextafter(hi, lo));
            const Run run = run_exact(f, x);
            if (!run.result.defined || mpfr_nan_p(run.result.value.get())) continue;
            const long double value = mpfr_get_ld(run.result.value.get(), MPFR_RNDN);
            const long double row = grid.row(value);
            if (row < area.top || row > area.bottom()) continue;
            const plot::Rows at{static_cast<double>(row), static_cast<double>(row)};
            if (rows[c].covers(at, plot::kNearPixels + kRowSlack)) continue;
            const bool marked = std::any_of(curve.marks.begin(), curve.marks.end(), [&](const plot::ColumnMark& m) {
                return m.x_lo == lo && grid.row(m.y_hi) - kRowSlack <= row && row <= grid.row(m.y_lo) + kRowSlack;
            });
            if (marked) continue;
            char text[160];
            std::snprintf(text, sizeof text, "column %zu: f(%.17g) = %.17Lg, row %.3Lf, is not drawn", c, x, value,
                          row);
            return std::string(text);
        }
    }
    return std::nullopt;
}

}  // namespace calc::test
