/**
 * @file x_canvas.cpp
 * @brief The plot area's pixmaps and the copies between them.
 */
#include "x_canvas.hpp"

#include <cairo-xlib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace calc {

// Rounds the near edges down and the far edges up, so a partly covered pixel counts: left 2.3 and
// right 5.1 give x 2, w 4.
Box Box::around(const plot::PixelRect& r) {
    const int left = static_cast<int>(std::floor(r.left));
    const int top = static_cast<int>(std::floor(r.top));
    return {left, top, static_cast<int>(std::ceil(r.right())) - left, static_cast<int>(std::ceil(r.bottom())) - top};
}

// Clamps both edges, not the size: x -5, w 20 in a 100-wide image becomes x 0, w 15, and a box
// wholly outside gets a zero side.
Box Box::within(int iw, int ih) const {
    const int left = std::clamp(x, 0, iw);
    const int top = std::clamp(y, 0, ih);
    return {left, top, std::clamp(x + w, 0, iw) - left, std::clamp(y + h, 0, ih) - top};
}

Box Box::intersection(const Box& o) const {
    const int left = std::max(x, o.x);
    const int top = std::max(y, o.y);
    return {left, top, std::max(0, std::min(x + w, o.x + o.w) - left), std::max(0, std::min(y + h, o.y + o.h) - top)};
}

// Above and below take the full width, left and right only the hole's height, so no two overlap. A
// 10x10 box at the origin with a 4x5 hole at (2, 3) gives areas 30, 20, 10 and 20.
std::array<Box, 4> Box::around(const Box& hole) const {
    const Box in = intersection(hole);
    if (in.w <= 0 || in.h <= 0) return {*this, Box{}, Box{}, Box{}};
    return {Box{x, y, w, in.y - y}, Box{x, in.y + in.h, w, y + h - in.y - in.h}, Box{x, in.y, in.x - x, in.h},
            Box{in.x + in.w, in.y, x + w - in.x - in.w, in.h}};
}

XCanvas::XCanvas(Tk_Window area) : area_(area), display_(Tk_Display(area)) {
    XGCValues values{};
    // A copy from a pixmap never needs an exposure event back.
    values.graphics_exposures = False;
    gc_ = Tk_GetGC(area_, GCGraphicsExposures, &values);
}

XCanvas::~XCanvas() {
    drop();
    Tk_FreeGC(display_, gc_);
}

void XCanvas::drop() {
    for (Drawing& layer : layers_) {
        // The surface writes what it still holds into the pixmap as it goes, so it goes first.
        layer.cr.reset();
        layer.surface.reset();
        if (layer.pixmap != None) Tk_FreePixmap(display_, layer.pixmap);
        layer.pixmap = None;
    }
    width_ = height_ = 0;
}

void XCanvas::fit(int width, int height) {
    if (ready() && width == width_ && height == height_) return;
    drop();
    for (Drawing& layer : layers_) {
        layer.pixmap = Tk_GetPixmap(display_, Tk_WindowId(area_), width, height, Tk_Depth(area_));
        layer.surface.reset(cairo_xlib_surface_create(display_, layer.pixmap, Tk_Visual(area_), width, height));
        layer.cr.reset(cairo_create(layer.surface.get()));
        // cairo_create never returns null and takes on a surface's error, so this one check covers
        // both calls.
        if (cairo_status(layer.cr.get()) != CAIRO_STATUS_SUCCESS) {
            // ready() looks only at the first layer, so a failure on the second must release both.
            drop();
            throw std::runtime_error("cannot draw into the window");
        }
    }
    width_ = width;
    height_ = height;
}

void XCanvas::copy_box(Drawable from, Drawable to, const Box& box) const {
    const Box b = box.within(width_, height_);
    // XCopyArea takes unsigned sizes, so a negative one would turn huge.
    if (b.w <= 0 || b.h <= 0) return;
    XCopyArea(display_, from, to, gc_, b.x, b.y, static_cast<unsigned>(b.w), static_cast<unsigned>(b.h), b.x, b.y);
}

// Before fit() the size is 0 x 0, so every box is cut to nothing and no copy is sent.
void XCanvas::copy(Layer from, Layer to, const Box& box) const {
    copy_box(at(from).pixmap, at(to).pixmap, box);
}

void XCanvas::show(Layer from, const Box& box) const {
    if (!ready() || Tk_WindowId(area_) == None) return;
    copy_box(at(from).pixmap, Tk_WindowId(area_), box);
}

}  // namespace calc
