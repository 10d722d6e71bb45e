/**
 * @file plot_renderer.cpp
 * @brief The cairo and pango side of the plot: layout with measured labels,
 *        grid, axes, the clipped curve, and the overlays.
 * @details Coordinates reach cairo only after clipping in long double, since
 *          cairo keeps 24.8 fixed point internally and a point of a pole branch
 *          can lie 10^600 pixels off the image.
 */
#include "plot_renderer.hpp"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <unordered_map>

namespace calc::plot {

namespace {

/// Space between the image edge and any text.
constexpr double kPad = 10.0;
/// Space between the title, the row above the plot and the plot area.
constexpr double kRowGap = 6.0;
/// Length of a tick mark outside the plot area.
constexpr double kTickLength = 5.0;
/// Space between the end of a tick mark and its label.
constexpr double kTickGap = 3.0;
/// Space between the x tick labels and the row of the x axis name.
constexpr double kNameGap = 2.0;
/// Space right of the plot area, room for half of the last x label.
constexpr double kRightPad = 20.0;
/// Before labels are measured, x ticks are at least this many pixels apart.
constexpr double kXTickSpacing = 50.0;
/// Before labels are measured, y ticks are at least this many pixels apart.
constexpr double kYTickSpacing = 44.0;
/// Blank space at least between neighbouring x labels.
constexpr double kXLabelGap = 16.0;
/// Blank space at least between neighbouring y labels.
constexpr double kYLabelGap = 4.0;
/// Space between the y axis name and the y offset.
constexpr double kOffsetGap = 8.0;
/// Coarser steps tried at most when labels do not fit.
constexpr int kMaxThinning = 40;
/// An axis gets at least this many ticks when its labels leave room for them.
constexpr std::size_t kMinTicks = 2;
/// Finer steps tried at most for an axis with fewer than kMinTicks ticks.
constexpr int kMaxRefining = 3;
/// The curve is clipped this many pixels outside the plot area, hidden under
/// cairo's own clip, so cut ends get no visible caps.
constexpr double kClipMargin = 4.0;
/// A formula longer than this many characters is cut before measuring: no
/// image is wide enough to show more.
constexpr std::size_t kMaxTitleCodePoints = 2000;
/// The note keeps this much space free at each side.
constexpr double kNoteMargin = 40.0;
/// Radius of the trace marker's dot.
constexpr double kMarkerRadius = 4.5;
/// Width of the ring around the marker's dot.
constexpr double kMarkerRing = 1.5;
/// Radius of the ring around a point of interest.
constexpr double kPointRadius = 3.5;
/// Width of that ring.
constexpr double kPointRing = 1.5;
/// Opacity of the marker's vertical guide line.
constexpr double kGuideAlpha = 0.55;
/// Space between the read-out's text and its box.
constexpr double kReadoutPad = 4.0;
/// Distance of the read-out's box from the marker.
constexpr double kReadoutOffset = 10.0;
/// Dash pattern of the rubber band: drawn, gap.
constexpr std::array<double, 2> kBandDash{4.0, 2.0};
/// Opacity of the rubber band's fill.
constexpr double kBandFillAlpha = 0.12;
/// Label sizes are remembered for this many texts, then forgotten at once.
constexpr std::size_t kMeasureCacheSize = 4096;

/// Owns a cairo surface.
struct SurfaceFree {
    /** @brief Releases the surface. @param s The surface. */
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
/// Owns a cairo context.
struct CairoFree {
    /** @brief Releases the context. @param c The context. */
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceFree>;
using CairoPtr = std::unique_ptr<cairo_t, CairoFree>;

/**
 * @brief A point in image pixels with the precision and range of long double.
 */
struct LongPoint {
    long double x; ///< Horizontal.
    long double y; ///< Vertical.
};

/**
 * @brief Sets the source colour.
 * @param cr The context.
 * @param c The colour.
 * @param alpha Its opacity.
 */
void set_colour(cairo_t* cr, Rgb c, double alpha = 1.0) {
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, alpha);
}

/**
 * @brief Maps data points to pixels in long double, where nothing overflows.
 */
struct Transform {
    long double x_lo;     ///< View's left value.
    long double y_lo;     ///< View's bottom value.
    long double x_scale;  ///< Pixels per x unit.
    long double y_scale;  ///< Pixels per y unit.
    long double left;     ///< Plot area's left edge.
    long double bottom;   ///< Plot area's bottom edge.

    /**
     * @brief The transform of a view in a plot area.
     * @param view The view.
     * @param area The plot area.
     */
    Transform(const PlotView& view, const PixelRect& area)
        : x_lo(view.x.lo), y_lo(view.y.lo), x_scale(area.width / span(view.x)),
          y_scale(area.height / span(view.y)), left(area.left), bottom(area.bottom()) {}

