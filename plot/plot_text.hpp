/**
 * @file plot_text.hpp
 * @brief The plot's text with pango: measuring, shortening in the middle and
 *        drawing, in the plot's three fonts at any scale.
 * @details Used by the layout and the painting of calc_plot only. The pango
 *          context, the font descriptions and the layouts are made once per
 *          process on first use and shared by every plot window: the plot is
 *          drawn on one thread, the one that runs the windows. Text is shaped
 *          for no particular surface (grey anti-aliasing, slight hinting, whole
 *          pixel advances), so what the layout measured is what any cairo
 *          target, an image in memory or a window's pixmap, shows.
 */
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>

namespace calc::plot::text {

/** @brief Which font a text uses. */
enum class Font { Title, Label, Note };

/** @brief Size of a text in pixels (logical extent, one line of the font high). */
struct TextSize {
    double width;
    double height;
};

/**
 * @brief Size of a text on one line.
 * @param text UTF-8 text.
 * @param scale The plot's scale; the font's pixel size is multiplied by it.
 */
TextSize measure(Font font, std::string_view text, double scale);

/** @brief A text as shortened to fit. */
struct Shortened {
    std::string text; ///< The text shown, with "…" where pango left characters out.
    TextSize size;
};

/**
 * @brief A text shortened in the middle by pango until it fits a width.
 * @param text UTF-8 text.
 * @param room The width available, in pixels.
 * @return The text as shown; the whole text when it fits.
 */
Shortened shorten_middle(Font font, std::string_view text, double room, double scale);

/** @brief Where wrapped lines lie within the width they were wrapped at. */
struct Wrapped {
    double left;   ///< Left edge of the widest line, from the room's left edge.
    TextSize size; ///< Size of all lines together.
};

/**
 * @brief Size of a text wrapped at word boundaries to a width, lines centred.
 * @param text UTF-8 text.
 * @param room The width lines are wrapped at.
 * @return The box of the wrapped lines.
 */
Wrapped measure_wrapped(Font font, std::string_view text, double room, double scale);

/**
 * @brief Draws a text with its logical box's top-left corner at a point.
 * @param cr Target, with the colour set.
 * @param text UTF-8 text.
 */
void draw(cairo_t* cr, Font font, std::string_view text, double left, double top, double scale);

/**
 * @brief Draws a text wrapped as measure_wrapped() did, into the box it returned.
 * @param cr Target, with the colour set.
 * @param text UTF-8 text.
 */
void draw_wrapped(cairo_t* cr, Font font, std::string_view text, double left, double top, double width,
                  double scale);

/**
 * @brief Loads the fonts and glyphs the plot uses at a scale.
 */
void warm_up(double scale);

} // namespace calc::plot::text
