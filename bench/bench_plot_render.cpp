/**
 * @file bench_plot_render.cpp
 * @brief Speed of the plot window's renderer, without Tk or a display: the
 *        first plot of a process (font start-up included), later plots,
 *        redraws, zoom and pan steps (sampling again, bisection, drawing), the
 *        trace marker, and the two ways cairo can draw text.
 * @details Budgets: a "Graph" press must reach a drawn plot within about
 *          15 ms the first time in a process and 8 ms later; a zoom or pan
 *          step should stay well under 8 ms.
 *
 *          BM_FirstGraphInProcess is registered first and runs once, so it
 *          times the first plot of a fresh process, paying for fontconfig and
 *          pango's start-up. Run the binary several times for a spread. The
 *          text start-up of each text path alone is only meaningful as the
 *          first thing in its process:
 *
 *              bench_plot_render --benchmark_filter=BM_FirstGraphInProcess/2
 *              bench_plot_render --benchmark_filter=BM_FirstGraphInProcess/4
 *              bench_plot_render --benchmark_filter=BM_WarmUpText
 *              bench_plot_render --benchmark_filter=BM_FirstGraphAfterWarmUp
 *              bench_plot_render --benchmark_filter=BM_TextStartup/pango
 *              bench_plot_render --benchmark_filter=BM_TextStartup/toy
 *
 *          The 20-operator formula imitates the graph language's evaluator: a
 *          fixed cost per call (reading the formula) and one pass with a fresh
 *          vector per operator, about 27 µs per 1000 samples as the
 *          calculator's own benchmark measures the real one.
 */
#include "graph_command.hpp"
#include "plot_session.hpp"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <array>
#include <cmath>
#include <functional>
#include <numeric>
#include <span>
#include <string>
#include <vector>

namespace {

using calc::plot::PlotFunction;
using calc::plot::PlotSession;

/**
 * @brief A plain function as a batch function.
 */
PlotFunction batch(double (*f)(double)) {
    return [f](std::span<const double> xs, std::span<double> ys) {
        for (std::size_t i = 0; i < xs.size(); ++i) ys[i] = f(xs[i]);
    };
}

/**
 * @brief Stands in for the evaluator on a formula of 20 operators.
 * @details Each call splits the formula text into tokens (the fixed cost per
 *          call) and then applies 20 operators, each one pass over the batch
 *          into a new vector, as the graph language evaluates vectors.
 */
void twenty_operators(std::span<const double> xs, std::span<double> ys) {
    static const std::string text = "((X+1.5)*X-0.25)/(1+X*X)+sqrt(abs(X))*2-X/3+(X-1)*(X+2)/(X*X+4)-0.5*X+7";
    std::vector<std::string> tokens;
    std::string current;
    for (const char c : text) {
        if (std::string_view("+-*/()").find(c) != std::string_view::npos) {
            if (!current.empty()) tokens.push_back(current);
            tokens.emplace_back(1, c);
            current.clear();
        } else {
            current += c;
        }
    }
    benchmark::DoNotOptimize(tokens.data());
    std::vector<double> acc(xs.begin(), xs.end());
    for (int op = 0; op < 20; ++op) {
        std::vector<double> next(acc.size());
        for (std::size_t i = 0; i < acc.size(); ++i) {
            const double a = acc[i];
            const double x = xs[i];
            switch (op % 5) {
            case 0: next[i] = a + 1.5; break;
            case 1: next[i] = a * x; break;
            case 2: next[i] = a - 0.25; break;
            case 3: next[i] = a / (1.0 + x * x); break;
            default: next[i] = std::sqrt(std::fabs(a)) + x; break;
            }
        }
        acc.swap(next);
    }
    std::copy(acc.begin(), acc.end(), ys.begin());
}

/** @brief A formula the steps are timed with. */
struct Formula {
    const char* text;  ///< As typed, for the title.
    PlotFunction f;
};

/**
 * @brief The formulas timed: a smooth curve, a pole, an evaluator-like cost,
 *        and a worst case with more poles than pixel columns.
 * @param which 0: X**2, 1: 1/X, 2: 20 operators, 3: tan(100X).
 */
const Formula& formula(std::int64_t which) {
    static const std::array<Formula, 4> formulas{{
        {"X**2", batch([](double x) { return x * x; })},
        {"1/X", batch([](double x) { return 1.0 / x; })},
        {"((X+1.5)*X-0.25)/(1+X*X)+…", twenty_operators},
        {"tan(100X)", batch([](double x) { return std::tan(100 * x); })},
    }};
    return formulas.at(static_cast<std::size_t>(which));
}

/**
 * @brief A new plot window's session, from the "Graph" key's samples, painted.
 * @param scale The screen's scale.
 */
PlotSession open_plot(const Formula& f, calc::plot::ImageSize size = calc::plot::default_image_size(1),
                      double scale = 1) {
    static const std::vector<double> xs = calc::graph_samples();
    std::vector<double> ys(xs.size());
    f.f(xs, ys);
    PlotSession session(f.text, f.f, xs, ys, size.width, size.height, scale);
    benchmark::DoNotOptimize(session.image().pixels);
    return session;
}

/**
 * @brief The first plot of the process: fonts, pango, surfaces, layout,
 *        bisection and drawing, all from cold. Registered first; runs once.
 * @param state Benchmark state; range(0) is twice the scale, the window at its
 *        opening size (/4: scale 2, only cold when run alone with a filter).
 */
void BM_FirstGraphInProcess(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0)) / 2;
    for (auto _ : state) {
        PlotSession session = open_plot(formula(0), calc::plot::default_image_size(scale), scale);
        benchmark::DoNotOptimize(session.image().pixels);
    }
}
BENCHMARK(BM_FirstGraphInProcess)->Arg(2)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