    /** @brief Pixel column of an abscissa. @param x The abscissa. @return Its pixel x. */
    [[nodiscard]] long double px(double x) const { return left + (x - x_lo) * x_scale; }
    /** @brief Pixel row of an ordinate. @param y The ordinate. @return Its pixel y. */
    [[nodiscard]] long double py(double y) const { return bottom - (y - y_lo) * y_scale; }
    /** @brief Pixel position of a data point. @param x Abscissa. @param y Ordinate. @return The position. */
    [[nodiscard]] LongPoint at(double x, double y) const { return {px(x), py(y)}; }
};

/**
 * @brief Clips a segment to lo..hi along one coordinate, moving the outside end.
 * @details The cut point is interpolated from the end that stays, so it is
 *          exact even when the other end lies astronomically far away.
 * @param p One end; may be moved.
 * @param q Other end; may be moved.
 * @param along The coordinate clipped.
 * @param other The other coordinate.
 * @param lo Lowest value kept.
 * @param hi Highest value kept.
 * @return False when nothing is left.
 */
bool clip_along(LongPoint& p, LongPoint& q, long double LongPoint::*along, long double LongPoint::*other,
                long double lo, long double hi) {
    for (const long double bound : {lo, hi}) {
        const auto keeps = [&](const LongPoint& v) { return bound == lo ? v.*along >= lo : v.*along <= hi; };
        const bool p_in = keeps(p);
        const bool q_in = keeps(q);
        if (!p_in && !q_in) return false;
        if (p_in && q_in) continue;
        LongPoint& out = p_in ? q : p;
        const LongPoint& in = p_in ? p : q;
        const long double t = (bound - in.*along) / (out.*along - in.*along);
        out.*other = in.*other + t * (out.*other - in.*other);
        out.*along = bound;
    }
    return true;
}

/**
 * @brief Which font a text uses.
 */
enum class Font { Title, Label, Note };

/**
 * @brief Size of a text in pixels.
 */
struct TextSize {
    double width;  ///< Logical width.
    double height; ///< Logical height (one line).
};

/**
 * @brief Pango layouts for the plot's fonts, measuring and drawing text.
 */
class TextEngine {
public:
    /**
     * @brief Sets up a pango context for drawing into a cairo context.
     * @param cr The cairo context; its surface's type decides the font options.
     */
    explicit TextEngine(cairo_t* cr) : context_(pango_cairo_create_context(cr)) {
        cairo_font_options_t* options = cairo_font_options_create();
        // Grey anti-aliasing: the image may be scaled or shown on any screen, so no colour fringes.
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        pango_cairo_context_set_font_options(context_, options);
        cairo_font_options_destroy(options);
        const std::array<std::pair<int, int>, 3> fonts{{
            {kTitleFontPixels, kTitleWeight}, {kLabelFontPixels, PANGO_WEIGHT_NORMAL}, {kNoteFontPixels, PANGO_WEIGHT_NORMAL}}};
        for (std::size_t i = 0; i < fonts.size(); ++i) {
            PangoFontDescription* font = pango_font_description_new();
            pango_font_description_set_family(font, std::string(kFontFamilies).c_str());
            pango_font_description_set_absolute_size(font, fonts[i].first * PANGO_SCALE);
            pango_font_description_set_weight(font, static_cast<PangoWeight>(fonts[i].second));
            layouts_[i] = pango_layout_new(context_);
            pango_layout_set_font_description(layouts_[i], font);
            pango_font_description_free(font);
        }
    }
    /** @brief Releases the layouts and the context (the font map is the process's). */
    ~TextEngine() {
        for (PangoLayout* l : layouts_) g_object_unref(l);
        g_object_unref(context_);
    }
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    /**
     * @brief Follows a new cairo context (after a resize): same fonts, new target.
     * @param cr The new context.
     */
    void retarget(cairo_t* cr) {
        pango_cairo_update_context(cr, context_);
        for (PangoLayout* l : layouts_) pango_layout_context_changed(l);
    }

    /**
     * @brief The layout of a font, for settings beyond one line of text.
     * @param font The font.
     * @return Its layout.
     */
    PangoLayout* layout(Font font) { return layouts_[static_cast<std::size_t>(font)]; }

    /**
     * @brief Size of a text in a font.
     * @param font The font.
     * @param text UTF-8 text.
     * @return Its logical size in pixels.
     */
    TextSize measure(Font font, std::string_view text) {
        const bool cached = font == Font::Label;
        if (cached) {
            const auto hit = sizes_.find(std::string(text));
            if (hit != sizes_.end()) return hit->second;
        }
        PangoLayout* l = set(font, text);
        PangoRectangle logical{};
        pango_layout_get_pixel_extents(l, nullptr, &logical);
        const TextSize size{static_cast<double>(logical.width), static_cast<double>(logical.height)};
        if (cached) {
            if (sizes_.size() >= kMeasureCacheSize) sizes_.clear();
            sizes_.emplace(std::string(text), size);
        }
        return size;
    }

