/**
 * @file plot_style.hpp
 * @brief The plot window's look: colours, stroke widths, fonts and image sizes.
 * @details Everything that decides how a plot looks lives here once, so the
 *          layout, the painting, the tests that find the curve by its colour
 *          and the Tk window around the image agree on it. The colours are the
 *          calculator's dark theme, as the first plot window used them. Sizes
 *          in pixels are those of a 96 DPI screen (scale 1); at scale s they
 *          are drawn s times as large, so they keep their size on the screen.
 */
#pragma once

#include "theme.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace calc::plot {

/// The plot's colours are the calculator's theme.
using Rgb = theme::Colour;

/// Around the plot area: behind the title, the tick labels and the axis names.
inline constexpr Rgb kOuterColour = theme::kWindow;
/// Inside the plot area, behind grid and curve.
inline constexpr Rgb kPlotColour = theme::kPlotArea;
/// Grid lines at the ticks.
inline constexpr Rgb kGridColour = theme::kGrid;
/// The lines x = 0 and y = 0.
inline constexpr Rgb kZeroLineColour = theme::kZeroLine;
/// Axis lines and tick marks.
inline constexpr Rgb kAxisColour = theme::kAxis;
/// Title, tick labels, axis names and the trace read-out.
inline constexpr Rgb kTextColour = theme::kText;
/// The curve and the trace marker.
inline constexpr Rgb kCurveColour = theme::kGreen;
/// The note shown instead of a curve.
inline constexpr Rgb kNoteColour = theme::kDimText;
/// The rubber band while a zoom rectangle is dragged.
inline constexpr Rgb kBandColour = theme::kGold;
/// Behind the trace read-out, so it stays legible over grid and curve.
inline constexpr Rgb kReadoutBoxColour = theme::kReadoutBox;

/// Width of the curve in pixels.
inline constexpr double kCurveWidth = 2.0;
/// Opacity of the curve's colour where a column's rows are not proven: a light shade, never a line.
inline constexpr double kUnprovenAlpha = 0.3;
/**
 * @brief Width of the plot's thin lines (grid, axes, tick marks, guide, band)
 *        at a scale: whole pixels, so they stay crisp.
 * @return The width in pixels, at least 1.
 */
inline double hairline_width(double scale) { return std::max(1.0, std::round(scale)); }
/// Length of a tick mark outside the plot area, in pixels.
inline constexpr double kTickLength = 5.0;
/// Radius of the trace marker's dot, in pixels.
inline constexpr double kMarkerRadius = 4.5;
/// Width of the ring around the marker's dot, in pixels.
inline constexpr double kMarkerRing = 1.5;
/// Space between the read-out's text and its box, in pixels.
inline constexpr double kReadoutPad = 4.0;

/// Font families tried in order; the desktop's sans font when DejaVu is missing.
inline constexpr std::string_view kFontFamilies = theme::kPlotFamilies;
/// Size of the title, in pixels.
inline constexpr int kTitleFontPixels = 15;
/// Weight of the title on the usual 100..900 scale (700: bold, as the first plot window had it).
inline constexpr int kTitleWeight = 700;
/// Size of tick labels, offsets, axis names and the read-out, in pixels.
inline constexpr int kLabelFontPixels = 12;
/// Size of the note shown when there is nothing to draw, in pixels.
inline constexpr int kNoteFontPixels = 14;

/// Image width the window opens with.
inline constexpr int kDefaultWidth = 640;
/// Image height the window opens with.
inline constexpr int kDefaultHeight = 440;
/// Narrowest image drawn; a smaller request is drawn at this width.
inline constexpr int kMinWidth = 320;
/// Lowest image drawn; a smaller request is drawn at this height.
inline constexpr int kMinHeight = 240;
/// Widest and highest image drawn (beyond any screen), so a bogus size cannot exhaust memory.
inline constexpr int kMaxSide = 8192;

/// The smallest scale: an ordinary screen of 96 DPI.
inline constexpr double kMinScale = 1.0;
/// The largest scale drawn; a larger request is drawn at this one.
inline constexpr double kMaxScale = 4.0;

/**
 * @brief A scale the plot can draw at.
 * @param scale How many times larger than at 96 DPI fonts, lines and spacing
 *        are drawn (the calculator's step from the screen's DPI: 1, 1.5, 2, …).
 * @return The scale within kMinScale..kMaxScale; 1 for one that is not a number.
 */
constexpr double clamp_scale(double scale) {
    if (!(scale == scale)) return kMinScale;  // not a number
    return scale < kMinScale ? kMinScale : scale > kMaxScale ? kMaxScale : scale;
}

/** @brief An image size in pixels. */
struct ImageSize {
    int width;
    int height;

    /** @brief Whether two sizes are equal. */
    constexpr bool operator==(const ImageSize&) const = default;
};

/**
 * @brief A length at 96 DPI in pixels of a scale, rounded to whole pixels.
 * @param pixels The length at scale 1.
 * @param scale The scale (see clamp_scale()).
 */
constexpr int scaled_pixels(int pixels, double scale) {
    return static_cast<int>(clamp_scale(scale) * pixels + 0.5);
}

/**
 * @brief The size the window's image opens with.
 * @return kDefaultWidth × kDefaultHeight at that scale.
 */
constexpr ImageSize default_image_size(double scale) {
    return ImageSize{scaled_pixels(kDefaultWidth, scale), scaled_pixels(kDefaultHeight, scale)};
}

/**
 * @brief The smallest image drawn (the window's minimum size, without its status line).
 * @return kMinWidth × kMinHeight at that scale.
 */
constexpr ImageSize min_image_size(double scale) {
    return ImageSize{scaled_pixels(kMinWidth, scale), scaled_pixels(kMinHeight, scale)};
}

/**
 * @brief The image size drawn for a requested one.
 * @return The size, within min_image_size(scale) .. kMaxSide.
 */
constexpr ImageSize clamp_image_size(int width, int height, double scale) {
    const ImageSize least = min_image_size(scale);
    const auto clamp = [](int v, int lo) { return v < lo ? lo : v > kMaxSide ? kMaxSide : v; };
    return ImageSize{clamp(width, least.width), clamp(height, least.height)};
}

/// Printed before the formula in the title.
inline constexpr std::string_view kTitlePrefix = "f(x) = ";
/// Stands for the middle of a long formula, left out of the title.
inline constexpr std::string_view kEllipsis = "…";
/// Shown instead of a curve when no sample is finite.
inline constexpr std::string_view kNothingToDraw = "Nothing to draw: the formula has no finite value at any sample.";
/// Name written under the x axis.
inline constexpr std::string_view kXAxisName = "x";
/// Name written above the y axis.
inline constexpr std::string_view kYAxisName = "y";

} // namespace calc::plot
