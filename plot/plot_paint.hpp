/**
 * @file plot_paint.hpp
 * @brief Paints a laid-out frame and its overlay into any cairo target: an
 *        image in memory (plot_renderer.hpp) or a window's pixmap.
 * @details Painting measures nothing and decides no place: everything comes
 *          from the FrameLayout (plot_layout.hpp). Coordinates reach cairo only
 *          after clipping in long double, since cairo keeps 24.8 fixed point
 *          internally and a point of a pole branch can lie 10^600 pixels off
 *          the image. The target's transformation is used as it is; image
 *          pixels are its user units.
 */
#pragma once

#include "plot_layout.hpp"
#include "plot_points.hpp"
#include "plot_sampling.hpp"

#include <cairo.h>

#include <span>

namespace calc::plot {

/**
 * @brief Paints a whole frame: background, grid, axes, labels, rings at the
 *        points of interest, and the curve over them with its columns' marks
 *        (or, without a plot, the title and the note).
 * @details Covers every pixel of frame.width × frame.height from (0, 0). The
 *          curve is clipped to the plot area in floating point before cairo
 *          sees it, so values up to ±DBL_MAX stay exact. Rows not proven are
 *          shaded lightly under everything else; strokes proven beyond the
 *          curve are drawn in its style over it; a column with a Span mark is
 *          one bar over its rows, in place of the curve there. The
 *          target's state (source, clip, line settings) is left as it was found.
 * @param curve The curve's points (non-finite ordinates break the line) and
 *        marks. Ignored without a plot.
 * @param points Its zeros, minima, maxima and y-intercept, each ringed where it lies in the plot area.
 */
void paint_frame(cairo_t* cr, const FrameLayout& frame, const Curve& curve, std::span<const PointOfInterest> points);

/**
 * @brief Paints the overlay (trace marker, read-out, rubber band) over a
 *        frame already painted.
 * @details Clipped to the plot area. To move an overlay, restore the frame's
 *          pixels in overlay_damage() of the old overlay, then paint the new
 *          one (its damage tells what to show). The target's state is left
 *          as it was found.
 * @param cr The target, holding the painted frame.
 */
void paint_overlay(cairo_t* cr, const FrameLayout& frame, const Overlay& overlay);

} // namespace calc::plot