    /**
     * @brief Draws a text with its logical box's top-left corner at a point.
     * @param cr The cairo context (colour already set).
     * @param font The font.
     * @param text UTF-8 text.
     * @param left Left edge.
     * @param top Top edge.
     */
    void draw(cairo_t* cr, Font font, std::string_view text, double left, double top) {
        PangoLayout* l = set(font, text);
        cairo_move_to(cr, left, top);
        pango_cairo_show_layout(cr, l);
    }

private:
    /**
     * @brief Puts a text into a font's layout unless it is there already.
     * @param font The font.
     * @param text The text.
     * @return The layout.
     */
    PangoLayout* set(Font font, std::string_view text) {
        PangoLayout* l = layout(font);
        const char* current = pango_layout_get_text(l);
        if (text != std::string_view(current)) pango_layout_set_text(l, text.data(), static_cast<int>(text.size()));
        return l;
    }

    PangoContext* context_;                                ///< Shares the process's font map.
    std::array<PangoLayout*, 3> layouts_{};                ///< One per Font.
    std::unordered_map<std::string, TextSize> sizes_;      ///< Measured label sizes.
};

/**
 * @brief Offsets of the characters (code points) of UTF-8 text.
 * @param text The text.
 * @return The byte offset of each character's first byte.
 */
std::vector<std::size_t> character_starts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0U) != 0x80U) starts.push_back(i);
    }
    return starts;
}

/**
 * @brief Ticks of one axis with their labels' sizes, thinned until the labels fit.
 */
struct ThinnedTicks {
    AxisTicks ticks;              ///< The ticks.
    std::vector<TextSize> sizes;  ///< Size of each label.
    std::vector<long double> at;  ///< Pixel position of each tick along the axis.
};

/**
 * @brief Whether no two neighbouring labels come closer than a gap.
 * @param t The ticks, with sizes and positions.
 * @param horizontal True for the x axis (labels side by side).
 * @return True when they fit.
 */
bool labels_fit(const ThinnedTicks& t, bool horizontal) {
    for (std::size_t i = 1; i < t.at.size(); ++i) {
        const long double distance = std::fabs(t.at[i] - t.at[i - 1]);
        const double needed = horizontal ? (t.sizes[i].width + t.sizes[i - 1].width) / 2 + kXLabelGap
                                         : (t.sizes[i].height + t.sizes[i - 1].height) / 2 + kYLabelGap;
        if (distance < needed) return false;
    }
    return true;
}

/**
 * @brief Hands the clipped curve to cairo, one stroke per unbroken piece, with
 *        points that no pixel could show dropped.
 * @details Near poles and jumps the bisection leaves thousands of points a
 *          fraction of a pixel apart. Stroked as they are, in one path, cairo
 *          spends tens of milliseconds on overlapping round joins; a point
 *          closer than kMinStep to the last one kept changes nothing visible.
 *          Each piece is stroked on its own, so its cost does not grow with
 *          the number of other pieces.
 */
class Polyline {
public:
    /**
     * @brief Starts with no piece open.
     * @param cr The context, with the stroke style set.
     */
    explicit Polyline(cairo_t* cr) : cr_(cr) {}

    /**
     * @brief Adds a clipped segment; it continues the open piece when it starts where that ended.
     * @param p Start, in pixels.
     * @param q End, in pixels.
     */
    void segment(const LongPoint& p, const LongPoint& q) {
        if (!open_ || p.x != end_.x || p.y != end_.y) {
            end();
            cairo_move_to(cr_, static_cast<double>(p.x), static_cast<double>(p.y));
            kept_ = p;
            open_ = true;
        }
        end_ = q;
        pending_ = true;
        if (std::hypot(q.x - kept_.x, q.y - kept_.y) >= kMinStep) put(q);
    }

    /**
     * @brief A lone point, drawn as a dot.
     * @param p The point, in pixels.
     */
    void dot(const LongPoint& p) {
        end();
        cairo_move_to(cr_, static_cast<double>(p.x), static_cast<double>(p.y));
        cairo_line_to(cr_, static_cast<double>(p.x), static_cast<double>(p.y));
        ++in_path_;
    }

    /** @brief Closes the open piece: its last point is always drawn. */
    void end() {
        if (!open_) return;
        if (pending_) put(end_);
        open_ = false;
        if (in_path_ >= kStrokeBatch) flush();
    }

    /** @brief Strokes what the path holds. */
    void flush() {
        end();
        if (in_path_ > 0) cairo_stroke(cr_);
        in_path_ = 0;
    }

private:
    /// Points closer than this to the last point kept are left out, in pixels.
    static constexpr long double kMinStep = 0.25L;
    /// Pieces are stroked together until the path holds this many points.
    static constexpr int kStrokeBatch = 256;

    /**
     * @brief Extends the path to a point.
     * @param p The point.
     */
    void put(const LongPoint& p) {
        cairo_line_to(cr_, static_cast<double>(p.x), static_cast<double>(p.y));
        kept_ = p;
        pending_ = false;
        ++in_path_;
    }

    cairo_t* cr_;         ///< The context.
    bool open_ = false;   ///< A piece is being built.
    bool pending_ = false; ///< end_ has not been put yet.
    LongPoint kept_{};    ///< Last point put into the path.
    LongPoint end_{};     ///< Where the open piece ends now.
    int in_path_ = 0;     ///< Points in the path not yet stroked.
};

} // namespace

