/**
 * @file fuzz_plot.cpp
 * @brief libFuzzer target of the plot core: a formula, an image size and a
 *        scale, then a run of window events (wheel, drag, rubber band, keys,
 *        views, resizes, pointer motion), with the frame checked after each.
 * @details The input is read with clang's FuzzedDataProvider. Its first byte
 *          picks the formula: one typed on the keypad and evaluated by the
 *          engine's "Graph" step (most inputs), or one of a few functions that
 *          are hard to plot (poles, jumps, gaps, values near ±DBL_MAX). After
 *          every event the session must hold:
 *          - a view with finite ends, lo < hi on both axes;
 *          - a curve whose abscissas ascend and lie inside the view;
 *          - tick values strictly ascending inside the view, labels that read
 *            (with the offset) in ascending order and are distinct;
 *          - texts that lie on the image and overlap none other;
 *          - an image of the size asked for, clamped, painted without fault.
 *          A formula that throws is allowed: the session keeps what it had.
 *          Last, for a typed formula, which comes with its enclosures: every
 *          value it takes (run exactly in MPFR) in the middle of each pixel
 *          column of the view shown is drawn in that column.
 */
#include "graph_command.hpp"
#include "graph_expr.hpp"
#include "plot_session.hpp"
#include "plot_truth.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using calc::plot::PlotSession;
using calc::plot::PlotView;

/** @brief A broken property; reported and turned into a crash with the input. */
class Finding : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

/** @brief Events read at most from one input, so one input stays quick: under the
 *         sanitizers a view of sin(1/x), bisected to its budget, takes a fifth of a second. */
constexpr int kMaxEvents = 16;
/** @brief Largest image side tried: larger ones take longer to paint (seconds under the
 *         sanitizers for thousands of poles) and find nothing more. */
constexpr int kMaxFuzzSide = 1024;

/** @brief Functions the keypad cannot type but a plot must survive. */
const std::array<std::function<double(double)>, 8> kHardFunctions{{
    [](double x) { return 1 / x; },
    [](double x) { return std::floor(x); },
    [](double x) { return std::tan(10 * x); },
    [](double x) { return std::sqrt(x); },
    [](double x) { return 1e308 * x; },
    [](double x) { return std::sin(1 / x); },
    [](double x) { return x > 0 ? std::numeric_limits<double>::quiet_NaN() : -x * 1e300; },
    [](double x) { return std::floor(x * 1e6) * 1e-300; },
}};

void require(bool holds, const std::string& what) {
    if (!holds) throw Finding(what);
}

bool ordered(const calc::plot::Range& r) { return std::isfinite(r.lo) && std::isfinite(r.hi) && r.lo < r.hi; }

/** @brief The value of a tick label on its axis, offset included. */
long double label_value(const calc::plot::AxisTicks& t, std::size_t i) {
    const long double offset = t.offset.empty() ? 0.0L : std::strtold(t.offset.c_str(), nullptr);
    return offset + std::strtold(t.labels[i].c_str(), nullptr);
}

void check_axis(const calc::plot::AxisTicks& t, const calc::plot::Range& r, const char* name) {
    require(t.values.size() == t.labels.size(), std::string(name) + ": a label per tick");
    for (std::size_t i = 0; i < t.values.size(); ++i) {
        require(t.values[i] >= r.lo && t.values[i] <= r.hi, std::string(name) + " tick outside the view");
        if (i == 0) continue;
        require(t.values[i - 1] < t.values[i], std::string(name) + " ticks not ascending");
        require(t.labels[i - 1] != t.labels[i], std::string(name) + " label repeated: " + t.labels[i]);
        require(label_value(t, i - 1) < label_value(t, i),
                std::string(name) + " labels not ascending: " + t.labels[i - 1] + ", " + t.labels[i]);
    }
}

void check(const PlotSession& s) {
    const auto& frame = s.frame();
    for (std::size_t i = 0; i < frame.labels.size(); ++i) {
        const auto& a = frame.labels[i];
        require(a.left >= 0 && a.top >= 0 && a.left + a.width <= frame.width && a.top + a.height <= frame.height,
                "text off the image: " + a.text);
        for (std::size_t j = i + 1; j < frame.labels.size(); ++j) {
            require(!a.overlaps(frame.labels[j]), "texts overlap: " + a.text + " / " + frame.labels[j].text);
        }
    }
    if (!s.has_plot()) return;
    const PlotView& v = s.view();
    require(ordered(v.x) && ordered(v.y), "view not finite and ordered");
    require(frame.view == v, "frame laid out for another view");
    const auto& c = s.curve();
    require(c.xs.size() == c.ys.size(), "curve: a y per x");
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
        require(c.xs[i] >= v.x.lo && c.xs[i] <= v.x.hi, "curve outside the view");
        require(i == 0 || c.xs[i - 1] <= c.xs[i], "curve not in x order");
    }
    check_axis(frame.x_ticks, v.x, "x");
    check_axis(frame.y_ticks, v.y, "y");
}

