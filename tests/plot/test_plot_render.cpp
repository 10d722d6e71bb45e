/**
 * @file test_plot_render.cpp
 * @brief Tests of rendered plots, read back pixel by pixel: the curve where
 *        the function is and nowhere else, labels that never overlap, offsets
 *        at deep zoom, the shortened title, the trace marker and the image
 *        format handed to Tk.
 */
#include "plot_readout.hpp"
#include "plot_session.hpp"
#include "plot_test_support.hpp"

#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using calc::plot::LabelBox;
using calc::plot::LabelRole;
using calc::plot::PixelRect;
using calc::plot::PlotSession;
using calc::plot::PlotView;
using calc::plot::Point;
using calc::plot::Range;
using plot_test::batch;
using plot_test::graph_xs;
using plot_test::values;

/// A curve pixel must lie within this many pixels of the true curve (its
/// centre within one pixel, plus a quarter for anti-aliasing).
constexpr double kTolerance = 1.25;
/// Points per pixel of x at which the true curve is evaluated.
constexpr int kTruthPoints = 64;

/**
 * @brief A plot opened by the "Graph" key, moved to a view as a user would.
 */
struct RenderCase {
    std::string name;
    std::string formula;                                ///< As typed.
    std::function<double(double)> f;
    std::function<std::vector<double>(Range)> breaks;   ///< Where f breaks within an x range.
    std::function<void(PlotSession&)> navigate;         ///< What the user does after the first view.
};

/**
 * @brief No breaks.
 * @return An empty list for any range.
 */
std::function<std::vector<double>(Range)> none() {
    return [](Range) { return std::vector<double>{}; };
}

/**
 * @brief Breaks at fixed places.
 * @return Those inside a range.
 */
std::function<std::vector<double>(Range)> at(std::vector<double> at) {
    return [at](Range r) {
        std::vector<double> in;
        for (const double x : at) {
            if (x > r.lo && x < r.hi) in.push_back(x);
        }
        return in;
    };
}

/**
 * @brief The rows (pixel y) the true curve covers over an x range, one
 *        interval per piece between breaks, clamped a little beyond the area.
 * @param x0 Left end of the range (data).
 * @param x1 Right end.
 * @return The intervals (lowest row, highest row).
 */
std::vector<std::pair<double, double>> truth_rows(const RenderCase& c, const PlotView& view, const PixelRect& area,
                                                  double x0, double x1) {
    std::vector<double> cuts{x0};
    for (const double b : c.breaks({x0, x1})) cuts.push_back(b);
    cuts.push_back(x1);
    std::vector<std::pair<double, double>> rows;
    for (std::size_t p = 0; p + 1 < cuts.size(); ++p) {
        // A piece's ends at a break are approached from inside, never evaluated on it.
        const double lo = p == 0 ? cuts[p] : std::nextafter(cuts[p], DBL_MAX);
        const double hi = p + 2 == cuts.size() ? cuts[p + 1] : std::nextafter(cuts[p + 1], -DBL_MAX);
        double top = std::numeric_limits<double>::infinity();
        double bottom = -top;
        const auto cover = [&](double x, double y) {
            const double row = std::clamp(calc::plot::to_pixel(view, area, {x, y}).y, area.top - 10, area.bottom() + 10);
            top = std::min(top, row);
            bottom = std::max(bottom, row);
        };
        double previous = lo;
        for (int k = 0; k <= kTruthPoints * 3; ++k) {
            const double x = lo + (hi - lo) * k / (kTruthPoints * 3);
            const double y = c.f(x);
            if (k > 0 && std::isfinite(y) != std::isfinite(c.f(previous))) {
                // The edge of where f is defined, found to the last double.
                double in = std::isfinite(y) ? x : previous;
                double out = std::isfinite(y) ? previous : x;
                for (int level = 0; level < 200 && in != out; ++level) {
                    const double mid = in / 2 + out / 2;
                    if (mid == in || mid == out) break;
                    (std::isfinite(c.f(mid)) ? in : out) = mid;
                }
                cover(in, c.f(in));
            }
            previous = x;
            if (std::isfinite(y)) cover(x, y);
        }
        if (top <= bottom) rows.emplace_back(top, bottom);
    }
    return rows;
}