/**
 * @brief The renderer's state: surfaces, text engine and the last layout.
 */
struct PlotRenderer::Impl {
    int width = 0;                   ///< Image width.
    int height = 0;                  ///< Image height.
    SurfacePtr base;                 ///< The frame.
    CairoPtr base_cr;                ///< Draws into base.
    SurfacePtr over;                 ///< The frame with its overlay; made on first use.
    CairoPtr over_cr;                ///< Draws into over.
    std::unique_ptr<TextEngine> text; ///< Fonts and layouts.
    FrameLayout laid;                ///< The last layout computed.
    std::string laid_formula;        ///< The formula it was computed for.
    bool laid_valid = false;         ///< Whether laid may be reused.
    FrameLayout frame;               ///< The layout of the frame in base.
    bool overlaid = false;           ///< Whether over holds the image to show.

    /**
     * @brief (Re)creates the frame surface at a size.
     * @param w Width, clamped.
     * @param h Height, clamped.
     * @exception std::runtime_error when cairo fails.
     */
    void make_surface(int w, int h) {
        width = std::clamp(w, kMinWidth, kMaxSide);
        height = std::clamp(h, kMinHeight, kMaxSide);
        SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
        if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) {
            throw std::runtime_error("plot: cannot create a " + std::to_string(width) + "x" + std::to_string(height) +
                                     " image");
        }
        CairoPtr cr(cairo_create(s.get()));
        if (text) {
            text->retarget(cr.get());
        } else {
            text = std::make_unique<TextEngine>(cr.get());
        }
        base = std::move(s);
        base_cr = std::move(cr);
        over.reset();
        over_cr.reset();
        overlaid = false;
        laid_valid = false;
        frame = FrameLayout{width, height, {}, {0, 0, static_cast<double>(width), static_cast<double>(height)}, {}, {}, {}};
        set_colour(base_cr.get(), kOuterColour);
        cairo_paint(base_cr.get());
    }

    /**
     * @brief The title text, shortened in the middle of the formula to fit a width.
     * @param formula The formula.
     * @param room The width available.
     * @return The text to draw.
     */
    std::string title_for(std::string_view formula, double room) {
        const std::string prefix(kTitlePrefix);
        const std::vector<std::size_t> starts = character_starts(formula);
        const std::size_t n = starts.size();
        if (n <= kMaxTitleCodePoints) {
            std::string whole = prefix + std::string(formula);
            if (text->measure(Font::Title, whole).width <= room) return whole;
        }
        // Keeps `kept` characters: the first half from the start, the rest from the end.
        const auto shortened = [&](std::size_t kept) {
            const std::size_t head = (kept + 1) / 2;
            const std::size_t tail = kept / 2;
            const std::size_t head_end = head < n ? starts[head] : formula.size();
            const std::size_t tail_start = tail == 0 ? formula.size() : starts[n - tail];
            return prefix + std::string(formula.substr(0, head_end)) + std::string(kEllipsis) +
                   std::string(formula.substr(tail_start));
        };
        std::size_t fits = 0;
        std::size_t too_many = std::min(n, kMaxTitleCodePoints);
        while (too_many - fits > 1) {
            const std::size_t mid = fits + (too_many - fits) / 2;
            if (text->measure(Font::Title, shortened(mid)).width <= room) {
                fits = mid;
            } else {
                too_many = mid;
            }
        }
        return shortened(fits);
    }

    /**
     * @brief The ticks of an axis at a step, with their labels measured.
     * @param axis The axis.
     * @param step The step.
     * @param scale Pixels per unit along the axis.
     * @param horizontal True for the x axis.
     * @param origin Pixel position of the axis's low end.
     * @return The ticks with label sizes and pixel positions.
     */
    ThinnedTicks measured(const Range& axis, TickStep step, long double scale, bool horizontal, double origin) {
        ThinnedTicks t;
        t.ticks = make_ticks(axis, step);
        for (std::size_t i = 0; i < t.ticks.values.size(); ++i) {
            t.sizes.push_back(text->measure(Font::Label, t.ticks.labels[i]));
            const long double along = (t.ticks.values[i] - static_cast<long double>(axis.lo)) * scale;
            t.at.push_back(horizontal ? origin + along : origin - along);
        }
        return t;
    }

    /**
     * @brief The ticks of an axis, at the finest step whose labels do not overlap.
     * @param axis The axis.
     * @param pixels Its length on screen.
     * @param horizontal True for the x axis.
     * @param origin Pixel position of the axis's low end.
     * @return The ticks with label sizes and pixel positions.
     */
    ThinnedTicks thin(const Range& axis, double pixels, bool horizontal, double origin) {
        const long double scale = pixels / span(axis);
        TickStep step = step_at_least(span(axis) * (horizontal ? kXTickSpacing : kYTickSpacing) / pixels);
        ThinnedTicks t;
        for (int round = 0; round < kMaxThinning; ++round, step = next_step(step)) {
            t = measured(axis, step, scale, horizontal, origin);
            if (labels_fit(t, horizontal)) break;
        }
        // The preferred spacing can leave a short axis with one tick or none
        // (between steps 2 and 5); finer steps are fine as long as labels fit.
        for (int round = 0; round < kMaxRefining && t.ticks.values.size() < kMinTicks; ++round) {
            ThinnedTicks finer = measured(axis, previous_step(t.ticks.step), scale, horizontal, origin);
            if (!labels_fit(finer, horizontal)) break;
            t = std::move(finer);
        }
        return t;
    }

    /**
     * @brief The title's box, centred at the top.
     * @param formula The formula.
     * @return The box.
     */
    LabelBox title_box(std::string_view formula) {
        std::string title = title_for(formula, width - 2 * kPad);
        const TextSize size = text->measure(Font::Title, title);
        return LabelBox{LabelRole::Title, std::move(title), std::round((width - size.width) / 2), kPad, size.width,
                        size.height};
    }

    /**
     * @brief Lays out a frame (see PlotRenderer::layout).
     * @param view The view.
     * @param formula The formula.
     * @return The layout.
     */
    const FrameLayout& lay_out(const PlotView& view, std::string_view formula) {
        if (laid_valid && laid_formula == formula && laid.width == width && laid.height == height &&
            laid.view.x.lo == view.x.lo && laid.view.x.hi == view.x.hi && laid.view.y.lo == view.y.lo &&
            laid.view.y.hi == view.y.hi) {
            return laid;
        }
        FrameLayout L;
        L.width = width;
        L.height = height;
        L.view = view;
        LabelBox title = title_box(formula);
        const double line = text->measure(Font::Label, "0").height;

        // Rows from the top: title, the y axis name with the y offset, the plot.
        const double name_top = title.top + title.height + kRowGap;
        const double top = std::round(name_top + line + kRowGap);
        // Rows from the bottom: the x axis name with the x offset, the x labels, the ticks.
        const double x_name_top = height - kPad - line;
        const double x_labels_top = x_name_top - kNameGap - line;
        const double bottom = std::floor(x_labels_top - kTickGap - kTickLength);

        ThinnedTicks y = thin(view.y, bottom - top, false, bottom);
        double widest = 0;
        for (const TextSize& s : y.sizes) widest = std::max(widest, s.width);
        const double left = std::ceil(kPad + widest + kTickGap + kTickLength);
        const double right = std::floor(width - kRightPad);
        ThinnedTicks x = thin(view.x, right - left, true, left);
        L.area = PixelRect{left, top, right - left, bottom - top};

        std::vector<LabelBox> wanted;
        wanted.push_back(std::move(title));
        const TextSize y_name = text->measure(Font::Label, kYAxisName);
        wanted.push_back({LabelRole::YName, std::string(kYAxisName), std::round(left - y_name.width / 2), name_top,
                          y_name.width, y_name.height});
        if (!y.ticks.offset.empty()) {
            const TextSize s = text->measure(Font::Label, y.ticks.offset);
            wanted.push_back({LabelRole::YOffset, y.ticks.offset, std::round(left + y_name.width / 2 + kOffsetGap),
                              name_top, s.width, s.height});
        }
        const TextSize x_name = text->measure(Font::Label, kXAxisName);
        LabelBox x_name_box{LabelRole::XName, std::string(kXAxisName), std::round(left + (right - left - x_name.width) / 2),
                            x_name_top, x_name.width, x_name.height};
        if (!x.ticks.offset.empty()) {
            const TextSize s = text->measure(Font::Label, x.ticks.offset);
            LabelBox offset{LabelRole::XOffset, x.ticks.offset, right - s.width, x_name_top, s.width, s.height};
            // A long offset on a narrow plot pushes the axis name to its left.
            if (offset.overlaps(x_name_box)) x_name_box.left = offset.left - kOffsetGap - x_name_box.width;
            wanted.push_back(std::move(offset));
        }
        wanted.push_back(std::move(x_name_box));
        for (std::size_t i = 0; i < y.at.size(); ++i) {
            const TextSize s = y.sizes[i];
            wanted.push_back({LabelRole::YTick, y.ticks.labels[i], left - kTickLength - kTickGap - s.width,
                              std::round(static_cast<double>(y.at[i]) - s.height / 2), s.width, s.height});
        }
        for (std::size_t i = 0; i < x.at.size(); ++i) {
            const TextSize s = x.sizes[i];
            wanted.push_back({LabelRole::XTick, x.ticks.labels[i], std::round(static_cast<double>(x.at[i]) - s.width / 2),
                              x_labels_top, s.width, s.height});
        }
        // In order of importance, each text is kept if it lies on the image and
        // clear of those kept before (a label in the corner between the axes).
        for (LabelBox& box : wanted) {
            const bool on_image = box.left >= 0 && box.top >= 0 && box.left + box.width <= width &&
                                  box.top + box.height <= height;
            const bool clear = std::none_of(L.labels.begin(), L.labels.end(),
                                            [&](const LabelBox& kept) { return kept.overlaps(box); });
            if (on_image && clear) L.labels.push_back(std::move(box));
        }
        L.x_ticks = std::move(x.ticks);
        L.y_ticks = std::move(y.ticks);
        laid = std::move(L);
        laid_formula = std::string(formula);
        laid_valid = true;
        return laid;
    }

    /**
     * @brief Draws the texts of a layout.
     * @param cr The context.
     * @param labels The texts.
     */
    void draw_labels(cairo_t* cr, const std::vector<LabelBox>& labels) {
        for (const LabelBox& box : labels) {
            set_colour(cr, kTextColour);
            text->draw(cr, box.role == LabelRole::Title ? Font::Title : Font::Label, box.text, box.left, box.top);
        }
    }

    /**
     * @brief Grid lines, zero lines, axes and tick marks.
     * @param cr The context.
     * @param L The layout.
     */
    static void draw_grid_and_axes(cairo_t* cr, const FrameLayout& L) {
        const PixelRect& a = L.area;
        const Transform tx(L.view, a);
        // A line on a whole pixel column or row is crisp; positions are clamped
        // into the area so a tick on an edge stays visible.
        const auto column = [&](double x) {
            return std::clamp(std::floor(static_cast<double>(tx.px(x))), a.left, a.right() - 1) + 0.5;
        };
        const auto row = [&](double y) {
            return std::clamp(std::floor(static_cast<double>(tx.py(y))), a.top, a.bottom() - 1) + 0.5;
        };
        cairo_set_line_width(cr, 1.0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        set_colour(cr, kGridColour);
        for (const double x : L.x_ticks.values) {
            cairo_move_to(cr, column(x), a.top);
            cairo_line_to(cr, column(x), a.bottom());
        }
        for (const double y : L.y_ticks.values) {
            cairo_move_to(cr, a.left, row(y));
            cairo_line_to(cr, a.right(), row(y));
        }
        cairo_stroke(cr);

        set_colour(cr, kZeroLineColour);
        if (L.view.x.lo < 0 && L.view.x.hi > 0) {
            cairo_move_to(cr, column(0), a.top);
            cairo_line_to(cr, column(0), a.bottom());
        }
        if (L.view.y.lo < 0 && L.view.y.hi > 0) {
            cairo_move_to(cr, a.left, row(0));
            cairo_line_to(cr, a.right(), row(0));
        }
        cairo_stroke(cr);

        set_colour(cr, kAxisColour);
        cairo_move_to(cr, a.left - 0.5, a.top);
        cairo_line_to(cr, a.left - 0.5, a.bottom() + 1);
        cairo_move_to(cr, a.left - 1, a.bottom() + 0.5);
        cairo_line_to(cr, a.right(), a.bottom() + 0.5);
        for (const double x : L.x_ticks.values) {
            cairo_move_to(cr, column(x), a.bottom() + 1);
            cairo_line_to(cr, column(x), a.bottom() + 1 + kTickLength);
        }
        for (const double y : L.y_ticks.values) {
            cairo_move_to(cr, a.left - 1, row(y));
            cairo_line_to(cr, a.left - 1 - kTickLength, row(y));
        }
        cairo_stroke(cr);
    }

    /**
     * @brief The curve, clipped to the plot area in long double before cairo sees it.
     * @param cr The context.
     * @param L The layout.
     * @param curve The points.
     */
    static void draw_curve(cairo_t* cr, const FrameLayout& L, const Curve& curve) {
        const PixelRect& a = L.area;
        const Transform tx(L.view, a);
        const long double x_lo = a.left - kClipMargin;
        const long double x_hi = a.right() + kClipMargin;
        const long double y_lo = a.top - kClipMargin;
        const long double y_hi = a.bottom() + kClipMargin;
        cairo_save(cr);
        cairo_rectangle(cr, a.left, a.top, a.width, a.height);
        cairo_clip(cr);
        set_colour(cr, kCurveColour);
        cairo_set_line_width(cr, kCurveWidth);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

        Polyline line(cr);
        const std::size_t n = std::min(curve.xs.size(), curve.ys.size());
        const auto finite = [&](std::size_t i) { return i < n && std::isfinite(curve.ys[i]) && std::isfinite(curve.xs[i]); };
        LongPoint previous{0, 0};
        for (std::size_t i = 0; i < n; ++i) {
            if (!finite(i)) {
                line.end();
                continue;
            }
            const LongPoint here = tx.at(curve.xs[i], curve.ys[i]);
            const bool joined = i > 0 && finite(i - 1);
            if (!joined && !finite(i + 1)) {
                // A lone point between gaps: a dot, which a round cap draws for a zero-length line.
                if (here.x >= x_lo && here.x <= x_hi && here.y >= y_lo && here.y <= y_hi) line.dot(here);
            } else if (joined) {
                LongPoint p = previous;
                LongPoint q = here;
                if (clip_along(p, q, &LongPoint::y, &LongPoint::x, y_lo, y_hi) &&
                    clip_along(p, q, &LongPoint::x, &LongPoint::y, x_lo, x_hi)) {
                    line.segment(p, q);
                } else {
                    line.end();
                }
            }
            previous = here;
        }
        line.flush();
        cairo_restore(cr);
    }

    /**
     * @brief Hollow rings at the points of interest that lie in the plot area.
     * @param cr The context.
     * @param L The layout.
     * @param points The points.
     */
    static void draw_points(cairo_t* cr, const FrameLayout& L, std::span<const PointOfInterest> points) {
        const PixelRect& a = L.area;
        const Transform tx(L.view, a);
        cairo_save(cr);
        cairo_rectangle(cr, a.left, a.top, a.width, a.height);
        cairo_clip(cr);
        set_colour(cr, theme::kPointMark);
        cairo_set_line_width(cr, kPointRing);
        for (const PointOfInterest& p : points) {
            const LongPoint at = tx.at(p.x, p.y);
            if (!a.contains({static_cast<double>(at.x), static_cast<double>(at.y)})) continue;
            cairo_new_sub_path(cr);
            cairo_arc(cr, static_cast<double>(at.x), static_cast<double>(at.y), kPointRadius, 0, 2 * std::numbers::pi);
        }
        cairo_stroke(cr);
        cairo_restore(cr);
    }

    /**
     * @brief The trace marker: guide line, dot and read-out.
     * @param cr The context.
     * @param m The marker.
     */
    void draw_marker(cairo_t* cr, const Marker& m) {
        const PixelRect& a = frame.area;
        const Transform tx(frame.view, a);
        const long double px = tx.px(m.at.x);
        if (px < a.left || px > a.right()) return;
        const double x = std::floor(static_cast<double>(px)) + 0.5;
        cairo_save(cr);
        cairo_rectangle(cr, a.left, a.top, a.width, a.height);
        cairo_clip(cr);
        set_colour(cr, kAxisColour, kGuideAlpha);
        cairo_set_line_width(cr, 1.0);
        cairo_move_to(cr, x, a.top);
        cairo_line_to(cr, x, a.bottom());
        cairo_stroke(cr);

        const long double py = std::isfinite(m.at.y) ? tx.py(m.at.y) : -1.0L;
        const bool dot = py >= a.top && py <= a.bottom();
        const double y = dot ? static_cast<double>(py) : a.top + kReadoutOffset;
        if (dot) {
            cairo_arc(cr, static_cast<double>(px), y, kMarkerRadius, 0, 2 * std::numbers::pi);
            set_colour(cr, kCurveColour);
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, kMarkerRing);
            set_colour(cr, kTextColour);
            cairo_stroke(cr);
        }
        if (!m.readout.empty()) {
            const TextSize s = text->measure(Font::Label, m.readout);
            const double w = s.width + 2 * kReadoutPad;
            const double h = s.height + 2 * kReadoutPad;
            // Up and to the right of the marker; flipped to stay inside the plot area.
            double left = static_cast<double>(px) + kReadoutOffset;
            if (left + w > a.right()) left = static_cast<double>(px) - kReadoutOffset - w;
            left = std::round(std::clamp(left, a.left, std::max(a.left, a.right() - w)));
            double top = y - kReadoutOffset - h;
            if (top < a.top) top = y + kReadoutOffset;
            top = std::round(std::clamp(top, a.top, std::max(a.top, a.bottom() - h)));
            cairo_rectangle(cr, left + 0.5, top + 0.5, w - 1, h - 1);
            set_colour(cr, kReadoutBoxColour);
            cairo_fill_preserve(cr);
            set_colour(cr, kGridColour);
            cairo_set_line_width(cr, 1.0);
            cairo_stroke(cr);
            set_colour(cr, kTextColour);
            text->draw(cr, Font::Label, m.readout, left + kReadoutPad, top + kReadoutPad);
        }
        cairo_restore(cr);
    }

    /**
     * @brief The rubber band: a dashed rectangle with a faint fill.
     * @param cr The context.
     * @param b The band.
     */
    void draw_band(cairo_t* cr, const Band& b) const {
        const PixelRect& a = frame.area;
        const double x0 = std::floor(std::clamp(std::min(b.a.x, b.b.x), a.left, a.right())) + 0.5;
        const double x1 = std::floor(std::clamp(std::max(b.a.x, b.b.x), a.left, a.right())) + 0.5;
        const double y0 = std::floor(std::clamp(std::min(b.a.y, b.b.y), a.top, a.bottom())) + 0.5;
        const double y1 = std::floor(std::clamp(std::max(b.a.y, b.b.y), a.top, a.bottom())) + 0.5;
        cairo_save(cr);
        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
        set_colour(cr, kBandColour, kBandFillAlpha);
        cairo_fill_preserve(cr);
        set_colour(cr, kBandColour);
        cairo_set_line_width(cr, 1.0);
        cairo_set_dash(cr, kBandDash.data(), static_cast<int>(kBandDash.size()), 0);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
};

