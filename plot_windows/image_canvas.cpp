/**
 * @file image_canvas.cpp
 * @brief The plot area's image in memory and the puts that show it.
 */
#include "image_canvas.hpp"

#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace calc {
namespace {

/** @brief Marks that an X error came while the shared memory was attached. */
int note_failure(ClientData data, XErrorEvent*) {
    *static_cast<bool*>(data) = true;
    return 0;
}

/**
 * @brief Whether the window's pixels are laid out as cairo's RGB24: 32 bits
 *        each, red, green and blue in that order from the top byte down, in
 *        this machine's byte order.
 */
bool cairo_layout(Tk_Window area) {
    Display* display = Tk_Display(area);
    const Visual* visual = Tk_Visual(area);
    const bool native_order = (ImageByteOrder(display) == LSBFirst) == (std::endian::native == std::endian::little);
    if (Tk_Depth(area) != 24 || visual->c_class != TrueColor || !native_order || visual->red_mask != 0xFF0000 ||
        visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
        return false;
    }
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    bool whole_words = false;
    for (int i = 0; i < count; ++i) {
        if (formats[i].depth == 24) whole_words = formats[i].bits_per_pixel == 32;
    }
    if (formats != nullptr) XFree(formats);
    return whole_words;
}

/** @brief cairo's image over pixels the canvas owns elsewhere. @exception std::runtime_error when cairo fails */
plot::SurfacePtr image_over(unsigned char* pixels, int width, int height, int stride) {
    plot::SurfacePtr s(cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_RGB24, width, height, stride));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot draw the plot");
    return s;
}

/**
 * @brief Shared memory the server has attached, kept for the next image when
 *        its window goes or takes another size.
 * @details The first write to each page of a new segment costs the kernel a
 *          fault: for a 640 x 440 image that was most of a new window's
 *          paint. A few are kept, so a new window or a resize usually writes
 *          into pages that exist already.
 */
struct SpareSegment {
    Display* display;
    XShmSegmentInfo info;
    std::size_t bytes;
};
/** @brief How many spare segments are kept: the last windows closed. */
constexpr std::size_t kSpareSegments = 2;
std::vector<SpareSegment>& spare_segments() {
    static std::vector<SpareSegment> spares;
    return spares;
}

/** @brief Detaches a segment from the server and from the program. */
void release_segment(Display* display, XShmSegmentInfo& info) {
    XShmDetach(display, &info);
    shmdt(info.shmaddr);
}

/** @brief A spare segment of at least this many bytes, the smallest there is; none when none is that large. */
std::optional<SpareSegment> take_spare(Display* display, std::size_t bytes) {
    auto& spares = spare_segments();
    auto best = spares.end();
    for (auto it = spares.begin(); it != spares.end(); ++it) {
        if (it->display == display && it->bytes >= bytes && (best == spares.end() || it->bytes < best->bytes)) best = it;
    }
    if (best == spares.end()) return std::nullopt;
    const SpareSegment taken = *best;
    spares.erase(best);
    return taken;
}

/** @brief Keeps a segment for later, or lets it go when enough are kept. */
void keep_spare(Display* display, XShmSegmentInfo& info, std::size_t bytes) {
    auto& spares = spare_segments();
    if (spares.size() >= kSpareSegments) {
        // The oldest goes: the newest is the likeliest size of the next window.
        release_segment(spares.front().display, spares.front().info);
        spares.erase(spares.begin());
    }
    spares.push_back({display, info, bytes});
}

}  // namespace

Box Box::around(const plot::PixelRect& r) {
    const int left = static_cast<int>(std::floor(r.left));
    const int top = static_cast<int>(std::floor(r.top));
    return {left, top, static_cast<int>(std::ceil(r.right())) - left, static_cast<int>(std::ceil(r.bottom())) - top};
}

Box Box::within(int iw, int ih) const {
    const int left = std::clamp(x, 0, iw);
    const int top = std::clamp(y, 0, ih);
    return {left, top, std::clamp(x + w, 0, iw) - left, std::clamp(y + h, 0, ih) - top};
}

