/**
 * @file plot_layout.hpp
 * @brief Where everything of a frame goes before anything is drawn: the plot
 *        area, the ticks, and a box for every text, measured with the real
 *        fonts; and where the trace marker and the rubber band go over it.
 * @details Layout needs no drawing surface: it is a function of the view, the
 *          image size, the scale and the formula. Painting (plot_paint.hpp)
 *          then draws a laid-out frame into any cairo target.
 */
#pragma once

#include "plot_style.hpp"
#include "plot_ticks.hpp"
#include "plot_view.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calc::plot {

/**
 * @brief What a piece of text on the plot is.
 */
enum class LabelRole {
    Title,   ///< "f(x) = …" at the top.
    XTick,   ///< Label of an x tick.
    YTick,   ///< Label of a y tick.
    XOffset, ///< Offset added to every x tick label.
    YOffset, ///< Offset added to every y tick label.
    XName,   ///< The name of the x axis.
    YName,   ///< The name of the y axis.
    Note,    ///< The note shown instead of a curve (wrapped and centred in its box).
    Readout, ///< The trace read-out's box over the plot (the text inside its padding).
};

/**
 * @brief A piece of text as drawn, with its box in image pixels.
 */
struct LabelBox {
    LabelRole role;
    std::string text; ///< The text drawn (the title possibly shortened).
    double left;
    double top;
    double width;     ///< Width (the font's logical extent).
    double height;    ///< Height (one line of the font, or all lines of the note).

    /** @brief Whether two boxes share any area. */
    [[nodiscard]] bool overlaps(const LabelBox& other) const {
        return left < other.left + other.width && other.left < left + width && top < other.top + other.height &&
               other.top < top + height;
    }
};

/**
 * @brief Everything placed in a frame before anything is drawn.
 */
struct FrameLayout {
    int width = 0;
    int height = 0;
    double scale = 1.0;            ///< Fonts, lines and spacing are this many times their size at 96 DPI.
    bool has_plot = false;         ///< A plot (view, grid, curve); false for a frame with a note only.
    PlotView view{};
    PixelRect area{};              ///< The plot area: where the view maps to (the whole image for a note).
    AxisTicks x_ticks;             ///< Ticks of the x axis (after thinning).
    AxisTicks y_ticks;             ///< Ticks of the y axis (after thinning).
    std::vector<LabelBox> labels;  ///< Every text drawn, none overlapping another.
};

/**
 * @brief The trace marker: a point on the curve and its read-out.
 */
struct Marker {
    Point at;            ///< Data point: x and f(x) as computed; a non-finite y shows only the x line.
    std::string readout; ///< Text drawn beside the marker; empty for none.
};

/**
 * @brief A rubber band being dragged, in image pixels.
 */
struct Band {
    Point a; ///< One corner.
    Point b; ///< The opposite corner.
};

/**
 * @brief What is drawn over a finished frame as the pointer moves.
 * @details Painted on its own (paint_overlay) so that pointer motion redraws
 *          only what it changes. A further kind of mark over the plot belongs
 *          here, with its place in OverlayPlaces and its painting in paint_overlay.
 */
struct Overlay {
    std::optional<Marker> marker; ///< The trace marker, or none.
    std::optional<Band> band;     ///< The rubber band, or none.
};

/**
 * @brief Where the marker's parts go (image pixels).
 */
struct MarkerPlace {
    double guide_x;                 ///< Pixel column of the vertical guide line (its centre).
    std::optional<Point> dot;       ///< Centre of the dot, or none when f(x) is off the view.
    std::optional<LabelBox> readout; ///< The read-out's box (text inside, padding around), or none.
};

/**
 * @brief Where the rubber band goes, in image pixels (clamped to the plot area).
 */
struct BandPlace {
    double left;   ///< Left line's centre.
    double top;    ///< Top line's centre.
    double right;  ///< Right line's centre.
    double bottom; ///< Bottom line's centre.
};

/**
 * @brief The overlay as placed over a frame.
 */
struct OverlayPlaces {
    std::optional<MarkerPlace> marker; ///< None when there is no marker or its x is off the plot area.
    std::optional<BandPlace> band;     ///< None without a band.
};

/**
 * @brief Lays out a frame with a plot.
 * @details The tick steps are thinned until no two labels overlap, measured
 *          with the real font; a text that would leave the image or cover one
 *          placed before it is left out. The title is shortened in the middle
 *          of the formula (pango's ellipsis) when it does not fit. A view whose
 *          ends are not finite and ordered gets no ticks (nothing else breaks).
 * @param view The view, as made by clamp_view().
 * @param size The image size, as made by clamp_image_size().
 * @param formula The formula as typed (UTF-8).
 * @param scale The scale, as made by clamp_scale().
 */
FrameLayout lay_out_frame(const PlotView& view, ImageSize size, std::string_view formula, double scale);

/**
 * @brief Lays out a frame without a plot: the title and a centred note.
 * @param formula The formula as typed.
 * @param note The note, wrapped to the image's width.
 */
FrameLayout lay_out_note(ImageSize size, std::string_view formula, double scale,
                         std::string_view note = kNothingToDraw);

/**
 * @brief Places the overlay over a frame.
 * @param frame The frame (without a plot nothing is placed).
 */
OverlayPlaces place_overlay(const FrameLayout& frame, const Overlay& overlay);

/**
 * @brief The pixels an overlay covers: what must be restored from the frame
 *        when it moves or goes, and painted again.
 * @return The smallest rectangle of whole pixels holding every part (anti-aliased
 *         edges included), or none when nothing is drawn.
 */
std::optional<PixelRect> overlay_damage(const FrameLayout& frame, const Overlay& overlay);

/**
 * @brief Loads the fonts the plot draws with, so that a later first plot does
 *        not pay for the font system's start-up.
 * @details Optional. The first layout of a process otherwise spends a few
 *          milliseconds starting fontconfig and pango; the calculator can call
 *          this once when it is idle after start-up (Tcl_DoWhenIdle), and the
 *          first "Graph" press then costs what later ones do. Loaded fonts stay
 *          loaded for the life of the process.
 * @param scale The scale the windows will use.
 */
void warm_up_text(double scale = 1.0);

} // namespace calc::plot
