/**
 * @file x_canvas.hpp
 * @brief The plot area's drawing surface on the X server: the frame in one
 *        pixmap, the frame with its overlay in a second, both drawn by cairo,
 *        and the copies between them and to the window.
 */
#pragma once

#include "plot_cairo.hpp"
#include "plot_view.hpp"

#include <tk.h>

#include <array>

namespace calc {

/** @brief A rectangle of whole pixels in the plot area. */
struct Box {
    int x;
    int y;
    int w;
    int h;

    /** @brief The whole pixels a rectangle touches. */
    static Box around(const plot::PixelRect& r);
    /** @brief This box cut to a w x h image. */
    Box within(int iw, int ih) const;
    /** @brief The part this box shares with another; empty when none. */
    Box intersection(const Box& o) const;
    /** @brief Boxes that together cover this one except where it meets @p hole: above, below, left, right. */
    std::array<Box, 4> around(const Box& hole) const;
};

/**
 * @brief Two pixmaps of the plot area's size with cairo drawing into each,
 *        and the graphics context that copies between them and to the window.
 * @details Owns every X and cairo resource it makes and gives them back when
 *          destroyed; the pixmaps outlive the window they were made for, so a
 *          window already gone costs nothing more.
 */
class XCanvas {
public:
    /** @brief The two pixmaps. */
    enum class Layer { Frame, Shown };

    /**
     * @brief A canvas for a window that exists on the server; no pixmaps yet.
     * @param area the plot area
     */
    explicit XCanvas(Tk_Window area);
    ~XCanvas();
    XCanvas(const XCanvas&) = delete;
    XCanvas& operator=(const XCanvas&) = delete;

    /**
     * @brief Pixmaps of this size, kept while the size stays (their content then too).
     * @exception std::runtime_error when cairo cannot draw into them
     */
    void fit(int width, int height);
    /** @brief Whether fit() has made the pixmaps. */
    bool ready() const { return layers_[0].pixmap != None; }
    int width() const { return width_; }
    int height() const { return height_; }

    /** @brief The context that draws into a layer; flush() before copying what it drew. */
    cairo_t* cairo(Layer layer) const { return at(layer).cr.get(); }
    /** @brief Sends what cairo drew into a layer to the server. */
    void flush(Layer layer) const { cairo_surface_flush(at(layer).surface.get()); }

    /** @brief Copies a box of one layer into the same box of the other. */
    void copy(Layer from, Layer to, const Box& box) const;
    /** @brief Copies a box of a layer into the same box of the window. */
    void show(Layer from, const Box& box) const;

private:
    /** @brief A pixmap, the cairo surface over it and a context drawing into it. */
    struct Drawing {
        Pixmap pixmap = None;
        plot::SurfacePtr surface;
        plot::CairoPtr cr;
    };

    const Drawing& at(Layer layer) const { return layers_[layer == Layer::Frame ? 0 : 1]; }
    /** @brief Gives back the pixmaps and their surfaces. */
    void drop();
    /** @brief XCopyArea of a box, cut to the pixmaps' size. */
    void copy_box(Drawable from, Drawable to, const Box& box) const;

    Tk_Window area_;
    Display* display_;
    GC gc_ = nullptr;
    std::array<Drawing, 2> layers_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace calc