/**
 * @brief Checks that no two labels overlap and all lie on the image.
 */
void expect_labels_apart(const std::vector<LabelBox>& labels, int width, int height) {
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const LabelBox& a = labels[i];
        EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.left + a.width <= width && a.top + a.height <= height) << a.text;
        for (std::size_t j = i + 1; j < labels.size(); ++j) {
            EXPECT_FALSE(a.overlaps(labels[j])) << "'" << a.text << "' and '" << labels[j].text << "'";
        }
    }
}

/**
 * @brief A session as the "Graph" key opens it: with the formula read by the
 *        graph language, enclosures and all, where the language reads it,
 *        else with the function's values alone.
 * @param formula As typed.
 * @param f The same function, for a formula the language does not read.
 */
PlotSession open_plot(const std::string& formula, const std::function<double(double)>& f,
                      int width = calc::plot::kDefaultWidth, int height = calc::plot::kDefaultHeight) {
    const calc::GraphOutcome graph = calc::prepare_graph(formula);
    if (!graph.failure) return PlotSession(formula, plot_test::formula(graph), graph.xs, graph.ys, width, height);
    const auto xs = graph_xs();
    return PlotSession(formula, batch(f), xs, values(f, xs), width, height);
}

/**
 * @brief Prints a case by its name in test output.
 */
[[maybe_unused]] void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }

class CurvePixels : public testing::TestWithParam<RenderCase> {};

TEST_P(CurvePixels, FollowTheFunctionAndBreakOnlyWhereItBreaks) {
    const RenderCase& c = GetParam();
    PlotSession session = open_plot(c.formula, c.f);
    if (c.navigate) c.navigate(session);
    plot_test::save_png(session.renderer(), "curve-" + c.name);
    const auto img = session.image();
    const PixelRect a = session.plot_area();
    const PlotView v = session.view();
    expect_labels_apart(session.frame().labels, img.width, img.height);

    int misplaced = 0;
    int missing = 0;
    for (int cx = static_cast<int>(a.left) + 1; cx < static_cast<int>(a.right()) - 1; ++cx) {
        const double x0 = calc::plot::to_data(v, a, {cx + 0.5 - kTolerance, 0}).x;
        const double x1 = calc::plot::to_data(v, a, {cx + 0.5 + kTolerance, 0}).x;
        const auto near = truth_rows(c, v, a, x0, x1);
        bool drawn = false;
        for (int ry = static_cast<int>(a.top); ry < static_cast<int>(a.bottom()); ++ry) {
            if (!plot_test::is_curve(plot_test::pixel(img, cx, ry))) continue;
            drawn = true;
            const double centre = ry + 0.5;
            const bool on_curve = std::any_of(near.begin(), near.end(), [&](const auto& rows) {
                return centre >= rows.first - kTolerance && centre <= rows.second + kTolerance;
            });
            if (!on_curve && ++misplaced <= 5) ADD_FAILURE() << "curve pixel off the function at " << cx << "," << ry;
        }
        const double own0 = calc::plot::to_data(v, a, {static_cast<double>(cx), 0}).x;
        const double own1 = calc::plot::to_data(v, a, {cx + 1.0, 0}).x;
        const auto here = truth_rows(c, v, a, own0, own1);
        const bool visible = std::any_of(here.begin(), here.end(), [&](const auto& rows) {
            return rows.second >= a.top + 3 && rows.first <= a.bottom() - 3;
        });
        if (visible && !drawn && ++missing <= 5) ADD_FAILURE() << "no curve in column " << cx;
    }
    EXPECT_EQ(misplaced, 0);
    EXPECT_EQ(missing, 0);
}

/**
 * @brief Zooms by a factor about the pixel of a data point, as wheel notches.
 * @param at The data point.
 */
