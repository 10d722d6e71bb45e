/**
 * @file plot_columns.hpp
 * @brief A view's pixel columns, and what the curve through the samples shows
 *        in each: the rows its pieces cover there.
 * @details The proof of a view (plot_proof.hpp) compares each column's
 *          enclosure with these rows. A column where the curve breaks into
 *          more than kMaxColumnPieces pieces is drawn as bars over its rows
 *          (Span marks), and so is every column of a curve with more pieces
 *          than painting can afford (kMaxPiecesPerColumn on the whole): a
 *          curve with thousands of breaks costs a few bars per column to
 *          paint, whatever the formula, not a stroke per piece. Rows are pixel rows
 *          of the image (growing downwards), computed in long double, where
 *          values up to ±DBL_MAX keep their order, and clipped to a band
 *          kRowMargin pixels beyond the plot area.
 */
#pragma once

#include "interval.hpp"
#include "plot_sampling.hpp"
#include "plot_view.hpp"

#include <array>
#include <cstddef>
#include <limits>
#include <vector>

namespace calc::plot {

/// A column where the curve has more pieces than this is drawn as bars over its rows.
inline constexpr int kMaxColumnPieces = 4;
/// A curve with more pieces than this many per column of its view is drawn as bars in every column.
inline constexpr std::size_t kMaxPiecesPerColumn = 1;
/// Separate runs of rows a column keeps; beyond them the two closest merge, with the rows between.
inline constexpr std::size_t kMaxColumnRuns = 4;
/// What lies within this many pixel rows of what the curve shows is shown by its stroke.
inline constexpr double kNearPixels = 1.0;
/// Rows are looked at this far beyond the plot area, where the curve's stroke still shows; no
/// farther than kNearPixels, so a piece just outside covers the rows between it and the edge.
inline constexpr long double kRowMargin = kNearPixels;

/** @brief A run of pixel rows, top <= bottom; empty when top > bottom. */
struct Rows {
    double top = std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();

    [[nodiscard]] bool empty() const { return !(top <= bottom); }
};

/**
 * @brief The rows the curve covers in one pixel column: how many of its
 *        pieces pass there, and the rows they cover as separate runs.
 */
struct ColumnRows {
    std::array<Rows, kMaxColumnRuns> runs{}; ///< Runs of rows, apart by more than a row, in order from the top.
    std::size_t run_count = 0;
    int pieces = 0;                          ///< How many pieces pass.
    bool spanned = false;                    ///< Drawn as a bar over each run, in place of its pieces.

    /** @brief Adds rows some piece covers. @param r Not empty. */
    void add(const Rows& r);

    /**
     * @brief Whether rows lie within a tolerance of rows the column shows.
     * @param r Rows, not empty.
     * @param tolerance Pixels any shown row reaches beyond itself.
     */
    [[nodiscard]] bool covers(Rows r, double tolerance) const;
};

/**
 * @brief The pixel columns of a view in a plot area: where their edges lie in
 *        x, and where values lie in rows.
 * @details Column c covers x from edge(c) to edge(c + 1); the edges are the
 *          samples sample_view takes at even indices, exactly.
 */
class ColumnGrid {
public:
    ColumnGrid(const PlotView& view, const PixelRect& area);

    /** @return the number of columns: the plot area's width, rounded up */
    [[nodiscard]] std::size_t count() const { return edges_.size() - 1; }
    /** @return x at a position counted in columns from the left edge (count() is the right edge) */
    [[nodiscard]] double at(long double columns) const;
    /** @return the left edge of column c; edge(count()) is the view's right end */
    [[nodiscard]] double edge(std::size_t c) const { return edges_[c]; }
    /** @return the column holding x: an edge belongs to the column on its right, the view's right end to the last */
    [[nodiscard]] std::size_t column_of(double x) const;
    /** @return the pixel row of a value, unclipped */
    [[nodiscard]] long double row(long double y) const { return bottom_ - (y - y_lo_) * y_scale_; }
    /** @return the value at a pixel row */
    [[nodiscard]] long double value(long double row) const { return y_lo_ + (bottom_ - row) / y_scale_; }
    /** @return the rows of the values from lo to hi, clipped to the plot area and kRowMargin */
    [[nodiscard]] Rows rows(long double lo, long double hi) const;
    /** @return the rows of an interval of values that lie on the plot area itself; empty for the empty interval */
    [[nodiscard]] Rows visible_rows(const interval::Interval& v) const;
    /** @return the highest row looked at: kRowMargin above the plot area */
    [[nodiscard]] long double top_row() const { return top_ - kRowMargin; }
    /** @return the lowest row looked at: kRowMargin below the plot area */
    [[nodiscard]] long double bottom_row() const { return bottom_ + kRowMargin; }
    /** @return the value one pixel row stands for */
    [[nodiscard]] long double row_height() const { return 1 / y_scale_; }

private:
    std::vector<double> edges_;
    long double x_lo_;
    long double x_span_;
    long double unit_;              ///< The width of a column.
    long double columns_per_unit_;
    long double y_lo_;
    long double y_scale_;  ///< Pixels per unit of y.
    long double bottom_;   ///< The plot area's bottom edge.
    long double top_;      ///< Its top edge.
};

/**
 * @brief The rows the curve covers in each column of a view.
 * @details A piece is a run of joined points; a finite point with no joined
 *          neighbour is a piece of one row. Only what lies within the band of
 *          rows counts. Sets which columns are spanned.
 * @return One entry per column.
 */
std::vector<ColumnRows> curve_rows(const Curve& curve, const ColumnGrid& grid);

/**
 * @brief A Span mark over each run of rows of each spanned column, added to the curve's marks in x order.
 * @param rows curve_rows() of the curve.
 */
void mark_spans(Curve& curve, const std::vector<ColumnRows>& rows, const ColumnGrid& grid);

} // namespace calc::plot
