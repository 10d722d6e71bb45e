/**
 * @file plot_renderer.hpp
 * @brief Paints laid-out frames into an image in memory: for the tests and
 *        the benchmarks, which need no display.
 * @details The image is a block of 32-bit pixels (cairo's ARGB32). The plot
 *          window paints straight onto its X pixmaps with paint_frame() and
 *          paint_overlay() instead (plot_windows/plot_window.cpp, redraw()).
 */
#pragma once

#include "plot_layout.hpp"
#include "plot_paint.hpp"
#include "plot_sampling.hpp"

#include <bit>
#include <memory>
#include <optional>
#include <string>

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
 * @details Valid until the renderer draws again or is destroyed.
 */
struct PlotImage {
    const unsigned char* pixels; ///< First byte of the top row.
    int width;                   ///< Pixels per row.
    int height;                  ///< Rows.
    int stride;                  ///< Bytes from one row to the next (at least 4 × width).
};

/**
 * @brief An image in memory with the last frame painted into it and its overlay on top.
 * @details A moved-from renderer may only be destroyed or assigned to.
 */
class PlotRenderer {
public:
    /** @brief A renderer with no frame yet (an empty image). */
    PlotRenderer();
    ~PlotRenderer();
    PlotRenderer(PlotRenderer&& other) noexcept;
    PlotRenderer& operator=(PlotRenderer&& other) noexcept;
    PlotRenderer(const PlotRenderer&) = delete;
    PlotRenderer& operator=(const PlotRenderer&) = delete;

    /**
     * @brief Paints a frame; the image takes the frame's size. Removes any overlay.
     * @param curve The curve (ignored for a frame without a plot).
     * @param points The curve's points of interest, ringed.
     * @exception std::runtime_error when cairo cannot create an image of that size.
     */
    void draw(const FrameLayout& frame, const Curve& curve, std::span<const PointOfInterest> points);

    /**
     * @brief Puts an overlay over the last frame, in place of the one before.
     * @details Only the pixels the old and the new overlay cover are touched.
     * @param overlay The overlay; an empty one shows the frame as painted.
     */
    void set_overlay(const Overlay& overlay);

    /** @brief The last frame's layout (what the labels are and where). */
    [[nodiscard]] const FrameLayout& frame() const;

    /** @brief The pixels of the last frame with its overlay. */
    [[nodiscard]] PlotImage image() const;

    /**
     * @brief Writes the image as a PNG file (for documentation and tests).
     * @return True on success.
     */
    [[nodiscard]] bool write_png(const std::string& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_; ///< The surfaces.
};

} // namespace calc::plot