void zoom_towards(PlotSession& s, Point at, double factor) {
    const Point pixel = calc::plot::to_pixel(s.view(), s.plot_area(), at);
    s.wheel(pixel, std::log(factor) / std::log(calc::plot::kWheelZoomStep));
}

const RenderCase kCases[]{
    {"parabola", "X^2", [](double x) { return x * x; }, none(), nullptr},
    {"hyperbola", "1/X", [](double x) { return 1 / x; }, at({0}), nullptr},
    {"shifted_pole", "1/(X-1)", [](double x) { return 1 / (x - 1); }, at({1}), nullptr},
    {"floor_steps", "X//1", [](double x) { return std::floor(x); },
     [](Range r) {
         std::vector<double> in;
         for (double n = std::ceil(r.lo); n < r.hi; ++n) in.push_back(n);
         return in;
     },
     nullptr},
    {"steep_line_zoomed_thrice", "1000*X", [](double x) { return 1000 * x; }, none(),
     [](PlotSession& s) {
         for (int i = 0; i < 3; ++i) zoom_towards(s, {0, 0}, 10);
     }},
    {"line_at_deep_zoom", "X", [](double x) { return x; }, none(),
     [](PlotSession& s) { s.show({{3.0000001, 3.0000009}, {3.0000001, 3.0000009}}); }},
    {"near_largest_double", "10^307*X", [](double x) { return 1e307 * x; }, none(), nullptr},
    {"constant", "5", [](double) { return 5.0; }, none(), nullptr},
    {"square_root_edge", "√X", [](double x) { return std::sqrt(x); }, none(), nullptr},
    {"nothing_finite", "√(X-100)", [](double x) { return std::sqrt(x - 100); }, none(), nullptr},
    {"tangent_zoomed_out", "tan(X)", [](double x) { return std::tan(x); },
     at({-5 * std::numbers::pi / 2, -3 * std::numbers::pi / 2, -std::numbers::pi / 2, std::numbers::pi / 2, 3 * std::numbers::pi / 2, 5 * std::numbers::pi / 2}),
     [](PlotSession& s) { s.show({{-9, 9}, {-4, 4}}); }},
};

INSTANTIATE_TEST_SUITE_P(Formulas, CurvePixels, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RenderCase>& info) { return info.param.name; });

TEST(PlotRender, LabelsStayApartAtEverySizeAndZoom) {
    const struct {
        int width, height;
    } sizes[]{{320, 240}, {640, 440}, {1920, 1080}, {100, 50}};
    const PlotView views[]{
        {{-10, 10}, {-10, 110}},
        {{3.0000001, 3.0000009}, {3.0000001, 3.0000009}},
        {{-DBL_MAX, DBL_MAX}, {-DBL_MAX, DBL_MAX}},
        {{-12345.6789, -12345.6788}, {1e-300, 3e-300}},
        {{1e300, 1.0000001e300}, {-1e-7, 1e-7}},
    };
    for (const auto& size : sizes) {
        PlotSession session = open_plot("X^2", [](double x) { return x * x; }, size.width, size.height);
        for (const PlotView& view : views) {
            session.show(view);
            const auto& frame = session.frame();
            SCOPED_TRACE(std::to_string(frame.width) + "x" + std::to_string(frame.height) + " at " +
                         std::to_string(view.x.lo));
            expect_labels_apart(frame.labels, frame.width, frame.height);
            for (const LabelRole role : {LabelRole::XTick, LabelRole::YTick}) {
                std::set<std::string> texts;
                std::size_t count = 0;
                for (const LabelBox& box : frame.labels) {
                    if (box.role != role) continue;
                    texts.insert(box.text);
                    ++count;
                }
                EXPECT_GE(count, 2U);
                EXPECT_EQ(texts.size(), count);
            }
        }
    }
}