ImageCanvas::ImageCanvas(Tk_Window area) : area_(area), display_(Tk_Display(area)), transport_(Transport::CairoXlib) {
    XGCValues values{};
    // A put into a window never needs an exposure event back.
    values.graphics_exposures = False;
    gc_ = Tk_GetGC(area_, GCGraphicsExposures, &values);
    if (cairo_layout(area_)) {
        transport_ = XShmQueryExtension(display_) ? Transport::SharedMemory : Transport::Put;
        if (transport_ == Transport::SharedMemory) completion_event_ = XShmGetEventBase(display_) + ShmCompletion;
    }
}

ImageCanvas::~ImageCanvas() {
    drop();
    Tk_FreeGC(display_, gc_);
}

const char* ImageCanvas::transport() const {
    constexpr std::array<const char*, 3> kNames{"MIT-SHM", "XPutImage", "cairo-xlib"};
    return kNames[static_cast<std::size_t>(transport_)];
}

void ImageCanvas::drop() {
    settle();
    cr_.reset();
    surface_.reset();
    window_surface_.reset();
    if (segment_.shmaddr != nullptr) {
        keep_spare(display_, segment_, segment_bytes_);
        segment_ = {};
        segment_bytes_ = 0;
    }
    if (image_ != nullptr) {
        // The pixels are cairo's or the shared segment's, never Xlib's to free.
        image_->data = nullptr;
        XDestroyImage(image_);
        image_ = nullptr;
    }
    kept_.reset();
    width_ = height_ = 0;
}

bool ImageCanvas::make_shared(int width, int height) {
    XImage* image = XShmCreateImage(display_, Tk_Visual(area_), static_cast<unsigned>(Tk_Depth(area_)), ZPixmap,
                                    nullptr, &segment_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image == nullptr) return false;
    const auto bytes = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height);
    if (const std::optional<SpareSegment> spare = take_spare(display_, bytes)) {
        segment_ = spare->info;
        segment_bytes_ = spare->bytes;
    } else if (!attach_new(bytes)) {
        image->data = nullptr;
        XDestroyImage(image);
        segment_ = {};
        return false;
    }
    image->data = segment_.shmaddr;
    image->obdata = reinterpret_cast<char*>(&segment_);
    image_ = image;
    surface_ = image_over(reinterpret_cast<unsigned char*>(image->data), width, height, image->bytes_per_line);
    return true;
}

bool ImageCanvas::attach_new(std::size_t bytes) {
    segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment_.shmid < 0) return false;
    void* at = shmat(segment_.shmid, nullptr, 0);
    bool failed = at == reinterpret_cast<void*>(-1);
    if (!failed) {
        segment_.shmaddr = static_cast<char*>(at);
        segment_.readOnly = True;
        // A server on another machine cannot attach the segment; it answers with an error.
        const Tk_ErrorHandler handler = Tk_CreateErrorHandler(display_, -1, -1, -1, note_failure, &failed);
        XShmAttach(display_, &segment_);
        XSync(display_, False);
        Tk_DeleteErrorHandler(handler);
    }
    // Marked for removal now: it goes when both sides let it go, even if the program is killed.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (failed) {
        if (segment_.shmaddr != nullptr) shmdt(segment_.shmaddr);
        return false;
    }
    segment_bytes_ = bytes;
    return true;
}

