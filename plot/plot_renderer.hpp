/**
 * @file plot_renderer.hpp
 * @brief Draws a plot (title, grid, axes, tick labels, curve, its points of
 *        interest, trace marker, rubber band) into an image in memory with cairo, text with pango.
 * @details No window system is involved: the image is a block of 32-bit
 *          pixels that the Tk window copies into a photo image. One renderer
 *          serves one plot window for its whole life and keeps its surfaces,
 *          fonts and text layouts between frames.
 *
 *          Showing the image with Tk (the photo is the image of a label or
 *          canvas item):
 *          @code
 *          const PlotImage img = renderer.image();
 *          Tk_PhotoImageBlock block{};
 *          block.pixelPtr = const_cast<unsigned char*>(img.pixels);
 *          block.width = img.width;
 *          block.height = img.height;
 *          block.pitch = img.stride;
 *          block.pixelSize = 4;
 *          block.offset[0] = kPixelOffsets.red;
 *          block.offset[1] = kPixelOffsets.green;
 *          block.offset[2] = kPixelOffsets.blue;
 *          block.offset[3] = kPixelOffsets.alpha;
 *          Tk_PhotoPutBlock(interp, photo, &block, 0, 0, img.width, img.height, TK_PHOTO_COMPOSITE_SET);
 *          @endcode
 */
#pragma once

#include "plot_points.hpp"
#include "plot_sampling.hpp"
#include "plot_style.hpp"
#include "plot_ticks.hpp"
#include "plot_view.hpp"

#include <bit>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calc::plot {

/**
 * @brief Where each channel of a pixel lies within its 4 bytes.
 * @details The image is cairo's ARGB32: one native-endian 32-bit word per
 *          pixel, alpha in the top byte. Every pixel is opaque, so the
 *          premultiplied values are the plain colour.
 */
struct PixelOffsets {
    int red;   ///< Byte offset of red.
    int green; ///< Byte offset of green.
    int blue;  ///< Byte offset of blue.
    int alpha; ///< Byte offset of alpha (always 255).
};

/// The channel offsets on this machine: B, G, R, A in memory on little-endian.
inline constexpr PixelOffsets kPixelOffsets =
    std::endian::native == std::endian::little ? PixelOffsets{2, 1, 0, 3} : PixelOffsets{1, 2, 3, 0};

/**
 * @brief A read-only view of the rendered pixels.
 * @details Valid until the renderer draws again, is resized or destroyed.
 */
struct PlotImage {
    const unsigned char* pixels; ///< First byte of the top row.
    int width;                   ///< Pixels per row.
    int height;                  ///< Rows.
    int stride;                  ///< Bytes from one row to the next (at least 4 × width).
};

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
    Note,    ///< The note shown instead of a curve.
};

/**
 * @brief A piece of text as drawn, with its box in image pixels.
 */
struct LabelBox {
    LabelRole role;   ///< What it is.
    std::string text; ///< The text drawn (the title possibly shortened).
    double left;      ///< Left edge.
    double top;       ///< Top edge.
    double width;     ///< Width (the font's logical extent).
    double height;    ///< Height (one line of the font).

    /**
     * @brief Whether two boxes share any area.
     * @param other The other box.
     * @return True when they overlap.
     */
    [[nodiscard]] bool overlaps(const LabelBox& other) const {
        return left < other.left + other.width && other.left < left + width && top < other.top + other.height &&
               other.top < top + height;
    }
};

/**
 * @brief Everything placed in a frame before anything is drawn.
 */