TEST(PlotRender, DeepZoomWritesTheOffsetOnceAndShortLabels) {
    PlotSession session = open_plot("X", [](double x) { return x; });
    session.show({{3.0000001, 3.0000009}, {3.0000001, 3.0000009}});
    plot_test::save_png(session.renderer(), "deep-zoom");
    const struct {
        LabelRole offset;
        LabelRole tick;
    } axes[]{{LabelRole::XOffset, LabelRole::XTick}, {LabelRole::YOffset, LabelRole::YTick}};
    for (const auto& axis : axes) {
        std::vector<std::string> offsets;
        std::vector<std::string> ticks;
        for (const LabelBox& box : session.frame().labels) {
            if (box.role == axis.offset) offsets.push_back(box.text);
            if (box.role == axis.tick) ticks.push_back(box.text);
        }
        EXPECT_EQ(offsets, std::vector<std::string>{"+3"});
        ASSERT_GE(ticks.size(), 4U);
        for (const std::string& t : ticks) {
            EXPECT_TRUE(t.size() <= 5 && t.ends_with("e-07")) << t;
        }
    }
}

TEST(PlotRender, LongTitleIsShortenedInTheMiddle) {
    std::string chain;
    for (int i = 0; i < 60; ++i) chain += "√(X+" + std::to_string(i) + ")*";
    chain += "END";
    std::string huge(20000, '1');
    huge += "*X";
    const struct {
        std::string formula;
        int width;
        bool shortened;
    } cases[]{
        {"X^2", 640, false},
        {"1/(X-1)", 320, false},
        {chain, 640, true},
        {chain, 320, true},
        {chain, 8192, false},
        {huge, 1920, true},
    };
    for (const auto& c : cases) {
        PlotSession session = open_plot(c.formula, [](double x) { return x; }, c.width, 440);
        const auto& labels = session.frame().labels;
        const auto title = std::find_if(labels.begin(), labels.end(), [](const LabelBox& b) { return b.role == LabelRole::Title; });
        ASSERT_NE(title, labels.end());
        SCOPED_TRACE(title->text.substr(0, 80));
        EXPECT_LE(title->width, c.width - 20.0);
        EXPECT_TRUE(g_utf8_validate(title->text.data(), static_cast<gssize>(title->text.size()), nullptr));  // no character cut in two
        if (!c.shortened) {
            EXPECT_EQ(title->text, "f(x) = " + c.formula);
            continue;
        }
        plot_test::save_png(session.renderer(), "title-" + std::to_string(c.width));
        const std::size_t cut = title->text.find("…");
        ASSERT_NE(cut, std::string::npos);
        const std::string head = title->text.substr(0, cut);
        const std::string tail = title->text.substr(cut + std::strlen("…"));
        EXPECT_EQ(("f(x) = " + c.formula).rfind(head, 0), 0U);
        EXPECT_TRUE(c.formula.ends_with(tail));
        // Cut in the middle: head and tail keep about as many characters each.
        EXPECT_NEAR(static_cast<double>(head.size() - std::strlen("f(x) = ")), static_cast<double>(tail.size()),
                    4.0 + 0.1 * tail.size());
        EXPECT_GT(tail.size(), 2U);
    }
}

TEST(PlotRender, TraceMarkerSitsOnTheCurveAtThePointersX) {
    PlotSession session = open_plot("X^2", [](double x) { return x * x; });
    const auto base = session.image();
    const std::vector<unsigned char> before(base.pixels, base.pixels + base.stride * base.height);
    const PixelRect a = session.plot_area();
    const Point pointer{calc::plot::to_pixel(session.view(), a, {3.3, 0}).x, a.top + 20};

    const auto readout = session.trace(pointer);
    plot_test::save_png(session.renderer(), "trace");
    ASSERT_TRUE(readout.has_value());
    // f at the x as shown, 3.30, not at the pointer's unrounded x.
    EXPECT_EQ(*readout, "x = 3.30   f(x) = 10.89");
    const double x = 3.3;

    // The dot is filled with the curve colour around (x, x²), ringed in text colour.
    const Point dot = calc::plot::to_pixel(session.view(), a, {x, x * x});
    const auto img = session.image();
    int green = 0;
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
            green += plot_test::is_curve(plot_test::pixel(img, static_cast<int>(dot.x) + dx, static_cast<int>(dot.y) + dy));
        }
    }
    EXPECT_GE(green, 25);
    const auto ring = plot_test::pixel(img, static_cast<int>(std::round(dot.x + calc::plot::kCurveWidth + 3)),
                                       static_cast<int>(dot.y));
    EXPECT_GT(ring.red, 150);

    // Leaving the plot area removes the marker: the frame is as it was.
    EXPECT_FALSE(session.trace({2, 2}).has_value());
    const auto after = session.image();
    EXPECT_EQ(std::memcmp(after.pixels, before.data(), before.size()), 0);
}