void ImageCanvas::fit(int width, int height) {
    if (ready() && width == width_ && height == height_) return;
    drop();
    try {
        if (transport_ == Transport::SharedMemory && !make_shared(width, height)) transport_ = Transport::Put;
        if (!surface_) {
            surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
            if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) {
                throw std::runtime_error("cannot draw the plot");
            }
        }
        if (transport_ == Transport::Put) {
            image_ = XCreateImage(display_, Tk_Visual(area_), static_cast<unsigned>(Tk_Depth(area_)), ZPixmap, 0,
                                  reinterpret_cast<char*>(cairo_image_surface_get_data(surface_.get())),
                                  static_cast<unsigned>(width), static_cast<unsigned>(height), 32,
                                  cairo_image_surface_get_stride(surface_.get()));
            if (image_ == nullptr) throw std::runtime_error("cannot show the plot");
        } else if (transport_ == Transport::CairoXlib) {
            window_surface_.reset(
                cairo_xlib_surface_create(display_, Tk_WindowId(area_), Tk_Visual(area_), width, height));
        }
        cr_.reset(cairo_create(surface_.get()));
        if (cairo_status(cr_.get()) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot draw the plot");
    } catch (...) {
        drop();
        throw;
    }
    width_ = width;
    height_ = height;
}

void ImageCanvas::settle() {
    if (puts_in_flight_ == 0) return;
    XEvent event;
    const auto take_completions = [&] {
        while (puts_in_flight_ > 0 &&
               XCheckTypedWindowEvent(display_, Tk_WindowId(area_), completion_event_, &event) != 0) {
            --puts_in_flight_;
        }
    };
    take_completions();
    if (puts_in_flight_ == 0) return;
    // Once the server has answered, every completion is in the queue.
    XSync(display_, False);
    take_completions();
    puts_in_flight_ = 0;
}

cairo_t* ImageCanvas::draw() {
    settle();
    return cr_.get();
}

void ImageCanvas::keep(const Box& box) {
    settle();
    cairo_surface_flush(surface_.get());
    const Box b = box.within(width_, height_);
    kept_ = b;
    if (b.empty()) return;
    const int stride = cairo_image_surface_get_stride(surface_.get());
    const unsigned char* pixels = cairo_image_surface_get_data(surface_.get());
    const auto row = static_cast<std::size_t>(b.w) * 4;
    kept_pixels_.resize(row * static_cast<std::size_t>(b.h));
    for (int y = 0; y < b.h; ++y) {
        std::memcpy(&kept_pixels_[row * static_cast<std::size_t>(y)],
                    pixels + static_cast<std::ptrdiff_t>(b.y + y) * stride + static_cast<std::ptrdiff_t>(b.x) * 4, row);
    }
}

void ImageCanvas::restore() {
    if (!kept_) return;
    const Box b = *std::exchange(kept_, std::nullopt);
    if (b.empty()) return;
    settle();
    cairo_surface_flush(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    unsigned char* pixels = cairo_image_surface_get_data(surface_.get());
    const auto row = static_cast<std::size_t>(b.w) * 4;
    for (int y = 0; y < b.h; ++y) {
        std::memcpy(pixels + static_cast<std::ptrdiff_t>(b.y + y) * stride + static_cast<std::ptrdiff_t>(b.x) * 4,
                    &kept_pixels_[row * static_cast<std::size_t>(y)], row);
    }
    cairo_surface_mark_dirty_rectangle(surface_.get(), b.x, b.y, b.w, b.h);
}

void ImageCanvas::show(const Box& box) {
    if (!ready() || Tk_WindowId(area_) == None) return;
    const Box b = box.within(width_, height_);
    if (b.empty()) return;
    cairo_surface_flush(surface_.get());
    const auto w = static_cast<unsigned>(b.w);
    const auto h = static_cast<unsigned>(b.h);
    switch (transport_) {
    case Transport::SharedMemory:
        // Asks for a completion event: the pixels stay untouched until it came.
        XShmPutImage(display_, Tk_WindowId(area_), gc_, image_, b.x, b.y, b.x, b.y, w, h, True);
        ++puts_in_flight_;
        break;
    case Transport::Put:
        XPutImage(display_, Tk_WindowId(area_), gc_, image_, b.x, b.y, b.x, b.y, w, h);
        break;
    case Transport::CairoXlib: {
        cairo_t* cr = cairo_create(window_surface_.get());
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, surface_.get(), 0, 0);
        cairo_rectangle(cr, b.x, b.y, b.w, b.h);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(window_surface_.get());
        break;
    }
    }
    XFlush(display_);
}

}  // namespace calc
