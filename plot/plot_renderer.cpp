/**
 * @file plot_renderer.cpp
 * @brief The image in memory: the painted frame and, on a second image, the
 *        frame with its overlay.
 */
#include "plot_renderer.hpp"

#include "plot_cairo.hpp"

#include <cairo.h>

#include <stdexcept>

namespace calc::plot {

namespace {

/** @brief An image surface and a context drawing into it. */
struct Canvas {
    SurfacePtr surface; ///< The pixels.
    CairoPtr cr;        ///< Draws into them.

    /** @exception std::runtime_error when cairo fails. */
    static Canvas make(int width, int height) {
        Canvas c{SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), nullptr};
        c.cr.reset(cairo_create(c.surface.get()));
        if (cairo_surface_status(c.surface.get()) != CAIRO_STATUS_SUCCESS ||
            cairo_status(c.cr.get()) != CAIRO_STATUS_SUCCESS) {
            throw std::runtime_error("plot: cannot create a " + std::to_string(width) + "x" + std::to_string(height) +
                                     " image");
        }
        return c;
    }
    [[nodiscard]] int width() const { return cairo_image_surface_get_width(surface.get()); }
    [[nodiscard]] int height() const { return cairo_image_surface_get_height(surface.get()); }
};

/** @brief Copies a rectangle of one image into another of the same size. */
void copy_rect(const Canvas& from, const Canvas& to, const PixelRect& r) {
    cairo_save(to.cr.get());
    cairo_set_operator(to.cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(to.cr.get(), from.surface.get(), 0, 0);
    cairo_rectangle(to.cr.get(), r.left, r.top, r.width, r.height);
    cairo_fill(to.cr.get());
    cairo_restore(to.cr.get());
}

} // namespace

/** @brief The renderer's surfaces and what they hold. */
struct PlotRenderer::Impl {
    Canvas base = Canvas::make(1, 1);   ///< The frame.
    std::optional<Canvas> over;         ///< The frame with its overlay; made on first use.
    bool over_current = false;          ///< Whether over holds base's frame (outside over_damage).
    std::optional<PixelRect> damage;    ///< What the overlay in over covers.
    FrameLayout frame;                  ///< The layout of the frame in base.
};

PlotRenderer::PlotRenderer() : impl_(std::make_unique<Impl>()) {}
PlotRenderer::~PlotRenderer() = default;
PlotRenderer::PlotRenderer(PlotRenderer&&) noexcept = default;
PlotRenderer& PlotRenderer::operator=(PlotRenderer&&) noexcept = default;

void PlotRenderer::draw(const FrameLayout& frame, const Curve& curve, std::span<const PointOfInterest> points) {
    Impl& d = *impl_;
    if (d.base.width() != frame.width || d.base.height() != frame.height) {
        d.base = Canvas::make(frame.width, frame.height);
        d.over.reset();
    }
    paint_frame(d.base.cr.get(), frame, curve, points);
    cairo_surface_flush(d.base.surface.get());
    d.frame = frame;
    d.over_current = false;
    d.damage.reset();
}

void PlotRenderer::set_overlay(const Overlay& overlay) {
    Impl& d = *impl_;
    const std::optional<PixelRect> damage = overlay_damage(d.frame, overlay);
    if (!damage && !d.damage) return;  // nothing shown before or now: image() is the frame
    if (!d.over) d.over = Canvas::make(d.base.width(), d.base.height());
    // Restoring what the last overlay covered is far cheaper than copying the whole frame.
    if (!d.over_current) {
        copy_rect(d.base, *d.over, PixelRect{0, 0, static_cast<double>(d.base.width()), static_cast<double>(d.base.height())});
        d.over_current = true;
    } else if (d.damage) {
        copy_rect(d.base, *d.over, *d.damage);
    }
    paint_overlay(d.over->cr.get(), d.frame, overlay);
    cairo_surface_flush(d.over->surface.get());
    d.damage = damage;
}

const FrameLayout& PlotRenderer::frame() const { return impl_->frame; }

PlotImage PlotRenderer::image() const {
    cairo_surface_t* s = impl_->damage ? impl_->over->surface.get() : impl_->base.surface.get();
    return PlotImage{cairo_image_surface_get_data(s), cairo_image_surface_get_width(s),
                     cairo_image_surface_get_height(s), cairo_image_surface_get_stride(s)};
}

bool PlotRenderer::write_png(const std::string& path) const {
    cairo_surface_t* s = impl_->damage ? impl_->over->surface.get() : impl_->base.surface.get();
    return cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace calc::plot