/**
 * @brief The pixels of an image without the padding at the end of its rows.
 * @return Its pixels, row after row.
 */
std::vector<std::uint32_t> rows(const calc::plot::PlotImage& img) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(img.width) * img.height);
    for (int y = 0; y < img.height; ++y) {
        std::memcpy(&pixels[static_cast<std::size_t>(y) * img.width], img.pixels + static_cast<std::ptrdiff_t>(y) * img.stride,
                    4 * static_cast<std::size_t>(img.width));
    }
    return pixels;
}

/**
 * @brief A frame, and optionally an overlay, painted by the public painting
 *        functions into an image surface of their own.
 * @param curve Its curve.
 * @param points Its points of interest.
 * @param overlay The overlay, or none.
 * @return The pixels, row after row, 4 bytes each.
 */
std::vector<std::uint32_t> painted(const calc::plot::FrameLayout& frame, const calc::plot::Curve& curve,
                                   std::span<const calc::plot::PointOfInterest> points,
                                   const std::optional<calc::plot::Overlay>& overlay) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, frame.width, frame.height);
    cairo_t* cr = cairo_create(s);
    calc::plot::paint_frame(cr, frame, curve, points);
    if (overlay) calc::plot::paint_overlay(cr, frame, *overlay);
    cairo_surface_flush(s);
    auto pixels = rows({cairo_image_surface_get_data(s), frame.width, frame.height, cairo_image_surface_get_stride(s)});
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return pixels;
}

TEST(PlotRender, OverlayChangesNoPixelOutsideItsDamage) {
    PlotSession session = open_plot("X^2", [](double x) { return x * x; });
    const auto& frame = session.frame();
    const PixelRect a = session.plot_area();
    const auto marker_at = [&](double x, bool readout) {
        const double y = x * x;
        const auto text = calc::plot::trace_readout(batch([](double v) { return v * v; }), x, session.view(), a).text;
        return calc::plot::Marker{{x, y}, readout ? text : ""};
    };
    const calc::plot::Overlay overlays[]{
        {marker_at(3.3, true), std::nullopt},
        {marker_at(-9.99, true), std::nullopt},   // read-out flipped inside at the left
        {marker_at(9.99, true), std::nullopt},    // and at the right
        {marker_at(0, false), std::nullopt},
        {marker_at(1e6, true), std::nullopt},     // off the plot: nothing drawn
        {std::nullopt, calc::plot::Band{{a.left + 30, a.top + 40}, {a.right() + 50, a.top + 90}}},
        {marker_at(2, true), calc::plot::Band{{a.left - 20, a.bottom() + 20}, {a.left + 60, a.top + 10}}},
    };
    const auto plain = painted(frame, session.curve(), session.points(), std::nullopt);
    EXPECT_EQ(plain, rows(session.image()));  // the same frame, whichever surface it is painted on
    for (const auto& overlay : overlays) {
        const auto over = painted(frame, session.curve(), session.points(), overlay);
        const auto damage = calc::plot::overlay_damage(frame, overlay);
        int outside = 0;
        int changed = 0;
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * frame.width + x;
                if (over[i] == plain[i]) continue;
                ++changed;
                outside += !damage || !damage->contains({x + 0.5, y + 0.5});
            }
        }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(changed > 0, damage.has_value());
    }
}

