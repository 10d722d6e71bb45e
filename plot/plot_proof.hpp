/**
 * @file plot_proof.hpp
 * @brief What the formula's enclosures over intervals prove about a view's
 *        curve: where it is joined, and in every pixel column that each row
 *        the graph passes through is drawn.
 * @details The view is cut into cells: its pixel columns, cut again beside
 *          every break the bisection found. Each cell's enclosure holds every
 *          value the formula takes over it, and says whether it is continuous
 *          there.
 *          - Joins: two neighbouring points of the curve are joined only when
 *            every cell between them is proven continuous; by the intermediate
 *            value theorem the graph then passes through every row between.
 *            Where the budget ran out before a cell was enclosed, the
 *            bisection's judgement stands, and the column is shaded.
 *          - Columns: a cell is decided when its enclosure, clipped to the
 *            plot area, lies within kNearPixels of the rows the curve shows in
 *            its column (plot_columns.hpp). Otherwise it is bisected, all cells of
 *            a level in one batch, until each piece is decided, or lies beyond
 *            the view, or is proven defined with an enclosure at most
 *            kBandPixels tall: the graph passes through that band, and the
 *            column is marked with a stroke there. A piece whose doubles run
 *            out, or that the allowance leaves undecided, marks its rows as
 *            not proven.
 */
#pragma once

#include "interval.hpp"
#include "plot_columns.hpp"
#include "plot_sampling.hpp"
#include "plot_view.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace calc::plot {

/// A cell proven defined with an enclosure at most this many rows tall shows where the graph passes.
inline constexpr long double kBandPixels = 1.0L;

/**
 * @brief Where an interval [a, b] is cut in two: at 0 when it holds 0 inside,
 *        else in the middle of the doubles between its ends (so any interval
 *        is cut down to neighbouring doubles in at most 64 levels).
 * @return The cut, strictly inside; none when no double lies between a and b.
 */
std::optional<double> split_point(double a, double b);

/**
 * @brief The two halves a cell is cut into: at split_point, or, for a cell of
 *        two neighbouring doubles not proven continuous, those two doubles as
 *        cells of one point each.
 * @details At the resolution of doubles a cell is what the formula does at its
 *          two ends: a jump between them is a break, never a line. A cell not
 *          proven continuous with an end at 0 has that point cut off first.
 * @return The halves, not yet enclosed; none for a cell that cannot be cut.
 */
std::optional<std::pair<Cell, Cell>> halves(const Cell& cell);

/** @brief What a refinement does with a cell when it looks at it. */
enum class CellVerdict : std::uint8_t {
    Done,   ///< The cell is final.
    Split,  ///< The cell is to be cut in two.
};

/**
 * @brief Refines cells level by level: every cell the judge wants cut is cut
 *        into its halves(), and the halves of a whole level are enclosed in
 *        one batch, while the allowance lasts.
 * @param cells Cells in x order, enclosed.
 * @param over The formula over intervals.
 * @param judge Looks at each cell once per level it is in.
 * @param undecided Told of each cell the judge wanted cut that was not: it
 *        was a single point, or the allowance ran out. It stays as it is.
 * @param quarters Whether each half is cut once more (at split_point) before
 *        the batch: half the levels, where most cut cells need many.
 * @return Every cell, in x order (cells of one point included, so two
 *         neighbouring cells need not share their ends).
 */
std::vector<Cell> refine_cells(std::vector<Cell> cells, const interval::EnclosureFunction& over, Allowance& allowance,
                               const std::function<CellVerdict(const Cell&)>& judge,
                               const std::function<void(const Cell&)>& undecided, bool quarters = false);

/**
 * @brief Encloses the formula over each cell, in one batch.
 */
void enclose_cells(std::span<Cell> cells, const interval::EnclosureFunction& over);

/**
 * @brief Joins a view's curve where its cells prove it continuous, and
 *        breaks it where they do not.
 * @details The cells are the view's pixel columns, cut beside every break the
 *          bisection marked and every value that is not finite, so the
 *          stretches on either side can be proven continuous. They are
 *          enclosed in batches while the allowance has time left; past its
 *          deadline the cells left keep an enclosure that knows nothing, and
 *          the bisection's joins stand there.
 * @param f The formula, with its enclosures.
 * @param curve The points the bisection found, its breaks marked after the
 *        point before them; receives the proven joins and breaks.
 * @param allowance Charged for the enclosures.
 * @return The view's cells, in x order.
 */
std::vector<Cell> join_where_proven(const PlotFormula& f, Curve& curve, const ColumnGrid& grid, Allowance& allowance);

/**
 * @brief Proves each column against what the curve shows there: adds a mark
 *        where the graph is proven to pass beyond it, or may, and keeps the
 *        cells that prove it in curve.cells.
 * @param cells join_where_proven()'s cells.
 * @param rows curve_rows() of the joined curve.
 */
void prove_columns(const PlotFormula& f, Curve& curve, std::vector<Cell> cells, const std::vector<ColumnRows>& rows,
                   const ColumnGrid& grid, const PlotView& view, Allowance& allowance);

} // namespace calc::plot