struct FrameLayout {
    int width = 0;                 ///< Image width.
    int height = 0;                ///< Image height.
    PlotView view{};               ///< The view drawn.
    PixelRect area{};              ///< The plot area: where the view maps to.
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
 * @brief Loads the fonts the plot draws with, so that a later first plot does
 *        not pay for the font system's start-up.
 * @details Optional. The first renderer of a process otherwise spends a few
 *          milliseconds starting fontconfig and pango; the calculator can call
 *          this once when it is idle after start-up (Tcl_DoWhenIdle), and the
 *          first "Graph" press then costs what later ones do. Loaded fonts stay
 *          loaded for the life of the process (of this thread).
 */
void warm_up_text();

/**
 * @brief Renders plots into an image buffer it owns.
 * @details A moved-from renderer may only be destroyed or assigned to.
 *          Usage per frame: layout() to learn the plot area for a view (the
 *          samples are taken for its width), then draw() with the curve.
 *          set_overlay() adds the marker and band on top of the last frame
 *          without drawing it again, which keeps pointer motion cheap. The
 *          first renderer of a process pays the font system's start-up;
 *          later ones share the loaded fonts.
 */
class PlotRenderer {
public:
    /**
     * @brief A renderer with an image of the given size.
     * @param width Image width; clamped to kMinWidth..kMaxSide.
     * @param height Image height; clamped to kMinHeight..kMaxSide.
     * @exception std::runtime_error when cairo cannot create the image.
     */
    explicit PlotRenderer(int width = kDefaultWidth, int height = kDefaultHeight);
    /** @brief Frees the surfaces and layouts; the process's loaded fonts stay for the next renderer. */
    ~PlotRenderer();
    /** @brief Takes over another renderer's image and fonts. @param other The renderer left empty. */
    PlotRenderer(PlotRenderer&& other) noexcept;
    /** @brief Takes over another renderer's image and fonts. @param other The renderer left empty. @return This. */
    PlotRenderer& operator=(PlotRenderer&& other) noexcept;
    PlotRenderer(const PlotRenderer&) = delete;
    PlotRenderer& operator=(const PlotRenderer&) = delete;

    /**
     * @brief Changes the image size; the next layout() and draw() use it.
     * @param width New width; clamped as in the constructor.
     * @param height New height; clamped as in the constructor.
     * @exception std::runtime_error when cairo cannot create the image.
     */
    void resize(int width, int height);

    /** @brief Image width. @return Pixels. */
    [[nodiscard]] int width() const;
    /** @brief Image height. @return Pixels. */
    [[nodiscard]] int height() const;

    /**
     * @brief Places title, ticks, labels and plot area for a view.
     * @details The tick steps are thinned until no two labels overlap,
     *          measured with the real font. The result is kept, so a draw()
     *          of the same view and formula does not lay it out again.
     * @param view The view; its ends must be finite with lo < hi.
     * @param formula The formula as typed (UTF-8); the title is shortened in
     *        the middle with "…" when it does not fit.
     * @return The layout, valid until the next call that changes it.
     */
    const FrameLayout& layout(const PlotView& view, std::string_view formula);

    /**
     * @brief Draws a frame: background, grid, axes, labels, rings at the
     *        points of interest, and the curve over them.
     * @details The curve is clipped to the plot area in floating point before
     *          cairo sees it, so values up to ±DBL_MAX stay exact. Removes
     *          any overlay.
     * @param view The view.
     * @param formula The formula as typed.
     * @param curve The curve's points; non-finite ordinates break the line.
     * @param points Points of interest, each ringed where it lies in the plot area.
     */
    void draw(const PlotView& view, std::string_view formula, const Curve& curve,
              std::span<const PointOfInterest> points = {});

    /**
     * @brief Draws a frame without a plot: the title and a centred note.
     * @param formula The formula as typed.
     * @param note The note.
     */
    void draw_note(std::string_view formula, std::string_view note = kNothingToDraw);

    /**
     * @brief Puts a trace marker and/or a rubber band over the last frame.
     * @details Both are clipped to the plot area. Passing neither shows the
     *          frame as drawn.
     * @param marker The marker, or none.
     * @param band The rubber band, or none.
     */
    void set_overlay(const std::optional<Marker>& marker, const std::optional<Band>& band);

    /**
     * @brief The last frame's layout (what the labels are and where).
     * @return The layout.
     */
    [[nodiscard]] const FrameLayout& frame() const;

    /**
     * @brief The pixels of the last frame with its overlay.
     * @return A view of the image.
     */
    [[nodiscard]] PlotImage image() const;

    /**
     * @brief Writes the image as a PNG file (for documentation and tests).
     * @param path The file to write.
     * @return True on success.
     */
    [[nodiscard]] bool write_png(const std::string& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_; ///< Cairo and pango state, kept between frames.
};

} // namespace calc::plot