TEST(PlotRender, BarsWrittenIntoTheImageAreWhatCairoFills) {
    // A fast wave draws a bar down every pixel column; the painter writes them
    // into an image itself, and lets cairo fill them on any other surface.
    PlotSession session = open_plot("1/(X*100-X*100//1-1/2)", [](double x) {
        return 1 / (x * 100 - std::floor(x * 100) - 0.5);
    });
    const auto& frame = session.frame();
    const auto& marks = session.curve().marks;
    ASSERT_GT(std::count_if(marks.begin(), marks.end(),
                            [](const calc::plot::ColumnMark& m) { return m.kind == calc::plot::MarkKind::Span; }),
              100);
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* rec = cairo_create(recording);
    calc::plot::paint_frame(rec, frame, session.curve(), session.points());
    cairo_destroy(rec);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, frame.width, frame.height);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_surface(cr, recording, 0, 0);
    cairo_paint(cr);
    cairo_surface_flush(s);
    const auto replayed =
        rows({cairo_image_surface_get_data(s), frame.width, frame.height, cairo_image_surface_get_stride(s)});
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    cairo_surface_destroy(recording);
    EXPECT_EQ(replayed, painted(frame, session.curve(), session.points(), std::nullopt));
}

TEST(PlotRender, RubberBandIsDrawnOverTheFrameAndZooms) {
    PlotSession session = open_plot("X^2", [](double x) { return x * x; });
    const PixelRect a = session.plot_area();
    const Point from{a.left + 100, a.top + 50};
    const Point to{a.left + 300, a.top + 200};
    session.set_band(calc::plot::Band{from, to});
    const auto img = session.image();
    const auto edge = plot_test::pixel(img, static_cast<int>(from.x) + 1, static_cast<int>(from.y));
    EXPECT_EQ(edge.red, calc::plot::kBandColour.red);
    EXPECT_EQ(edge.blue, calc::plot::kBandColour.blue);
    const auto expected = calc::plot::zoom_to_rect(session.view(), a, from, to);
    ASSERT_TRUE(expected.has_value());
    EXPECT_TRUE(session.zoom_to_band(from, to));
    EXPECT_EQ(session.view(), *expected);
    EXPECT_FALSE(session.zoom_to_band(from, {from.x + 2, from.y + 2}));
}

/**
 * @brief Curve pixels in the image column over an abscissa.
 * @return How many pixels of that column are curve.
 */
int curve_thickness(const PlotSession& session, double x) {
    const auto img = session.image();
    const PixelRect a = session.plot_area();
    const int column = static_cast<int>(calc::plot::to_pixel(session.view(), a, {x, 0}).x);
    int count = 0;
    for (int row = static_cast<int>(a.top); row < static_cast<int>(a.bottom()); ++row) {
        count += plot_test::is_curve(plot_test::pixel(img, column, row));
    }
    return count;
}

