/**
 * @file plot_layout.cpp
 * @brief Frame layout with labels measured by pango: rows of text around the
 *        plot area, ticks thinned until their labels fit, and the overlay's places.
 */
#include "plot_layout.hpp"

#include "plot_text.hpp"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace calc::plot {

namespace {

using text::Font;
using text::TextSize;

// Spacing at scale 1, in pixels.

/// Space between the image edge and any text.
constexpr double kPad = 10.0;
/// Space between the title, the row above the plot and the plot area.
constexpr double kRowGap = 6.0;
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
/// The note keeps this much space free at each side.
constexpr double kNoteMargin = 40.0;
/// Distance of the read-out's box from the marker.
constexpr double kReadoutOffset = 10.0;

/// Coarser steps tried at most when labels do not fit.
constexpr int kMaxThinning = 40;
/// An axis gets at least this many ticks when its labels leave room for them.
constexpr std::size_t kMinTicks = 2;
/// Finer steps tried at most for an axis with fewer than kMinTicks ticks.
constexpr int kMaxRefining = 3;
/// A formula longer than this many characters is cut before pango measures
/// it: no image is wide enough to show more, and shaping costs by the character.
constexpr std::size_t kMaxTitleCodePoints = 2000;

/**
 * @brief Byte offsets where the text's characters start.
 * @details A byte that starts no well-formed character is one character of its
 *          own, as pango draws it (a glyph of its own) and as the calculator
 *          counts it. g_utf8_validate() rejects the same bytes as the
 *          calculator's rule (overlong forms, surrogates, code points beyond
 *          U+10FFFF, sequences cut short) and also a NUL, which counts one
 *          character either way.
 */
std::vector<std::size_t> character_starts(std::string_view text) {
    std::vector<std::size_t> starts;
    const gchar* const begin = text.data();
    const gchar* const end = begin + text.size();
    for (const gchar* p = begin; p < end;) {
        const gchar* valid_end = p;
        g_utf8_validate(p, end - p, &valid_end);
        for (; p < valid_end; p = g_utf8_next_char(p)) starts.push_back(static_cast<std::size_t>(p - begin));
        if (p < end) starts.push_back(static_cast<std::size_t>(p++ - begin));
    }
    return starts;
}

/**
 * @brief Ticks of one axis with their labels' sizes, thinned until the labels fit.
 */
struct ThinnedTicks {
    AxisTicks ticks;
    std::vector<TextSize> sizes;  ///< Size of each label.
    std::vector<long double> at;  ///< Pixel position of each tick along the axis.
};

/**
 * @brief Lays out one frame at one scale.
 */
class Layouter {
public:
    Layouter(ImageSize size, double scale) : size_(size), s_(scale) {}