void warm_up_text() {
    const SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
    const CairoPtr cr(cairo_create(surface.get()));
    TextEngine text(cr.get());
    // Digits, letters and the formula's symbols, so their glyphs are loaded as well.
    for (const Font font : {Font::Title, Font::Label, Font::Note}) (void)text.measure(font, "f(x) = √0123456789.e+-…");
}

PlotRenderer::PlotRenderer(int width, int height) : impl_(std::make_unique<Impl>()) {
    impl_->make_surface(width, height);
}

PlotRenderer::~PlotRenderer() = default;
PlotRenderer::PlotRenderer(PlotRenderer&&) noexcept = default;
PlotRenderer& PlotRenderer::operator=(PlotRenderer&&) noexcept = default;

void PlotRenderer::resize(int width, int height) {
    if (std::clamp(width, kMinWidth, kMaxSide) == impl_->width &&
        std::clamp(height, kMinHeight, kMaxSide) == impl_->height) {
        return;
    }
    impl_->make_surface(width, height);
}

int PlotRenderer::width() const { return impl_->width; }

int PlotRenderer::height() const { return impl_->height; }

const FrameLayout& PlotRenderer::layout(const PlotView& view, std::string_view formula) {
    return impl_->lay_out(view, formula);
}

void PlotRenderer::draw(const PlotView& view, std::string_view formula, const Curve& curve,
                        std::span<const PointOfInterest> points) {
    Impl& d = *impl_;
    const FrameLayout& L = d.lay_out(view, formula);
    cairo_t* cr = d.base_cr.get();
    set_colour(cr, kOuterColour);
    cairo_paint(cr);
    set_colour(cr, kPlotColour);
    cairo_rectangle(cr, L.area.left, L.area.top, L.area.width, L.area.height);
    cairo_fill(cr);
    Impl::draw_grid_and_axes(cr, L);
    d.draw_labels(cr, L.labels);
    // Under the curve, which they must not hide.
    Impl::draw_points(cr, L, points);
    Impl::draw_curve(cr, L, curve);
    cairo_surface_flush(d.base.get());
    d.frame = L;
    d.overlaid = false;
}