TEST(PlotRender, AScaledPlotIsTheSamePlotLargerByItsScale) {
    using calc::plot::ImageSize;
    EXPECT_EQ(calc::plot::default_image_size(2), (ImageSize{1280, 880}));
    EXPECT_EQ(calc::plot::min_image_size(1.5), (ImageSize{480, 360}));
    EXPECT_EQ(calc::plot::clamp_image_size(100, 100000, 2), (ImageSize{640, calc::plot::kMaxSide}));
    EXPECT_EQ(calc::plot::clamp_scale(std::numeric_limits<double>::quiet_NaN()), 1.0);
    EXPECT_EQ(calc::plot::clamp_scale(0.5), 1.0);
    EXPECT_EQ(calc::plot::clamp_scale(100), calc::plot::kMaxScale);

    const auto open_at = [](double scale) {
        const ImageSize size = calc::plot::default_image_size(scale);
        const auto xs = graph_xs();
        const auto f = [](double x) { return x * x; };
        return PlotSession("X^2", batch(f), xs, values(f, xs), size.width, size.height, scale);
    };
    const PlotSession one = open_at(1);
    const auto texts = [](const PlotSession& s) {
        std::vector<std::pair<LabelRole, std::string>> out;
        for (const LabelBox& box : s.frame().labels) out.emplace_back(box.role, box.text);
        return out;
    };
    for (const double scale : {1.5, 2.0}) {
        SCOPED_TRACE(scale);
        const PlotSession big = open_at(scale);
        plot_test::save_png(big.renderer(), "scale-" + std::to_string(scale));
        // The same texts, each box about scale times as large and as far from the corner.
        ASSERT_EQ(texts(big), texts(one));
        for (std::size_t i = 0; i < one.frame().labels.size(); ++i) {
            const LabelBox& small = one.frame().labels[i];
            const LabelBox& large = big.frame().labels[i];
            SCOPED_TRACE(small.text);
            EXPECT_NEAR(large.height, scale * small.height, 2.0);
            EXPECT_NEAR(large.width, scale * small.width, 2.0 + 0.1 * scale * small.width);
            EXPECT_NEAR(large.left, scale * small.left, 6.0);
            EXPECT_NEAR(large.top, scale * small.top, 6.0);
        }
        const PixelRect a = one.plot_area();
        const PixelRect b = big.plot_area();
        EXPECT_NEAR(b.left, scale * a.left, 4.0);
        EXPECT_NEAR(b.width, scale * a.width, 6.0);
        EXPECT_NEAR(b.height, scale * a.height, 6.0);
        EXPECT_EQ(big.view(), one.view());
        // The curve's stroke grows with the scale (the vertex of X^2 is horizontal there).
        EXPECT_NEAR(curve_thickness(big, 0), scale * curve_thickness(one, 0), 1.0);
    }
    // Any number of scales in one process: fonts made for each, the oldest given up, sizes still right.
    const double title = one.frame().labels.front().height;
    for (int tenths = 10; tenths <= 40; tenths += 1) {
        const double scale = tenths / 10.0;
        const auto frame = calc::plot::lay_out_frame({{-10, 10}, {-10, 10}}, calc::plot::min_image_size(scale), "X^2", scale);
        EXPECT_NEAR(frame.labels.front().height, scale * title, 2.0) << scale;
    }
}

TEST(PlotRender, ImageIsOpaqueArgbOfTheRequestedSize) {
    const struct {
        int width, height, expected_width, expected_height;
    } cases[]{{640, 440, 640, 440}, {320, 240, 320, 240}, {100, 50, 320, 240}, {1920, 1080, 1920, 1080}};
    for (const auto& c : cases) {
        PlotSession session = open_plot("X^2", [](double x) { return x * x; }, c.width, c.height);
        const auto img = session.image();
        EXPECT_EQ(img.width, c.expected_width);
        EXPECT_EQ(img.height, c.expected_height);
        EXPECT_GE(img.stride, 4 * img.width);
        bool opaque = true;
        for (int y = 0; y < img.height; ++y) {
            for (int x = 0; x < img.width; ++x) {
                opaque &= img.pixels[static_cast<std::ptrdiff_t>(y) * img.stride + 4 * x + calc::plot::kPixelOffsets.alpha] == 255;
            }
        }
        EXPECT_TRUE(opaque);
        const auto outer = plot_test::pixel(img, 1, 1);
        EXPECT_EQ(outer.green, calc::plot::kOuterColour.green);
        session.resize(800, 500);
        EXPECT_EQ(session.image().width, 800);
        EXPECT_EQ(session.image().height, 500);
    }
}