    FrameLayout frame(const PlotView& view, std::string_view formula) {
        FrameLayout L = empty();
        L.has_plot = true;
        L.view = view;
        LabelBox title = title_box(formula);
        const double line = label("0").height;

        // Rows from the top: title, the y axis name with the y offset, the plot.
        const double name_top = title.top + title.height + px(kRowGap);
        const double top = std::round(name_top + line + px(kRowGap));
        // Rows from the bottom: the x axis name with the x offset, the x labels, the ticks.
        const double x_name_top = size_.height - px(kPad) - line;
        const double x_labels_top = x_name_top - px(kNameGap) - line;
        const double bottom = std::floor(x_labels_top - px(kTickGap) - px(kTickLength));

        ThinnedTicks y = thin(view.y, bottom - top, false, bottom);
        double widest = 0;
        for (const TextSize& s : y.sizes) widest = std::max(widest, s.width);
        const double left = std::ceil(px(kPad) + widest + px(kTickGap) + px(kTickLength));
        const double right = std::floor(size_.width - px(kRightPad));
        ThinnedTicks x = thin(view.x, right - left, true, left);
        L.area = PixelRect{left, top, right - left, bottom - top};

        std::vector<LabelBox> wanted;
        wanted.push_back(std::move(title));
        const TextSize y_name = label(kYAxisName);
        wanted.push_back({LabelRole::YName, std::string(kYAxisName), std::round(left - y_name.width / 2), name_top,
                          y_name.width, y_name.height});
        if (!y.ticks.offset.empty()) {
            const TextSize s = label(y.ticks.offset);
            wanted.push_back({LabelRole::YOffset, y.ticks.offset, std::round(left + y_name.width / 2 + px(kOffsetGap)),
                              name_top, s.width, s.height});
        }
        const TextSize x_name = label(kXAxisName);
        LabelBox x_name_box{LabelRole::XName, std::string(kXAxisName),
                            std::round(left + (right - left - x_name.width) / 2), x_name_top, x_name.width,
                            x_name.height};
        if (!x.ticks.offset.empty()) {
            const TextSize s = label(x.ticks.offset);
            LabelBox offset{LabelRole::XOffset, x.ticks.offset, right - s.width, x_name_top, s.width, s.height};
            // A long offset on a narrow plot pushes the axis name to its left.
            if (offset.overlaps(x_name_box)) x_name_box.left = offset.left - px(kOffsetGap) - x_name_box.width;
            wanted.push_back(std::move(offset));
        }
        wanted.push_back(std::move(x_name_box));
        for (std::size_t i = 0; i < y.at.size(); ++i) {
            const TextSize s = y.sizes[i];
            wanted.push_back({LabelRole::YTick, y.ticks.labels[i], left - px(kTickLength) - px(kTickGap) - s.width,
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
            const bool on_image = box.left >= 0 && box.top >= 0 && box.left + box.width <= size_.width &&
                                  box.top + box.height <= size_.height;
            const bool clear = std::none_of(L.labels.begin(), L.labels.end(),
                                            [&](const LabelBox& kept) { return kept.overlaps(box); });
            if (on_image && clear) L.labels.push_back(std::move(box));
        }
        L.x_ticks = std::move(x.ticks);
        L.y_ticks = std::move(y.ticks);
        return L;
    }

    FrameLayout note(std::string_view formula, std::string_view note) {
        FrameLayout L = empty();
        L.labels.push_back(title_box(formula));
        const double room = size_.width - 2 * px(kNoteMargin);
        const text::Wrapped w = text::measure_wrapped(Font::Note, note, room, s_);
        // The wrapped lines are centred in the image, each line centred in the room.
        L.labels.push_back({LabelRole::Note, std::string(note), px(kNoteMargin) + w.left,
                            std::round((size_.height - w.size.height) / 2.0), w.size.width, w.size.height});
        return L;
    }

    MarkerPlace marker(const FrameLayout& frame, const Marker& m, double guide_x) {
        const PixelRect& a = frame.area;
        MarkerPlace place{guide_x, std::nullopt, std::nullopt};
        const double py = std::isfinite(m.at.y) ? to_pixel(frame.view, a, {m.at.x, m.at.y}).y : -1.0;
        const bool dot = py >= a.top && py <= a.bottom();
        const double px_x = to_pixel(frame.view, a, {m.at.x, 0}).x;
        const double y = dot ? py : a.top + px(kReadoutOffset);
        if (dot) place.dot = Point{px_x, py};
        if (m.readout.empty()) return place;
        const TextSize s = label(m.readout);
        const double w = s.width + 2 * px(kReadoutPad);
        const double h = s.height + 2 * px(kReadoutPad);
        // Up and to the right of the marker; flipped to stay inside the plot area.
        double left = px_x + px(kReadoutOffset);
        if (left + w > a.right()) left = px_x - px(kReadoutOffset) - w;
        left = std::round(std::clamp(left, a.left, std::max(a.left, a.right() - w)));
        double top = y - px(kReadoutOffset) - h;
        if (top < a.top) top = y + px(kReadoutOffset);
        top = std::round(std::clamp(top, a.top, std::max(a.top, a.bottom() - h)));
        place.readout = LabelBox{LabelRole::Readout, m.readout, left, top, w, h};
        return place;
    }

private:
    [[nodiscard]] double px(double pixels) const { return pixels * s_; }

    TextSize label(std::string_view t) const { return text::measure(Font::Label, t, s_); }

    [[nodiscard]] FrameLayout empty() const {
        FrameLayout L;
        L.width = size_.width;
        L.height = size_.height;
        L.scale = s_;
        L.area = PixelRect{0, 0, static_cast<double>(size_.width), static_cast<double>(size_.height)};
        return L;
    }

    /**
     * @brief The title's box, centred at the top; the formula shortened in its
     *        middle when the whole title does not fit.
     */
    LabelBox title_box(std::string_view formula) {
        const double room = size_.width - 2 * px(kPad) - text::measure(Font::Title, kTitlePrefix, s_).width;
        std::string title = std::string(kTitlePrefix) +
                            text::shorten_middle(Font::Title, at_most_title_characters(formula), room, s_).text;
        const TextSize size = text::measure(Font::Title, title, s_);
        return LabelBox{LabelRole::Title, std::move(title), std::round((size_.width - size.width) / 2), px(kPad),
                        size.width, size.height};
    }

    /** @brief The formula, its middle replaced by "…" when it has more than kMaxTitleCodePoints characters. */
    static std::string at_most_title_characters(std::string_view formula) {
        const std::vector<std::size_t> starts = character_starts(formula);
        if (starts.size() <= kMaxTitleCodePoints) return std::string(formula);
        const std::size_t half = kMaxTitleCodePoints / 2;
        return std::string(formula.substr(0, starts[half])) + std::string(kEllipsis) +
               std::string(formula.substr(starts[starts.size() - half]));
    }

    /** @brief Whether no two neighbouring labels come closer than their gap. */
    [[nodiscard]] bool labels_fit(const ThinnedTicks& t, bool horizontal) const {
        for (std::size_t i = 1; i < t.at.size(); ++i) {
            const long double distance = std::fabs(t.at[i] - t.at[i - 1]);
            const double needed = horizontal ? (t.sizes[i].width + t.sizes[i - 1].width) / 2 + px(kXLabelGap)
                                             : (t.sizes[i].height + t.sizes[i - 1].height) / 2 + px(kYLabelGap);
            if (distance < needed) return false;
        }
        return true;
    }

    /**
     * @brief The ticks of an axis at a step, with their labels measured.
     * @param scale Pixels per unit along the axis.
     * @param origin Pixel position of the axis's low end.
     */
    ThinnedTicks measured(const Range& axis, TickStep step, long double scale, bool horizontal, double origin) {
        ThinnedTicks t;
        t.ticks = make_ticks(axis, step);
        for (std::size_t i = 0; i < t.ticks.values.size(); ++i) {
            t.sizes.push_back(label(t.ticks.labels[i]));
            const long double along = (t.ticks.values[i] - static_cast<long double>(axis.lo)) * scale;
            t.at.push_back(horizontal ? origin + along : origin - along);
        }
        return t;
    }

    /**
     * @brief The ticks of an axis, at the finest step whose labels do not overlap.
     * @param pixels The axis's length on the image.
     * @param origin Pixel position of the axis's low end.
     */
    ThinnedTicks thin(const Range& axis, double pixels, bool horizontal, double origin) {
        ThinnedTicks t;
        const long double scale = pixels / span(axis);
        const std::optional<TickStep> first =
            step_at_least(span(axis) * px(horizontal ? kXTickSpacing : kYTickSpacing) / pixels);
        if (!first || !std::isfinite(axis.lo) || !std::isfinite(axis.hi)) return t;  // no ticks for a broken view
        TickStep step = *first;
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

    ImageSize size_;
    double s_;       ///< The scale.
};

} // namespace

FrameLayout lay_out_frame(const PlotView& view, ImageSize size, std::string_view formula, double scale) {
    return Layouter(size, scale).frame(view, formula);
}

FrameLayout lay_out_note(ImageSize size, std::string_view formula, double scale, std::string_view note) {
    return Layouter(size, scale).note(formula, note);
}

OverlayPlaces place_overlay(const FrameLayout& frame, const Overlay& overlay) {
    OverlayPlaces places;
    if (!frame.has_plot) return places;
    const PixelRect& a = frame.area;
    const double line = hairline_width(frame.scale);
    if (overlay.marker) {
        const double px = to_pixel(frame.view, a, {overlay.marker->at.x, 0}).x;
        if (px >= a.left && px <= a.right()) {
            const double column = std::min(std::floor(px), a.right() - line);
            places.marker = Layouter({frame.width, frame.height}, frame.scale)
                                .marker(frame, *overlay.marker, column + line / 2);
        }
    }
    if (overlay.band) {
        const Band& b = *overlay.band;
        const auto edge = [&](double v, double lo, double hi) { return std::floor(std::clamp(v, lo, hi - line)) + line / 2; };
        places.band = BandPlace{edge(std::min(b.a.x, b.b.x), a.left, a.right()), edge(std::min(b.a.y, b.b.y), a.top, a.bottom()),
                                edge(std::max(b.a.x, b.b.x), a.left, a.right()), edge(std::max(b.a.y, b.b.y), a.top, a.bottom())};
    }
    return places;
}

std::optional<PixelRect> overlay_damage(const FrameLayout& frame, const Overlay& overlay) {
    const OverlayPlaces places = place_overlay(frame, overlay);
    constexpr double kFar = std::numeric_limits<double>::infinity();
    double left = kFar;
    double top = kFar;
    double right = -kFar;
    double bottom = -kFar;
    const auto cover = [&](double l, double t, double r, double b) {
        left = std::min(left, l), top = std::min(top, t), right = std::max(right, r), bottom = std::max(bottom, b);
    };
    const double line = hairline_width(frame.scale);
    if (places.marker) {
        const MarkerPlace& m = *places.marker;
        cover(m.guide_x - line, frame.area.top, m.guide_x + line, frame.area.bottom());
        if (m.dot) {
            const double r = (kMarkerRadius + kMarkerRing) * frame.scale + 1;
            cover(m.dot->x - r, m.dot->y - r, m.dot->x + r, m.dot->y + r);
        }
        if (m.readout) cover(m.readout->left, m.readout->top, m.readout->left + m.readout->width, m.readout->top + m.readout->height);
    }
    if (places.band) {
        const BandPlace& b = *places.band;
        cover(b.left - line, b.top - line, b.right + line, b.bottom + line);
    }
    if (!(left < right && top < bottom)) return std::nullopt;
    left = std::max(0.0, std::floor(left));
    top = std::max(0.0, std::floor(top));
    right = std::min(static_cast<double>(frame.width), std::ceil(right));
    bottom = std::min(static_cast<double>(frame.height), std::ceil(bottom));
    return PixelRect{left, top, right - left, bottom - top};
}

void warm_up_text(double scale) { text::warm_up(clamp_scale(scale)); }

} // namespace calc::plot
