/**
 * @file image_canvas.hpp
 * @brief The plot area's drawing surface: an image in the program's memory
 *        that cairo draws into, and the finished pixels put into the window.
 * @details The X server gets pixels, never shapes: rasterising cairo's
 *          anti-aliased trapezoids in the server cost it several times what
 *          the program spent on a frame. Where the server offers MIT-SHM the
 *          image lives in memory the server shares and a put copies it
 *          without going through the connection; elsewhere (a remote
 *          display) it is sent with XPutImage. A window whose visual cairo's
 *          pixels do not match gets them through cairo-xlib, which converts.
 */
#pragma once

#include "plot_cairo.hpp"
#include "plot_view.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <tk.h>

#include <optional>
#include <vector>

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
    /** @brief Whether it holds no pixel. */
    bool empty() const { return w <= 0 || h <= 0; }
};

/**
 * @brief The plot area's pixels in the program's memory, cairo drawing into
 *        them, and the puts that show them in the window.
 * @details Owns every X, shared-memory and cairo resource it makes and gives
 *          them back when destroyed. The image holds exactly what the window
 *          shows, so an exposure is one put. An overlay is drawn into it over
 *          the frame after keep() saved the pixels it covers, and taken away
 *          again by restore().
 */
class ImageCanvas {
public:
    /**
     * @brief A canvas for a window that exists on the server; no image yet.
     * @param area the plot area
     */
    explicit ImageCanvas(Tk_Window area);
    ~ImageCanvas();
    ImageCanvas(const ImageCanvas&) = delete;
    ImageCanvas& operator=(const ImageCanvas&) = delete;

    /**
     * @brief An image of this size, kept while the size stays (its pixels then too).
     * @exception std::runtime_error when the image cannot be made
     */
    void fit(int width, int height);
    /** @brief Whether fit() has made the image. */
    bool ready() const { return surface_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    /** @brief How the pixels reach the window: "MIT-SHM", "XPutImage" or "cairo-xlib". */
    const char* transport() const;

    /**
     * @brief The context that draws into the image, once the server has
     *        taken the pixels of every put before: drawing never changes what
     *        a put still reads.
     */
    cairo_t* draw();
    /** @brief Saves the pixels of a box (where an overlay is about to go). */
    void keep(const Box& box);
    /** @brief Puts back what keep() saved, once. */
    void restore();
    /** @brief Shows a box of the image in the window. */
    void show(const Box& box);
    /** @brief Gives the image back (its memory kept for the next one); fit() makes one again. */
    void release() { drop(); }

private:
    /** @brief How the pixels reach the window. */
    enum class Transport { SharedMemory, Put, CairoXlib };

    /** @brief Waits until the server has read every put made so far. */
    void settle();
    /** @brief Gives back the image and what it was shared through. */
    void drop();
    /** @brief The image in memory the server shares, if it takes one of this size; else false. */
    bool make_shared(int width, int height);
    /** @brief A new segment of this size attached to the server into segment_; false when the server cannot. */
    bool attach_new(std::size_t bytes);

    Tk_Window area_;
    Display* display_;
    GC gc_ = nullptr;
    Transport transport_;
    int completion_event_ = 0;          ///< ShmCompletion's event type
    XShmSegmentInfo segment_{};         ///< the shared memory, when attached
    std::size_t segment_bytes_ = 0;     ///< its size, at least the image's
    XImage* image_ = nullptr;           ///< the XImage over the pixels (not for cairo-xlib)
    plot::SurfacePtr surface_;          ///< cairo's image over the pixels
    plot::CairoPtr cr_;                 ///< draws into it
    plot::SurfacePtr window_surface_;   ///< cairo-xlib's surface of the window, for Transport::CairoXlib
    int width_ = 0;
    int height_ = 0;
    int puts_in_flight_ = 0;            ///< shared-memory puts whose completion has not been seen
    std::optional<Box> kept_;           ///< the box keep() saved
    std::vector<unsigned char> kept_pixels_;
};

}  // namespace calc