void PlotRenderer::draw_note(std::string_view formula, std::string_view note) {
    Impl& d = *impl_;
    cairo_t* cr = d.base_cr.get();
    set_colour(cr, kOuterColour);
    cairo_paint(cr);
    FrameLayout L;
    L.width = d.width;
    L.height = d.height;
    L.area = PixelRect{0, 0, static_cast<double>(d.width), static_cast<double>(d.height)};
    L.labels.push_back(d.title_box(formula));
    d.draw_labels(cr, L.labels);

    PangoLayout* l = d.text->layout(Font::Note);
    pango_layout_set_width(l, static_cast<int>((d.width - 2 * kNoteMargin) * PANGO_SCALE));
    pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(l, PANGO_ALIGN_CENTER);
    pango_layout_set_text(l, note.data(), static_cast<int>(note.size()));
    PangoRectangle ink{};
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(l, &ink, &logical);
    // The layout is as wide as the note's room and centres each line in it.
    const double top = std::round((d.height - logical.height) / 2.0);
    set_colour(cr, kNoteColour);
    cairo_move_to(cr, kNoteMargin, top);
    pango_cairo_show_layout(cr, l);
    L.labels.push_back({LabelRole::Note, std::string(note), kNoteMargin + logical.x, top, static_cast<double>(logical.width),
                        static_cast<double>(logical.height)});
    cairo_surface_flush(d.base.get());
    d.frame = std::move(L);
    d.laid_valid = false;
    d.overlaid = false;
}