/**
 * @brief The fonts loaded ahead by warm_up_text(), as the calculator can do
 *        when idle after start-up. Only meaningful as the first benchmark of
 *        its process (run it alone with a filter).
 */
void BM_WarmUpText(benchmark::State& state) {
    for (auto _ : state) calc::plot::warm_up_text();
}
BENCHMARK(BM_WarmUpText)->Iterations(1)->Unit(benchmark::kMillisecond);

/**
 * @brief The first plot of a process whose fonts were loaded ahead (untimed).
 *        Only meaningful as the first benchmark of its process.
 */
void BM_FirstGraphAfterWarmUp(benchmark::State& state) {
    calc::plot::warm_up_text();
    for (auto _ : state) {
        PlotSession session = open_plot(formula(0));
        benchmark::DoNotOptimize(session.image().pixels);
    }
}
BENCHMARK(BM_FirstGraphAfterWarmUp)->Iterations(1)->Unit(benchmark::kMillisecond);

/**
 * @brief A later "Graph" press: a new window's session with fonts already loaded.
 * @param state Benchmark state; range(0) picks the formula.
 */
void BM_NextGraph(benchmark::State& state) {
    const Formula& f = formula(state.range(0));
    for (auto _ : state) {
        PlotSession session = open_plot(f);
        benchmark::DoNotOptimize(session.image().pixels);
    }
    state.SetLabel(f.text);
}
BENCHMARK(BM_NextGraph)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

/**
 * @brief Drawing the same frame again (layout reused, no sampling).
 */
void BM_Redraw(benchmark::State& state) {
    PlotSession session = open_plot(formula(0));
    calc::plot::PlotRenderer renderer;
    for (auto _ : state) {
        renderer.draw(session.frame(), session.curve(), session.points());
        benchmark::DoNotOptimize(renderer.image().pixels);
    }
}
BENCHMARK(BM_Redraw)->Unit(benchmark::kMillisecond);

/**
 * @brief Times wheel notches about the plot's centre, in and out by turns.
 * @param session The plot zoomed.
 */
void time_wheel_steps(benchmark::State& state, PlotSession& session) {
    const auto a = session.plot_area();
    const calc::plot::Point centre{a.left + a.width / 2 + 0.5, a.top + a.height / 2 + 0.5};
    double notch = 1;
    for (auto _ : state) {
        session.wheel(centre, notch);
        notch = -notch;
        benchmark::DoNotOptimize(session.image().pixels);
    }
}

/**
 * @brief One wheel notch in or out about the centre: the view is sampled
 *        again at two points per column, bisected, laid out and drawn.
 * @param state Benchmark state; range(0) picks the formula.
 */
void BM_ZoomStep(benchmark::State& state) {
    const Formula& f = formula(state.range(0));
    PlotSession session = open_plot(f);
    time_wheel_steps(state, session);
    state.SetLabel(f.text);
}
BENCHMARK(BM_ZoomStep)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

/** @brief The sizes a fast wave's zoom step is timed at: the window as it opens, 1920 × 1080 and 3840 × 2160. */
constexpr std::array<calc::plot::ImageSize, 3> kWaveSizes{{{640, 440}, {1920, 1080}, {3840, 2160}}};

