/**
 * @file plot_columns.cpp
 * @brief Pixel columns of a view and the rows the curve covers in each.
 */
#include "plot_columns.hpp"

#include <algorithm>
#include <cmath>

namespace calc::plot {

void ColumnRows::add(const Rows& r) {
    // The runs stay in order from the top and apart by more than a row: those r reaches join it.
    const auto reaches = [](const Rows& p, const Rows& q) { return p.top <= q.bottom + 1 && q.top <= p.bottom + 1; };
    std::size_t at = 0;
    while (at < run_count && !reaches(runs[at], r) && runs[at].bottom < r.top) ++at;
    if (at < run_count && reaches(runs[at], r)) {
        Rows& joined = runs[at];
        joined = {std::min(joined.top, r.top), std::max(joined.bottom, r.bottom)};
        std::size_t next = at + 1;
        for (; next < run_count && reaches(runs[next], joined); ++next) {
            joined.bottom = std::max(joined.bottom, runs[next].bottom);
        }
        for (std::size_t from = next, to = at + 1; from < run_count; ++from, ++to) runs[to] = runs[from];
        run_count -= next - at - 1;
        return;
    }
    std::array<Rows, kMaxColumnRuns + 1> all{};
    for (std::size_t i = 0; i < run_count; ++i) all[i < at ? i : i + 1] = runs[i];
    all[at] = r;
    std::size_t count = run_count + 1;
    if (count > kMaxColumnRuns) {
        // One run too many: the two closest become one, with the rows between.
        std::size_t closest = 0;
        for (std::size_t i = 1; i + 1 < count; ++i) {
            if (all[i + 1].top - all[i].bottom < all[closest + 1].top - all[closest].bottom) closest = i;
        }
        all[closest].bottom = all[closest + 1].bottom;
        for (std::size_t i = closest + 1; i + 1 < count; ++i) all[i] = all[i + 1];
        --count;
    }
    for (std::size_t i = 0; i < count; ++i) runs[i] = all[i];
    run_count = count;
}

bool ColumnRows::covers(Rows r, double tolerance) const {
    // Down from r's top through the runs, which are in order and apart.
    double reached = r.top;
    for (std::size_t i = 0; i < run_count && runs[i].top - tolerance <= reached; ++i) {
        reached = std::max(reached, runs[i].bottom + tolerance);
    }
    return run_count > 0 && reached >= r.bottom;
}

ColumnGrid::ColumnGrid(const PlotView& view, const PixelRect& area)
    : edges_(static_cast<std::size_t>(std::max(1.0, std::ceil(area.width))) + 1), x_lo_(view.x.lo),
      x_span_(span(view.x)), unit_(x_span_ / static_cast<long double>(count())), columns_per_unit_(1 / unit_),
      y_lo_(view.y.lo), y_scale_(area.height / span(view.y)), bottom_(area.bottom()),
      top_(area.top) {
    for (std::size_t c = 0; c < count(); ++c) edges_[c] = at(static_cast<long double>(c));
    edges_.back() = view.x.hi;  // x_lo + span may miss the end by a rounding
}

double ColumnGrid::at(long double columns) const {
    return static_cast<double>(x_lo_ + unit_ * columns);
}

std::size_t ColumnGrid::column_of(double x) const {
    const std::size_t n = count();
    const long double position = (x - x_lo_) * columns_per_unit_;
    std::size_t c = n - 1;
    if (!(position > 0)) c = 0;
    if (position > 0 && position < static_cast<long double>(n)) c = static_cast<std::size_t>(position);
    // The estimate can miss by one where x lies on an edge; the edges themselves decide.
    while (c > 0 && x < edges_[c]) --c;
    while (c + 1 < n && x >= edges_[c + 1]) ++c;
    return c;
}

Rows ColumnGrid::rows(long double lo, long double hi) const {
    return {static_cast<double>(std::max(row(hi), top_row())), static_cast<double>(std::min(row(lo), bottom_row()))};
}

Rows ColumnGrid::visible_rows(const interval::Interval& v) const {
    if (v.is_empty()) return {};
    return {static_cast<double>(std::max(row(v.hi), top_)), static_cast<double>(std::min(row(v.lo), bottom_))};
}

namespace {

/** @brief Gathers the pieces of a curve column by column, in the order the curve passes. */
class RowGatherer {
public:
    explicit RowGatherer(const ColumnGrid& grid)
        : grid_(grid), columns_(grid.count()), last_piece_(grid.count(), kNone) {}

    /** @brief Where a point of the curve lies: its column and unclipped row. */
    struct At {
        double x;
        double y;
        std::size_t column;
        long double row;
    };

    /**
     * @brief Where a point lies.
     * @param near The column of a point near it: the curve's points mostly stay in
     *        the column of the one before, which spares locating them anew.
     */
    [[nodiscard]] At at(double x, double y, std::size_t near) const {
        const bool stays = near < grid_.count() && x >= grid_.edge(near) && x < grid_.edge(near + 1);
        return {x, y, stays ? near : grid_.column_of(x), grid_.row(y)};
    }