TEST(PlotRender, NothingFiniteShowsTheNoteAndIgnoresNavigation) {
    PlotSession session = open_plot("1/0", [](double) { return std::numeric_limits<double>::infinity(); });
    EXPECT_FALSE(session.has_plot());
    const auto& labels = session.frame().labels;
    const auto note = std::find_if(labels.begin(), labels.end(), [](const LabelBox& b) { return b.role == LabelRole::Note; });
    ASSERT_NE(note, labels.end());
    EXPECT_EQ(note->text, calc::plot::kNothingToDraw);
    EXPECT_NEAR(note->left + note->width / 2, session.image().width / 2.0, 2.0);
    EXPECT_NEAR(note->top + note->height / 2, session.image().height / 2.0, 2.0);
    const PlotView view = session.view();
    const auto pixels = rows(session.image());
    session.wheel({300, 200}, 3);
    session.drag(10, 10);
    session.key(calc::plot::PlotKey::ZoomIn);
    session.show({{-1, 1}, {-1, 1}});
    session.reset();
    session.set_band(calc::plot::Band{{100, 100}, {300, 300}});
    EXPECT_FALSE(session.trace({300, 200}).has_value());
    EXPECT_FALSE(session.zoom_to_band({100, 100}, {300, 300}));
    EXPECT_EQ(session.view(), view);
    EXPECT_EQ(rows(session.image()), pixels);
    session.resize(320, 240);
    EXPECT_EQ(session.image().width, 320);
}

TEST(PlotRender, ViewsThatCannotBeLaidOutAreRepairedOrRefused) {
    PlotSession session = open_plot("X^2", [](double x) { return x * x; });
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Ends that are equal or swapped are made drawable: a view of the narrowest width doubles allow there.
    const PlotView repaired[]{
        {{3, 3}, {-1, 1}},      {{-1, 1}, {0, 0}},          {{0, 0}, {0, 0}},
        {{1, -1}, {5, -5}},     {{-0.0, 0.0}, {7, 7}},      {{DBL_MAX, DBL_MAX}, {-DBL_MAX, -DBL_MAX}},
        {{5e-324, 5e-324}, {1e300, 1e300}},
    };
    for (const PlotView& wanted : repaired) {
        session.show(wanted);
        const PlotView v = session.view();
        SCOPED_TRACE(std::to_string(wanted.x.lo) + ", " + std::to_string(wanted.y.lo));
        EXPECT_TRUE(std::isfinite(v.x.lo) && std::isfinite(v.x.hi) && v.x.lo < v.x.hi);
        EXPECT_TRUE(std::isfinite(v.y.lo) && std::isfinite(v.y.hi) && v.y.lo < v.y.hi);
        EXPECT_LE(v.x.lo, std::min(wanted.x.lo, wanted.x.hi));
        EXPECT_GE(v.x.hi, std::max(wanted.x.lo, wanted.x.hi));
        const auto& frame = session.frame();
        expect_labels_apart(frame.labels, frame.width, frame.height);
        EXPECT_GE(frame.x_ticks.values.size(), 2U);
        EXPECT_GE(frame.y_ticks.values.size(), 2U);
    }
    // Ends that are not finite cannot be drawn at all: the view stays, and so
    // do views from a pointer or motion that is not a number.
    session.reset();
    const PlotView home = session.view();
    const PlotView refused[]{{{kNaN, 1}, {-1, 1}}, {{-1, 1}, {-kInf, kInf}}, {{kInf, kInf}, {0, 1}}};
    for (const PlotView& wanted : refused) session.show(wanted);
    session.wheel({kNaN, 200}, 1);
    session.wheel({300, 200}, kNaN);
    session.drag(kInf, 0);
    session.drag(0, kNaN);
    EXPECT_EQ(session.view(), home);
    // Laid out on their own, such views get no ticks, and nothing breaks.
    for (const PlotView& v : {PlotView{{3, 3}, {3, 3}}, PlotView{{kNaN, 1}, {kInf, -kInf}}}) {
        const auto frame = calc::plot::lay_out_frame(v, calc::plot::default_image_size(1), "X", 1);
        EXPECT_TRUE(frame.x_ticks.values.empty());
        EXPECT_TRUE(frame.y_ticks.values.empty());
    }
}

} // namespace