/** @brief 1/(X*100-X*100//1-1/2): a pole and a jump in every hundredth, thousands of breaks in view. */
double fast_wave(double x) { return 1 / (x * 100 - std::floor(x * 100) - 0.5); }

/**
 * @brief A wheel notch on the fast wave: sampled anew, bisected at every break,
 *        its rings sought, laid out and painted into an image in memory.
 * @param state Benchmark state; range(0) picks the size in kWaveSizes.
 */
void BM_ZoomStepFastWave(benchmark::State& state) {
    const calc::plot::ImageSize size = kWaveSizes.at(static_cast<std::size_t>(state.range(0)));
    const Formula wave{"1/(X*100-X*100//1-1/2)", batch(fast_wave)};
    PlotSession session = open_plot(wave, size);
    time_wheel_steps(state, session);
    state.SetLabel(std::to_string(size.width) + "x" + std::to_string(size.height));
}
BENCHMARK(BM_ZoomStepFastWave)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

/**
 * @brief Painting alone of the fast wave's frame, as a zoom step paints it into the window's image.
 * @param state Benchmark state; range(0) picks the size in kWaveSizes.
 */
void BM_PaintFastWave(benchmark::State& state) {
    const calc::plot::ImageSize size = kWaveSizes.at(static_cast<std::size_t>(state.range(0)));
    const Formula wave{"1/(X*100-X*100//1-1/2)", batch(fast_wave)};
    const PlotSession session = open_plot(wave, size);
    calc::plot::PlotRenderer renderer;
    for (auto _ : state) renderer.draw(session.frame(), session.curve(), session.points());
    state.SetLabel(std::to_string(size.width) + "x" + std::to_string(size.height) + ", " +
                   std::to_string(session.curve().xs.size()) + " points");
}
BENCHMARK(BM_PaintFastWave)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

/**
 * @brief A wheel notch on a full-screen plot (1920 × 1080 image) of the
 *        20-operator formula: four times the samples and pixels.
 * @param state Benchmark state; range(0) is twice the scale (2: 96 DPI, 4: 192 DPI).
 */
void BM_ZoomStepFullScreen(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0)) / 2;
    PlotSession session = open_plot(formula(2), {1920, 1080}, scale);
    time_wheel_steps(state, session);
}
BENCHMARK(BM_ZoomStepFullScreen)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

/**
 * @brief A wheel notch in the window as it opens on a 192 DPI screen: scale
 *        2, so 1280 × 880 pixels for the 640 × 440 of an ordinary screen.
 * @param state Benchmark state; range(0) picks the formula.
 */
void BM_ZoomStepScale2(benchmark::State& state) {
    const Formula& f = formula(state.range(0));
    PlotSession session = open_plot(f, calc::plot::default_image_size(2), 2);
    time_wheel_steps(state, session);
    state.SetLabel(f.text);
}
BENCHMARK(BM_ZoomStepScale2)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

/**
 * @brief A later "Graph" press on a 192 DPI screen (scale 2, 1280 × 880).
 */
void BM_NextGraphScale2(benchmark::State& state) {
    for (auto _ : state) {
        PlotSession session = open_plot(formula(0), calc::plot::default_image_size(2), 2);
        benchmark::DoNotOptimize(session.image().pixels);
    }
}
BENCHMARK(BM_NextGraphScale2)->Unit(benchmark::kMillisecond);

/**
 * @brief One drag motion of a few pixels: sampled again and drawn.
 * @param state Benchmark state; range(0) picks the formula.
 */
void BM_PanStep(benchmark::State& state) {
    const Formula& f = formula(state.range(0));
    PlotSession session = open_plot(f);
    double dx = 7;
    for (auto _ : state) {
        // Back and forth, so the curve stays in view however many iterations run.
        session.drag(dx, dx / 2);
        dx = -dx;
        benchmark::DoNotOptimize(session.image().pixels);
    }
    state.SetLabel(f.text);
}
BENCHMARK(BM_PanStep)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

/**
 * @brief Pointer motion over the plot: f at the pointer, the old marker's
 *        pixels restored from the frame and the new marker and read-out painted.
 */
void BM_TraceMotion(benchmark::State& state) {
    PlotSession session = open_plot(formula(2));
    const auto a = session.plot_area();
    double x = a.left + 10;
    for (auto _ : state) {
        benchmark::DoNotOptimize(session.trace({x, a.top + 20}));
        benchmark::DoNotOptimize(session.image().pixels);
        x = x + 7 > a.right() ? a.left + 10 : x + 7;
    }
}
BENCHMARK(BM_TraceMotion)->Unit(benchmark::kMicrosecond);

