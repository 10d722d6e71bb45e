/**
 * @file plot_style.hpp
 * @brief The plot window's look: colours, stroke widths, fonts and image sizes.
 * @details Everything that decides how a plot looks lives here once, so the
 *          renderer, the tests that find the curve by its colour and the Tk
 *          window around the image agree on it. The colours are the calculator's
 *          dark theme, as the first plot window used them.
 */
#pragma once

#include "theme.hpp"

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
