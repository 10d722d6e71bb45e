/**
 * @file plot_session.hpp
 * @brief One plot window's model: the formula, the view, the sampled curve,
 *        the frame's layout and the overlay, driven by the window's events.
 * @details The Tk window owns one PlotSession per window and maps its events
 *          to these calls, then shows the result: either image() (painted on
 *          demand into memory), or frame(), curve(), points() and overlay()
 *          painted with paint_frame() and paint_overlay() onto its own cairo surface.
 *
 *          | Event                          | Call                                   |
 *          |--------------------------------|----------------------------------------|
 *          | "Graph" pressed                | constructor, with the key's samples    |
 *          | window resized (Configure)     | resize(width, height)                  |
 *          | wheel up / down (Button-4/5)   | wheel(pointer, +1 / -1)                |
 *          | drag (B1-Motion)               | drag(dx, dy) with the motion since the last event |
 *          | rubber band being dragged      | set_band(Band{start, pointer})         |
 *          | rubber band released           | zoom_to_band(start, pointer)           |
 *          | "+" / "-" / arrow keys         | key(PlotKey::…)                        |
 *          | Escape, double-click, "Reset"  | reset()                                |
 *          | pointer motion (Motion)        | trace(pointer): marker and read-out, snapped to a point of interest near it |
 *          | pointer leaves (Leave)         | end_trace()                            |
 *
 *          Pointer positions are image pixels as real numbers: Tk's %x and %y
 *          name a pixel, whose centre is (%x + 0.5, %y + 0.5). The plot area
 *          for hit tests is plot_area(); the image should not be shown smaller
 *          than min_image_size(scale()) (wm minsize).
 *
 *          Every call that changes the view samples the formula again over the
 *          new view, so the curve is exact at any zoom; with the formula's
 *          enclosures each view is proven (plot_proof.hpp) and its points
 *          found (plot_points.hpp) within one WorkBudget. When the formula throws
 *          (std::exception), the call lets it through and the session keeps
 *          the view and frame it had. A view whose ends are not finite is
 *          refused (nothing changes); any other is first made drawable by
 *          clamp_view(). When no sample of the first view is finite, the frame
 *          shows a note and the navigation calls do nothing.
 */
#pragma once