/**
 * @brief The stand-in evaluator alone over the 1000 samples, to compare with
 *        the real one's 27 µs.
 */
void BM_TwentyOperatorFormula(benchmark::State& state) {
    const std::vector<double> xs = calc::graph_samples();
    std::vector<double> ys(xs.size());
    for (auto _ : state) {
        twenty_operators(xs, ys);
        benchmark::DoNotOptimize(ys.data());
    }
}
BENCHMARK(BM_TwentyOperatorFormula)->Unit(benchmark::kMicrosecond);

/// Texts like one frame's tick labels.
const std::array<const char*, 24> kLabels{"-10", "-8", "-6", "-4", "-2", "0", "2", "4", "6", "8", "10", "20",
                                          "40", "60", "80", "100", "x", "y", "+3", "1e-07", "2e-07", "3e-07",
                                          "2.5e-08", "1e+300"};

/**
 * @brief Measures and draws the labels with pango, as the renderer does.
 * @param layout A layout with the label font.
 */
void pango_labels(cairo_t* cr, PangoLayout* layout) {
    double y = 0;
    for (const char* text : kLabels) {
        pango_layout_set_text(layout, text, -1);
        int w = 0;
        int h = 0;
        pango_layout_get_pixel_size(layout, &w, &h);
        cairo_move_to(cr, 10, y += h);
        pango_cairo_show_layout(cr, layout);
    }
}

/**
 * @brief Measures and draws the labels with cairo's own ("toy") text API.
 * @param cr Target, with the font selected.
 */
void toy_labels(cairo_t* cr) {
    double y = 0;
    for (const char* text : kLabels) {
        cairo_text_extents_t e{};
        cairo_text_extents(cr, text, &e);
        cairo_move_to(cr, 10, y += 15);
        cairo_show_text(cr, text);
    }
}

/**
 * @brief A cairo context on a plot-sized image.
 * @return The context; the caller destroys it and its target.
 */
cairo_t* new_context() {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, calc::plot::kDefaultWidth, calc::plot::kDefaultHeight);
    cairo_t* cr = cairo_create(s);
    cairo_surface_destroy(s);
    return cr;
}

/**
 * @brief A pango layout with the label font for a context.
 * @return The layout; the caller unrefs it and its context.
 */
PangoLayout* new_label_layout(cairo_t* cr) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, std::string(calc::plot::kFontFamilies).c_str());
    pango_font_description_set_absolute_size(font, calc::plot::kLabelFontPixels * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    return layout;
}

/// The two ways of drawing text compared.
enum class TextPath { Pango, Toy };

/**
 * @brief Text start-up of one text path: from nothing to a frame's labels
 *        drawn. Only the first run in a process pays the start-up (see the
 *        file's notes); run after others it shows the cost with fonts loaded.
 * @param path Which text path.
 */
void BM_TextStartup(benchmark::State& state, TextPath path) {
    for (auto _ : state) {
        cairo_t* cr = new_context();
        if (path == TextPath::Pango) {
            PangoLayout* layout = new_label_layout(cr);
            pango_labels(cr, layout);
            g_object_unref(layout);
        } else {
            cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
            cairo_set_font_size(cr, calc::plot::kLabelFontPixels);
            toy_labels(cr);
        }
        cairo_destroy(cr);
    }
}
BENCHMARK_CAPTURE(BM_TextStartup, pango, TextPath::Pango)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TextStartup, toy, TextPath::Toy)->Iterations(1)->Unit(benchmark::kMillisecond);

/**
 * @brief A frame's labels with fonts loaded, measured and drawn.
 * @param path Which text path.
 */
void BM_FrameLabels(benchmark::State& state, TextPath path) {
    cairo_t* cr = new_context();
    PangoLayout* layout = new_label_layout(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, calc::plot::kLabelFontPixels);
    for (auto _ : state) {
        if (path == TextPath::Pango) {
            pango_labels(cr, layout);
        } else {
            toy_labels(cr);
        }
    }
    g_object_unref(layout);
    cairo_destroy(cr);
}
BENCHMARK_CAPTURE(BM_FrameLabels, pango, TextPath::Pango)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FrameLabels, toy, TextPath::Toy)->Unit(benchmark::kMicrosecond);

} // namespace