    /** @brief The next piece of the curve begins. */
    void new_piece() {
        flush();
        ++piece_;
    }

    /** @brief A lone point: a piece of one row. */
    void dot(const At& p) { add(p.column, clipped(p.row, p.row)); }

    /** @brief A joined segment of the current piece, p.x <= q.x. */
    void segment(const At& p, const At& q) {
        std::size_t last = q.column;
        if (last > p.column && q.x == grid_.edge(last)) --last;  // touching an edge covers nothing beyond it
        if (last == p.column) {
            add(last, clipped(std::min(p.row, q.row), std::max(p.row, q.row)));
            return;
        }
        const long double slope = (static_cast<long double>(q.y) - p.y) / (static_cast<long double>(q.x) - p.x);
        const auto row_at = [&](double x) { return grid_.row(p.y + slope * (x - static_cast<long double>(p.x))); };
        for (std::size_t c = p.column; c <= last; ++c) {
            const long double a = c == p.column ? p.row : row_at(grid_.edge(c));
            const long double b = c == q.column ? q.row : row_at(grid_.edge(c + 1));
            add(c, clipped(std::min(a, b), std::max(a, b)));
        }
    }

    /** @brief The columns, those to be drawn as one bar marked spanned. */
    std::vector<ColumnRows> take() {
        flush();
        // Painting costs by the piece; beyond so many in all, one bar per column stands for them.
        const bool all = static_cast<std::size_t>(piece_) > kMaxPiecesPerColumn * columns_.size();
        for (ColumnRows& column : columns_) {
            column.spanned = column.pieces > kMaxColumnPieces || (all && column.pieces > 0);
        }
        return std::move(columns_);
    }

private:
    static constexpr long kNone = -1;

    /** @brief Rows from top to bottom, clipped as ColumnGrid::rows() clips. */
    [[nodiscard]] Rows clipped(long double top, long double bottom) const {
        return {static_cast<double>(std::max(top, grid_.top_row())),
                static_cast<double>(std::min(bottom, grid_.bottom_row()))};
    }

    /** @brief Rows of the current piece in column c; gathered while the piece stays in one column. */
    void add(std::size_t c, const Rows& r) {
        if (r.empty()) return;
        if (open_column_ == c) {
            open_ = {std::min(open_.top, r.top), std::max(open_.bottom, r.bottom)};
            return;
        }
        flush();
        open_column_ = c;
        open_ = r;
    }

    /** @brief Hands the rows gathered in the open column to it. */
    void flush() {
        if (open_column_ == kNoColumn) return;
        ColumnRows& column = columns_[open_column_];
        column.add(open_);
        if (last_piece_[open_column_] != piece_) {
            last_piece_[open_column_] = piece_;
            ++column.pieces;
        }
        open_column_ = kNoColumn;
    }

    static constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);

    const ColumnGrid& grid_;
    std::vector<ColumnRows> columns_;
    std::vector<long> last_piece_;  ///< For each column, the piece that last covered rows there.
    long piece_ = 0;
    std::size_t open_column_ = kNoColumn;  ///< Where the current piece is being gathered.
    Rows open_;                            ///< What it covers there so far.
};

} // namespace

std::vector<ColumnRows> curve_rows(const Curve& curve, const ColumnGrid& grid) {
    RowGatherer gather(grid);
    const std::size_t n = std::min(curve.xs.size(), curve.ys.size());
    const auto finite = [&](std::size_t i) { return i < n && std::isfinite(curve.ys[i]); };
    RowGatherer::At previous{0, 0, 0, 0};
    for (std::size_t i = 0; i < n; ++i) {
        if (!finite(i)) {
            gather.new_piece();
            continue;
        }
        const RowGatherer::At here = gather.at(curve.xs[i], curve.ys[i], previous.column);
        if (i > 0 && finite(i - 1)) {
            gather.segment(previous, here);
        } else if (!finite(i + 1)) {
            gather.dot(here);
        }
        previous = here;
    }
    return gather.take();
}

void mark_spans(Curve& curve, const std::vector<ColumnRows>& rows, const ColumnGrid& grid) {
    std::vector<ColumnMark> spans;
    for (std::size_t c = 0; c < rows.size(); ++c) {
        if (!rows[c].spanned) continue;
        for (std::size_t i = 0; i < rows[c].run_count; ++i) {
            const Rows& run = rows[c].runs[i];
            spans.push_back({grid.edge(c), grid.edge(c + 1), static_cast<double>(grid.value(run.bottom)),
                             static_cast<double>(grid.value(run.top)), MarkKind::Span});
        }
    }
    if (spans.empty()) return;
    std::vector<ColumnMark> all(curve.marks.size() + spans.size());
    std::merge(curve.marks.begin(), curve.marks.end(), spans.begin(), spans.end(), all.begin(),
               [](const ColumnMark& p, const ColumnMark& q) { return p.x_lo < q.x_lo; });
    curve.marks = std::move(all);
}

} // namespace calc::plot