void PlotRenderer::set_overlay(const std::optional<Marker>& marker, const std::optional<Band>& band) {
    Impl& d = *impl_;
    d.overlaid = marker.has_value() || band.has_value();
    if (!d.overlaid) return;
    if (!d.over) {
        d.over.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, d.width, d.height));
        d.over_cr.reset(cairo_create(d.over.get()));
    }
    // Copying the finished frame is far cheaper than drawing it again.
    cairo_surface_flush(d.over.get());
    const int stride = cairo_image_surface_get_stride(d.base.get());
    std::memcpy(cairo_image_surface_get_data(d.over.get()), cairo_image_surface_get_data(d.base.get()),
                static_cast<std::size_t>(stride) * static_cast<std::size_t>(d.height));
    cairo_surface_mark_dirty(d.over.get());
    if (band) d.draw_band(d.over_cr.get(), *band);
    if (marker) d.draw_marker(d.over_cr.get(), *marker);
    cairo_surface_flush(d.over.get());
}

const FrameLayout& PlotRenderer::frame() const { return impl_->frame; }

PlotImage PlotRenderer::image() const {
    cairo_surface_t* s = impl_->overlaid ? impl_->over.get() : impl_->base.get();
    return PlotImage{cairo_image_surface_get_data(s), impl_->width, impl_->height, cairo_image_surface_get_stride(s)};
}

bool PlotRenderer::write_png(const std::string& path) const {
    cairo_surface_t* s = impl_->overlaid ? impl_->over.get() : impl_->base.get();
    return cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace calc::plot
