/**
 * @file plot_view.hpp
 * @brief What region of the plane a plot shows, how it maps to pixels, and how
 *        the user moves it: zoom about the pointer, drag, rubber band, keys.
 * @details Pure functions on plain structs, free of any window system, so the
 *          Tk window only turns its events into calls and these can be tested
 *          without a display. Every function that returns a view returns one
 *          that doubles can still draw: never so narrow that neighbouring pixel
 *          columns would share an x (a zoom stops at that width instead), never
 *          reaching beyond the largest finite double (a zoom out or pan stops
 *          there). Spans are computed in long double, because hi - lo of two
 *          finite doubles can overflow.
 */
#pragma once

#include <optional>

namespace calc::plot {

/**
 * @brief One axis of a view: the values at its two ends.
 * @details lo < hi, both finite.
 */
struct Range {
    double lo; ///< Value at the left (x) or bottom (y) edge of the plot area.
    double hi; ///< Value at the right (x) or top (y) edge of the plot area.

    /** @brief Whether both ends are equal (to the last bit, but 0 equals -0). */
    bool operator==(const Range&) const = default;
};

/**
 * @brief The rectangle of the plane that is shown.
 */
struct PlotView {
    Range x; ///< Horizontal axis.
    Range y; ///< Vertical axis.

    /** @brief Whether both axes are equal. */
    bool operator==(const PlotView&) const = default;
};

/**
 * @brief A point, in pixels of the image or in data units depending on use.
 */
struct Point {
    double x; ///< Horizontal coordinate.
    double y; ///< Vertical coordinate (pixels grow downwards, data upwards).
};

/**
 * @brief The plot area inside the image, in pixels: where the view is drawn.
 * @details Its left and top edges lie on whole pixels, so pixel column c of
 *          the plot covers left + c .. left + c + 1.
 */
struct PixelRect {
    double left;   ///< x of the left edge.
    double top;    ///< y of the top edge.
    double width;  ///< Width, positive.
    double height; ///< Height, positive.

    /** @brief x of the right edge. @return left + width */
    [[nodiscard]] double right() const { return left + width; }
    /** @brief y of the bottom edge. @return top + height */
    [[nodiscard]] double bottom() const { return top + height; }
    /**
     * @brief Whether a pixel position lies on the plot area (edges included).
     * @param p The position in image pixels.
     */
    [[nodiscard]] bool contains(Point p) const {
        return p.x >= left && p.x <= right() && p.y >= top && p.y <= bottom();
    }
};

/// Each wheel notch zooms in (or out) by this factor about the pointer.
inline constexpr double kWheelZoomStep = 1.25;
/// A rubber band narrower or lower than this many pixels is a click, not a zoom.
inline constexpr double kMinBandPixels = 5.0;
/// The narrowest view leaves at least this many representable doubles per pixel
/// column, so that resampling at two points per column and the continuity
/// bisection between them still see distinct x values.
inline constexpr double kMinUlpsPerPixel = 8.0;

/**
 * @brief The steps the keyboard offers: a zoom by 1.5 about the centre, or a
 *        pan by a tenth of the view.
 */
enum class PlotKey {
    ZoomIn,   ///< "+": zoom in about the centre.
    ZoomOut,  ///< "-": zoom out about the centre.
    PanLeft,  ///< Left arrow: show what lies to the left.
    PanRight, ///< Right arrow: show what lies to the right.
    PanUp,    ///< Up arrow: show what lies above.
    PanDown,  ///< Down arrow: show what lies below.
};

/**
 * @brief A value as the nearest finite double: beyond ±DBL_MAX it is ±DBL_MAX.
 * @param v The value, not a number only if the caller accepts one back.
 */
double clamp_finite(long double v);

/**
 * @brief The width of an axis, exact even where hi - lo overflows a double.
 * @return r.hi - r.lo in long double.
 */
long double span(const Range& r);

/**
 * @brief Pixel position of a data point.
 * @details Exact to a small fraction of a pixel at any zoom; a point so far
 *          off the view that its pixel position exceeds a double comes back as
 *          an infinity (the renderer works in long double and clips first).
 * @param area The plot area it is drawn in.
 * @param data The point in data units.
 * @return The point in image pixels.
 */
Point to_pixel(const PlotView& view, const PixelRect& area, Point data);

/**
 * @brief Data coordinates under a pixel position.
 * @param area The plot area it is drawn in.
 * @param pixel The position in image pixels; outside the area it extrapolates.
 * @return The point in data units, clamped to the finite doubles.
 */
Point to_data(const PlotView& view, const PixelRect& area, Point pixel);

/**
 * @brief The nearest view that doubles can draw in this plot area.
 * @details Widens an axis narrower than kMinUlpsPerPixel doubles per pixel
 *          about its centre, narrows one wider than the finite doubles, and
 *          shifts one that sticks out beyond ±DBL_MAX back inside. Ends given
 *          in the wrong order are swapped.
 * @param view The wanted view; its ends must be finite.
 */
PlotView clamp_view(const PlotView& view, const PixelRect& area);

/**
 * @brief Zooms about a pixel position, which stays over the same data point.
 * @details A factor above 1 zooms in. When the result would be narrower than
 *          doubles can draw, or wider than they can hold, the step stops at
 *          that limit (the point under the pointer still stays put as far as
 *          possible).
 * @param pixel The fixed position, in image pixels (the pointer).
 * @param factor_x Zoom factor of the x axis, positive (1: unchanged).
 * @param factor_y Zoom factor of the y axis, positive (1: unchanged).
 */
PlotView zoom_about(const PlotView& view, const PixelRect& area, Point pixel, double factor_x, double factor_y);

/**
 * @brief The view of the same widths that shows a data point at a pixel position.
 * @details How a zoom keeps the point under the pointer when the plot area
 *          itself moves with the new view (its axis labels take another
 *          width): the view is placed again over the new area. The result is
 *          made drawable by clamp_view(), which may move it at the limits of
 *          the doubles.
 * @param view The view whose widths are kept.
 * @param area The plot area it will be drawn in.
 * @param pixel The position, in image pixels.
 * @param data The point that should lie there.
 * @return The view.
 */
PlotView place_point(const PlotView& view, const PixelRect& area, Point pixel, Point data);

/**
 * @brief Moves the content by a pixel delta, as a drag does.
 * @details The data point under the pointer follows the pointer; at the edge
 *          of the finite doubles the view stops.
 * @param dx Pointer movement to the right, in pixels.
 * @param dy Pointer movement downwards, in pixels.
 */
PlotView pan_by(const PlotView& view, const PixelRect& area, double dx, double dy);

/**
 * @brief The view of a rectangle dragged with the pointer (rubber band).
 * @details Corners outside the plot area count as on its edge.
 * @param a One corner, in image pixels.
 * @return The view of the rectangle, or std::nullopt when it is less than
 *         kMinBandPixels wide or high (a click or a wobble, not a zoom).
 */
std::optional<PlotView> zoom_to_rect(const PlotView& view, const PixelRect& area, Point a, Point b);

/**
 * @brief One keyboard step: zoom about a position, or pan by a share of the view.
 * @param about Where a zoom key keeps its point, in image pixels (the pointer
 *        over the plot); none for the plot area's centre. Pans ignore it.
 */
PlotView key_step(const PlotView& view, const PixelRect& area, PlotKey key, std::optional<Point> about = std::nullopt);

/**
 * @brief Whether a key zooms (and so keeps a point in place) rather than pans.
 */
bool zooms(PlotKey key);

} // namespace calc::plot