/** @brief A pointer position: mostly on the image, sometimes anything at all. */
calc::plot::Point pointer(FuzzedDataProvider& in, const PlotSession& s) {
    if (in.ConsumeBool()) return {in.ConsumeFloatingPoint<double>(), in.ConsumeFloatingPoint<double>()};
    const auto& a = s.plot_area();
    return {a.left + in.ConsumeProbability<double>() * a.width, a.top + in.ConsumeProbability<double>() * a.height};
}

/** @brief One window event. */
void event(FuzzedDataProvider& in, PlotSession& s) {
    switch (in.ConsumeIntegralInRange(0, 10)) {
    case 0: s.wheel(pointer(in, s), in.ConsumeBool() ? in.ConsumeIntegralInRange(-3, 3) : in.ConsumeFloatingPoint<double>()); break;
    case 1: s.drag(in.ConsumeFloatingPoint<double>(), in.ConsumeFloatingPoint<double>()); break;
    case 2: s.drag(in.ConsumeIntegralInRange(-50, 50), in.ConsumeIntegralInRange(-50, 50)); break;
    case 3: s.set_band(calc::plot::Band{pointer(in, s), pointer(in, s)}); break;
    case 4: (void)s.zoom_to_band(pointer(in, s), pointer(in, s)); break;
    case 5: s.key(static_cast<calc::plot::PlotKey>(in.ConsumeIntegralInRange(0, 5))); break;
    case 6: s.reset(); break;
    case 7: {
        PlotView v{};
        for (double* end : {&v.x.lo, &v.x.hi, &v.y.lo, &v.y.hi}) *end = in.ConsumeFloatingPoint<double>();
        s.show(v);
        break;
    }
    case 8: s.resize(in.ConsumeIntegralInRange(-10, kMaxFuzzSide), in.ConsumeIntegralInRange(-10, kMaxFuzzSide)); break;
    case 9: (void)s.trace(pointer(in, s), in.ConsumeBool()); break;
    default: s.end_trace(); break;
    }
}

void fuzz_plot(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool typed = in.ConsumeIntegralInRange(0, 3) != 0;
    std::string formula;
    calc::plot::PlotFunction f;
    calc::interval::EnclosureFunction over;
    std::vector<double> xs = calc::graph_samples();
    std::vector<double> ys(xs.size());
    if (typed) {
        formula = in.ConsumeRandomLengthString(200);
        calc::GraphOutcome outcome = calc::prepare_graph(formula);
        if (outcome.failure) return;
        f = std::move(outcome.curve);
        over = std::move(outcome.enclosure);
        xs = std::move(outcome.xs);
        ys = std::move(outcome.ys);
    } else {
        const auto& g = kHardFunctions[in.ConsumeIntegralInRange<std::size_t>(0, kHardFunctions.size() - 1)];
        formula = "f";
        f = [&g](std::span<const double> at, std::span<double> out) {
            for (std::size_t i = 0; i < at.size(); ++i) out[i] = g(at[i]);
        };
        f(xs, ys);
    }
    const int width = in.ConsumeIntegralInRange(-10, kMaxFuzzSide);
    const int height = in.ConsumeIntegralInRange(-10, kMaxFuzzSide);
    const double scale = in.ConsumeBool() ? in.ConsumeIntegralInRange(2, 8) / 2.0 : in.ConsumeFloatingPoint<double>();
    std::optional<PlotSession> session;
    try {
        session.emplace(formula, calc::plot::PlotFormula{f, over}, xs, ys, width, height, scale);
    } catch (const std::exception&) {
        return;  // the formula failed between the samples: no window opens
    }
    const calc::plot::ImageSize wanted = calc::plot::clamp_image_size(width, height, session->scale());
    require(session->frame().width == wanted.width && session->frame().height == wanted.height, "image size");
    check(*session);
    for (int n = 0; n < kMaxEvents && in.remaining_bytes() > 0; ++n) {
        try {
            event(in, *session);
        } catch (const Finding&) {
            throw;
        } catch (const std::exception&) {
            // The formula failed: the session keeps its view, which must still hold.
        }
        check(*session);
    }
    // Painting last, once: it reads everything the events left behind.
    const calc::plot::PlotImage img = session->image();
    require(img.width == session->frame().width && img.height == session->frame().height, "painted size");
    if (typed && session->has_plot()) {
        const calc::CompiledFormula exact = calc::compile_graph_formula(calc::rewrite_graph_text(formula));
        constexpr double kMiddle[] = {0.5};
        const auto undrawn = calc::test::undrawn_value(exact, session->curve(), session->view(), session->plot_area(), kMiddle);
        require(!undrawn, undrawn.value_or(""));
    }
}

} // namespace

/**
 * @brief Runs one input.
 * @details A broken property or an unexpected exception is printed and ends
 *          the process, which libFuzzer records as a crash with the input.
 * @return 0, as libFuzzer requires.
 */
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        fuzz_plot(data, size);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "FINDING: %s\n", e.what());
        std::abort();
    }
    return 0;
}
