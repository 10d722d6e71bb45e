/**
 * @file plot_text.cpp
 * @brief The process's pango context, fonts and layouts for the plot.
 */
#include "plot_text.hpp"

#include "plot_style.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace calc::plot::text {

namespace {

/// Label sizes are remembered for this many texts per font and scale, then forgotten at once.
constexpr std::size_t kMeasureCacheSize = 4096;
/// Fonts are kept at this many scales at most (a window uses one); beyond, all are made anew.
constexpr std::size_t kMaxScales = 8;

/** @brief One font at one scale: its layout for single lines and the sizes measured with it. */
struct FontSlot {
    PangoLayout* layout = nullptr;                     ///< Single lines, no width.
    std::unordered_map<std::string, TextSize> sizes;   ///< Measured texts (labels only).
};

/** @brief Pixel size and weight of each Font. */
struct FontSpec {
    int pixels; ///< Size at scale 1.
    int weight; ///< On the 100..900 scale.
};

constexpr std::array<FontSpec, 3> kFonts{{
    {kTitleFontPixels, kTitleWeight},
    {kLabelFontPixels, PANGO_WEIGHT_NORMAL},
    {kNoteFontPixels, PANGO_WEIGHT_NORMAL},
}};

/**
 * @brief The pango state of the process.
 * @details Made on first use; the font map is pango's default for cairo, so
 *          the fonts loaded stay loaded for every later window.
 */
class Engine {
public:
    Engine() : context_(pango_font_map_create_context(pango_cairo_font_map_get_default())) {
        cairo_font_options_t* options = cairo_font_options_create();
        // Grey anti-aliasing: the image may be scaled or shown on any screen, so no colour fringes.
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        pango_cairo_context_set_font_options(context_, options);
        cairo_font_options_destroy(options);
    }
    ~Engine() {
        for (auto& [key, slot] : slots_) g_object_unref(slot.layout);
        for (auto& [key, font] : descriptions_) pango_font_description_free(font);
        g_object_unref(context_);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /** @brief A font at a scale, made on first use. */
    const PangoFontDescription* description(Font font, double scale) {
        const auto key = std::make_pair(font, scale);
        const auto found = descriptions_.find(key);
        if (found != descriptions_.end()) return found->second;
        if (descriptions_.size() >= kMaxScales * kFonts.size()) {
            // Layouts keep copies of their descriptions, so these can go.
            for (auto& [k, font] : descriptions_) pango_font_description_free(font);
            descriptions_.clear();
        }
        const FontSpec face = kFonts[static_cast<std::size_t>(font)];
        PangoFontDescription* d = pango_font_description_new();
        pango_font_description_set_family(d, std::string(kFontFamilies).c_str());
        pango_font_description_set_absolute_size(d, std::round(face.pixels * scale * PANGO_SCALE));
        pango_font_description_set_weight(d, static_cast<PangoWeight>(face.weight));
        return descriptions_.emplace(key, d).first->second;
    }

    /** @brief The single-line slot of a font at a scale. */
    FontSlot& slot(Font font, double scale) {
        const auto key = std::make_pair(font, scale);
        if (slots_.size() >= kMaxScales * kFonts.size() && slots_.find(key) == slots_.end()) {
            for (auto& [k, slot] : slots_) g_object_unref(slot.layout);
            slots_.clear();
        }
        FontSlot& s = slots_[key];
        if (s.layout == nullptr) {
            s.layout = pango_layout_new(context_);
            pango_layout_set_font_description(s.layout, description(font, scale));
        }
        return s;
    }

    /** @brief A font's single-line layout holding a text. */
    PangoLayout* single_line(Font font, std::string_view text, double scale) {
        PangoLayout* l = slot(font, scale).layout;
        if (text != std::string_view(pango_layout_get_text(l))) {
            pango_layout_set_text(l, text.data(), static_cast<int>(text.size()));
        }
        return l;
    }

    /**
     * @brief A layout of its own for settings beyond one line (width, wrap, ellipsis).
     * @return A new layout; the caller unrefs it.
     */
    PangoLayout* fresh(Font font, std::string_view text, double scale) {
        PangoLayout* l = pango_layout_new(context_);
        pango_layout_set_font_description(l, description(font, scale));
        pango_layout_set_text(l, text.data(), static_cast<int>(text.size()));
        return l;
    }

private:
    PangoContext* context_;                                                       ///< Shared by all layouts.
    std::map<std::pair<Font, double>, PangoFontDescription*> descriptions_;      ///< Per font and scale.
    std::map<std::pair<Font, double>, FontSlot> slots_;                           ///< Per font and scale.
};

Engine& engine() {
    static Engine e;
    return e;
}

/** @brief Owns a layout made by Engine::fresh. */
struct LayoutFree {
    void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutFree>;

TextSize logical_size(PangoLayout* l) {
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(l, nullptr, &logical);
    return TextSize{static_cast<double>(logical.width), static_cast<double>(logical.height)};
}

/**
 * @brief The text an ellipsized single-line layout shows.
 * @details Pango draws "…" in place of a run of the text but does not hand the
 *          shortened text back; the runs of the line tell which bytes are shown.
 */
std::string shown_text(PangoLayout* l, std::string_view text) {
    std::string shown;
    for (GSList* run = pango_layout_get_line_readonly(l, 0)->runs; run != nullptr; run = run->next) {
        const PangoItem* item = static_cast<PangoGlyphItem*>(run->data)->item;
        if ((item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS) != 0) {
            shown += kEllipsis;
        } else {
            shown += text.substr(static_cast<std::size_t>(item->offset), static_cast<std::size_t>(item->length));
        }
    }
    return shown;
}

} // namespace

TextSize measure(Font font, std::string_view text, double scale) {
    Engine& e = engine();
    // Tick labels repeat from frame to frame; other texts are measured once per frame at most.
    const bool cached = font == Font::Label;
    FontSlot& slot = e.slot(font, scale);
    if (cached) {
        const auto hit = slot.sizes.find(std::string(text));
        if (hit != slot.sizes.end()) return hit->second;
    }
    const TextSize size = logical_size(e.single_line(font, text, scale));
    if (cached) {
        if (slot.sizes.size() >= kMeasureCacheSize) slot.sizes.clear();
        slot.sizes.emplace(std::string(text), size);
    }
    return size;
}

Shortened shorten_middle(Font font, std::string_view text, double room, double scale) {
    // Every frame of a window asks again for the same title; shaping a long one costs milliseconds.
    static struct {
        Font font;
        std::string text;
        double room;
        double scale;
        Shortened result;
    } last{Font::Title, {}, -1, 0, {}};
    if (last.font == font && last.text == text && last.room == room && last.scale == scale) return last.result;
    Shortened result;
    const TextSize whole = measure(font, text, scale);
    if (whole.width <= room) {
        result = Shortened{std::string(text), whole};
    } else {
        const LayoutPtr l(engine().fresh(font, text, scale));
        pango_layout_set_width(l.get(), static_cast<int>(std::max(0.0, room) * PANGO_SCALE));
        pango_layout_set_ellipsize(l.get(), PANGO_ELLIPSIZE_MIDDLE);
        result = Shortened{shown_text(l.get(), text), logical_size(l.get())};
    }
    last = {font, std::string(text), room, scale, result};
    return result;
}

Wrapped measure_wrapped(Font font, std::string_view text, double room, double scale) {
    const LayoutPtr l(engine().fresh(font, text, scale));
    pango_layout_set_width(l.get(), static_cast<int>(room * PANGO_SCALE));
    pango_layout_set_wrap(l.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(l.get(), PANGO_ALIGN_CENTER);
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(l.get(), nullptr, &logical);
    return Wrapped{static_cast<double>(logical.x),
                   TextSize{static_cast<double>(logical.width), static_cast<double>(logical.height)}};
}

void draw(cairo_t* cr, Font font, std::string_view text, double left, double top, double scale) {
    cairo_move_to(cr, left, top);
    pango_cairo_show_layout(cr, engine().single_line(font, text, scale));
}

void draw_wrapped(cairo_t* cr, Font font, std::string_view text, double left, double top, double width,
                  double scale) {
    // Wrapped at the widest line's width, the words fall on the same lines as at the full room.
    const LayoutPtr l(engine().fresh(font, text, scale));
    pango_layout_set_width(l.get(), static_cast<int>(std::ceil(width) * PANGO_SCALE));
    pango_layout_set_wrap(l.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(l.get(), PANGO_ALIGN_CENTER);
    cairo_move_to(cr, left, top);
    pango_cairo_show_layout(cr, l.get());
}

void warm_up(double scale) {
    // Digits, letters and the formula's symbols, so their glyphs are loaded as well.
    for (const Font font : {Font::Title, Font::Label, Font::Note}) {
        (void)logical_size(engine().single_line(font, "f(x) = √0123456789.e+-…", scale));
    }
}

} // namespace calc::plot::text