#include "plot_points.hpp"
#include "plot_renderer.hpp"
#include "plot_sampling.hpp"
#include "plot_view.hpp"

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace calc::plot {

/**
 * @brief The state of one plot window, free of any window system.
 */
class PlotSession {
public:
    /**
     * @brief Shows the first view of a formula from the samples already computed.
     * @details The curve is drawn through exactly these samples (with the
     *          continuity between neighbours checked by evaluating @p f
     *          between them); x spans the samples and y follows their bulk.
     * @param formula The formula as typed, for the title (UTF-8).
     * @param f The formula in batches, at points and (when known) over
     *        intervals; kept and called on every change of view.
     * @param xs The samples' abscissas (the "Graph" key's 1000 from -10 to 10).
     * @param ys The formula's values there.
     * @param width Image width (clamped by clamp_image_size()).
     * @param scale The screen's scale (clamped by clamp_scale()): fonts, lines
     *        and spacing are drawn this many times their size at 96 DPI.
     * @param budget The work each view may take.
     * @exception Whatever @p f throws.
     */
    PlotSession(std::string formula, PlotFormula f, std::span<const double> xs, std::span<const double> ys,
                int width = kDefaultWidth, int height = kDefaultHeight, double scale = 1.0, WorkBudget budget = {});

    /** @brief The formula as typed. */
    [[nodiscard]] const std::string& formula() const { return formula_; }
    /** @brief Whether a plot is shown (false: the note that nothing is finite). */
    [[nodiscard]] bool has_plot() const { return home_.has_value(); }
    /** @brief The view shown (meaningless without a plot). */
    [[nodiscard]] const PlotView& view() const { return view_; }
    /** @brief The first view, which reset() returns to; none without a plot. */
    [[nodiscard]] const std::optional<PlotView>& home() const { return home_; }
    /** @brief Where the view is drawn in the image; for mapping the pointer. */
    [[nodiscard]] const PixelRect& plot_area() const { return frame_.area; }
    /** @brief The curve shown. */
    [[nodiscard]] const Curve& curve() const { return curve_; }
    /** @brief The zeros, minima, maxima and y-intercept of the view shown, in x order (paint_frame() rings them). */
    [[nodiscard]] const std::vector<PointOfInterest>& points() const { return points_.points; }
    /** @brief Stretches of the view's x where points may lie that were not proven in time. */
    [[nodiscard]] const std::vector<Range>& unproven() const { return points_.unproven; }
    /** @brief The frame's layout: size, plot area, ticks and every text with its box. */
    [[nodiscard]] const FrameLayout& frame() const { return frame_; }
    /** @brief What is drawn over the frame: the trace marker and the rubber band. */
    [[nodiscard]] const Overlay& overlay() const { return overlay_; }
    /** @brief The scale drawn at. */
    [[nodiscard]] double scale() const { return scale_; }

    /**
     * @brief The frame with its overlay as an image in memory, painted when asked for.
     * @return The pixels, valid until the next call on the session.
     * @exception std::runtime_error when cairo cannot create the image.
     */
    [[nodiscard]] PlotImage image() const { return painted().image(); }
    /**
     * @brief The renderer holding image(), for PNG output.
     * @exception std::runtime_error when cairo cannot create the image.
     */
    [[nodiscard]] const PlotRenderer& renderer() const { return painted(); }

    /**
     * @brief Follows a new window size: same view, sampled for the new width.
     * @details When the formula throws, the frame still takes the new size and
     *          shows the curve sampled before.
     * @exception Whatever the formula throws.
     */
    void resize(int width, int height);

    /**
     * @brief Wheel zoom about the pointer.
     * @param pointer Pointer position in image pixels.
     * @param notches Wheel notches; positive zooms in by kWheelZoomStep each.
     * @exception Whatever the formula throws.
     */
    void wheel(Point pointer, double notches);

    /**
     * @brief Pans with the pointer.
     * @param dx Pointer motion to the right since the last call, in pixels.
     * @param dy Pointer motion downwards since the last call, in pixels.
     * @exception Whatever the formula throws.
     */
    void drag(double dx, double dy);

    /** @brief Shows the rubber band while it is dragged (or hides it). @param band In image pixels, or none. */
    void set_band(const std::optional<Band>& band);

    /**
     * @brief Zooms to the rubber band's rectangle and hides the band.
     * @param a Where the drag started, in image pixels.
     * @param b Where it ended.
     * @return False when the rectangle was too small to be meant as a zoom.
     * @exception Whatever the formula throws.
     */
    bool zoom_to_band(Point a, Point b);

    /**
     * @brief One keyboard step.
     * @param key The key.
     * @param pointer The pointer over the plot, in image pixels: a zoom key
     *        zooms about it as the wheel does; without one, about the plot
     *        area's centre.
     * @exception Whatever the formula throws.
     */
    void key(PlotKey key, std::optional<Point> pointer = std::nullopt);

    /** @brief Returns to the first view. @exception Whatever the formula throws. */
    void reset();

    /**
     * @brief Shows a given view, made drawable by clamp_view(); one with an end
     *        that is not finite is refused.
     * @exception Whatever the formula throws.
     */
    void show(const PlotView& view);

    /**
     * @brief Traces the curve at the pointer's x: marker at (x, f(x)) with x
     *        as the read-out shows it and f computed there, and the read-out.
     * @details Within kSnapPixels of a point of interest the marker sits on
     *          the point and the read-out names it with every digit of x and
     *          f(x) ("minimum   x = …   f(x) = …"). Elsewhere over a stretch
     *          whose points are not proven, the read-out ends with kUnprovenNote.
     * @param pointer Pointer position in image pixels.
     * @param readout_in_image Whether the read-out is also drawn beside the marker.
     * @return The read-out "x = …   f(x) = …", or none when the pointer is off
     *         the plot area (the marker is then removed).
     * @exception Whatever the formula throws.
     */
    std::optional<std::string> trace(Point pointer, bool readout_in_image = true);

    /** @brief Removes the trace marker. */
    void end_trace();

private:
    /**
     * @brief The point of interest the pointer is on, if any.
     * @param pointer Pointer position in image pixels.
     * @return The nearest point within kSnapPixels in the plot area, or null.
     */
    [[nodiscard]] const PointOfInterest* nearest_point(Point pointer) const;

    /** @brief A data point that a zoom keeps at a pixel position. */
    struct Anchor {
        Point pixel; ///< In image pixels.
        Point data;  ///< In data units.
    };

    /**
     * @brief Samples and lays out a view; commits it only when that succeeded.
     * @param force Draw even when the view is the one shown (after a resize).
     * @param anchor A point that stays at its pixel in the new plot area, if any.
     */
    void go_to(const PlotView& view, bool force, std::optional<Anchor> anchor = std::nullopt);

    /** @brief The drawable view nearest a wanted one, with its layout; an anchor keeps its pixel. */
    std::pair<PlotView, FrameLayout> settle(const PlotView& wanted, std::optional<Anchor> anchor) const;

    /** @brief The point under a pixel position of the view shown, to keep there. */
    [[nodiscard]] Anchor anchor_at(Point pixel) const { return {pixel, to_data(view_, plot_area(), pixel)}; }

    /** @brief The renderer with the current frame and overlay painted. */
    const PlotRenderer& painted() const;

    /** @brief The frame changed: paint it again when next shown. */
    void frame_changed() { frame_painted_ = false; }

    std::string formula_;           ///< The formula as typed.
    PlotFormula f_;
    WorkBudget budget_;             ///< What each view may take.
    double scale_;                  ///< Fonts, lines and spacing relative to 96 DPI.
    ImageSize size_;
    std::optional<PlotView> home_;  ///< The first view; none when nothing is finite.
    PlotView view_{};               ///< The view shown.
    Curve curve_;                   ///< The curve shown.
    FoundPoints points_;            ///< Its points of interest.
    FrameLayout frame_;             ///< The frame's layout.
    Overlay overlay_;               ///< The trace marker and the rubber band.
    mutable PlotRenderer renderer_; ///< The image, painted on demand.
    mutable bool frame_painted_ = false;   ///< Whether renderer_ holds frame_.
    mutable bool overlay_painted_ = false; ///< Whether renderer_ holds overlay_ over it.
};

} // namespace calc::plot
