/**
 * @file test_plot_readout.cpp
 * @brief Tests of the trace read-out: digits at a zoom, f at the x shown,
 *        one number form, and the read-out of a point of interest.
 */
#include "plot_readout.hpp"

#include "plot_test_support.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using calc::plot::PixelRect;
using calc::plot::PlotView;
using calc::plot::PointKind;
using calc::plot::PointOfInterest;
using plot_test::batch;

// Each row gives the pointer's x, unrounded, and the complete text expected. A pixel column is
// 20/580 = 0.034 wide in the first view, so x goes down to hundredths, the largest power of ten
// below that: 3.3 is written 3.30, and 1e-20 becomes 0 before f is evaluated.
TEST(PlotReadout, ReadoutHasTheDigitsTheZoomResolves) {
    const PixelRect area{40, 55, 580, 335};
    const PlotView first{{-10, 10}, {-10, 110}};
    // A column is 8e-7/580 = 1.4e-9 here, so x carries nine decimals.
    const PlotView deep{{3.0000001, 3.0000009}, {3.0000001, 3.0000009}};
    // The y ends lie 3e308 apart, more than the largest double, so their difference must not be
    // taken in double.
    const PlotView huge{{-10, 10}, {-1.5e308, 1.5e308}};
    const PlotView tiny{{0, 1e-7}, {-1, 1}};
    const auto square = [](double x) { return x * x; };
    const auto same = [](double x) { return x; };
    // The value is captured by copy, so the returned function outlives this call's argument.
    const auto constant = [](double c) { return [c](double) { return c; }; };
    const struct {
        std::function<double(double)> f;
        double x;
        PlotView view;
        const char* text;
    } cases[]{
        // f(3.30) is 10.89: its digits as far as x's last digit moves it.
        {square, 3.3, first, "x = 3.30   f(x) = 10.89"},
        {square, -3.3, first, "x = -3.30   f(x) = 10.89"},
        {square, 1e-20, first, "x = 0   f(x) = 0"},
        {same, 3.00000045, deep, "x = 3.000000450   f(x) = 3.000000450"},
        {[](double x) { return 1e307 * x; }, 5.0, huge, "x = 5.00   f(x) = 5.00e+307"},
        // A constant's value is exact.
        {constant(0.5), 2.5e-8, tiny, "x = 2.50e-08   f(x) = 0.5"},
        {constant(std::numeric_limits<double>::quiet_NaN()), 0.0, first, "x = 0   f(x) = undefined"},
        {constant(-std::numeric_limits<double>::infinity()), 1.0, first, "x = 1.00   f(x) = -∞"},
        {constant(1e300), 1.0, first, "x = 1.00   f(x) = 1e+300"},
        {constant(1.0 / 3.0), 1.0, {{-10, 10}, {0.3333333333333, 0.3333333333334}}, "x = 1.00   f(x) = 0.3333333333333333"},
        // f at the x shown, not at the pointer's: 1/(0.97 - 1) is -33.3..., which
        // moves by 8 and 17 as x's last digit does, so its units are what x supports.
        {[](double x) { return 1 / (x - 1); }, 0.9712, {{-10, 10}, {-50, 50}}, "x = 0.97   f(x) = -33"},
        // f = x has x's digits on both sides, however fine a pixel row is (no 4.550).
        {same, 4.5512, {{-10, 10}, {4, 5}}, "x = 4.55   f(x) = 4.55"},
        {same, 0.6812, {{-10, 10}, {0, 1}}, "x = 0.68   f(x) = 0.68"},
        {same, -0.6812, {{-10, 10}, {-10, 10}}, "x = -0.68   f(x) = -0.68"},
        // One form for both: 1.00e+18 beside 1.00e+18, not 1e+18.
        {same, 1.0003e18, {{-1e19, 1e19}, {-1e19, 1e19}}, "x = 1.00e+18   f(x) = 1.00e+18"},
        {same, 2.959626423, {{2.9596264, 2.9596265}, {2.95962, 2.95963}}, "x = 2.9596264230   f(x) = 2.9596264230"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calc::plot::trace_readout(batch(c.f), c.x, c.view, area).text, c.text);
    }
}

/**
 * @brief The number after a label in a read-out.
 * @param text The read-out.
 * @param label "x = " or "f(x) = ".
 */
double number_after(const std::string& text, const std::string& label) {
    // "x = " cannot match inside "f(x) = ", where a bracket follows the x, so each label finds its
    // own number. The label must occur in the text.
    const auto at = text.find(label) + label.size();
    // Stays NaN when no number follows the label, as with "undefined". NaN equals nothing, so a
    // caller's comparison then fails instead of passing on a stale value.
    double value = std::numeric_limits<double>::quiet_NaN();
    std::from_chars(text.data() + at, text.data() + text.size(), value);
    return value;
}

// Walks the pointer across the plot and reads the numbers back out of the text, so what is tested
// is what the user sees and not the values behind it.
TEST(PlotReadout, ShownFIsFAtTheShownX) {
    const PixelRect area{40, 55, 580, 335};
    const struct {
        const char* name;
        std::function<double(double)> f;
        PlotView view;
    } cases[]{
        {"1/(X-1)", [](double x) { return 1 / (x - 1); }, {{-10, 10}, {-30, 30}}},
        {"X^3-X", [](double x) { return x * x * x - x; }, {{-2, 2}, {-6, 6}}},
        {"X deep", [](double x) { return x; }, {{2.95962, 2.95963}, {2.95962, 2.95963}}},
        {"1e20 X", [](double x) { return 1e20 * x; }, {{-1e-10, 1e-10}, {-3e10, 3e10}}},
    };
    for (const auto& c : cases) {
        const long double column = calc::plot::span(c.view.x) / area.width;
        // Starts at a pixel centre and steps 7 pixels, giving 83 pointer positions over the 580
        // columns.
        for (double px = area.left + 0.5; px < area.right(); px += 7) {
            const double pointer = calc::plot::to_data(c.view, area, {px, 0}).x;
            const auto r = calc::plot::trace_readout(batch(c.f), pointer, c.view, area);
            const double x = number_after(r.text, "x = ");
            const double fx = number_after(r.text, "f(x) = ");
            // Exact equality is intended: the x returned must be the very double its text reads
            // back as, or f would belong to another x.
            EXPECT_EQ(r.x, x) << c.name << ": " << r.text;
            // Rounding x for display may not move it further than one pixel column from the
            // pointer.
            EXPECT_LE(std::fabs(static_cast<long double>(x) - pointer), column) << c.name << ": " << r.text;
            // The shown f is f(shown x) rounded at its last digit.
            const std::string f_text = r.text.substr(r.text.find("f(x) = ") + 7);
            // Without an exponent this is npos, and the substr below then takes the entire number.
            const auto mantissa_end = f_text.find('e');
            const std::string mantissa = f_text.substr(0, mantissa_end);
            const auto dot = mantissa.find('.');
            const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
            const int power = mantissa_end == std::string::npos ? 0 : std::stoi(f_text.substr(mantissa_end + 1));
            // Half a unit of the last digit shown. "5.00e+307" has 2 decimals and power 307,
            // giving 0.5e305; "-33" has neither, giving 0.5.
            const long double half_digit = 0.5L * std::pow(10.0L, static_cast<long double>(power - decimals));
            // The tiny relative slack keeps a value lying almost exactly halfway between two
            // digits from failing on rounding error in the parsed number.
            EXPECT_LE(std::fabs(static_cast<long double>(c.f(x)) - fx), half_digit * (1 + 1e-12L))
                << c.name << ": " << r.text;
        }
    }
}

// Bounds the number of digits from both sides: too few would give adjacent columns the same text,
// too many would survive a column ten times as wide. The views cover a range around zero and
// ranges far from it, where leading digits are shared.
TEST(PlotReadout, ReadoutTellsNeighbouringColumnsApartAndNoMore) {
    const PlotView views[]{
        {{-10, 10}, {-1, 1}},
        {{3.0000001, 3.0000009}, {-1, 1}},
        {{1e300, 1e300 + 3e290}, {-1, 1}},
        {{-2e-301, 1e-301}, {-1, 1}},
        {{123456.7, 123456.9}, {-1, 1}},
    };
    const PixelRect area{0, 0, 600, 300};
    for (const PlotView& view : views) {
        const long double column = calc::plot::span(view.x) / area.width;
        bool coarser_collides = false;
        std::string before;
        for (int c = 0; c < 600; ++c) {
            const double x = calc::plot::to_data(view, area, {c + 0.5, 0}).x;
            const std::string text = calc::plot::format_at_resolution(x, column);
            // Column 0 has no predecessor to differ from.
            if (c > 0) {
                EXPECT_NE(text, before) << "column " << c << " of " << view.x.lo;
            }
            before = text;
            const double next = calc::plot::to_data(view, area, {c + 1.5, 0}).x;
            // One collision in any column is enough. With columns 0.033 wide, a tenfold width
            // allows only tenths, and about three neighbours share each of those.
            coarser_collides |= calc::plot::format_at_resolution(x, column * 10) ==
                                calc::plot::format_at_resolution(next, column * 10);
        }
        EXPECT_TRUE(coarser_collides) << "one digit fewer would do for " << view.x.lo;
    }
}

// The rows pin where the notation changes: 0.0001 and 123456.789... stay plain, 1.5e-05 and
// 1.234567e+06 do not. 0.1 + 0.2 needs all 17 digits to be told from 0.3.
TEST(PlotReadout, ExactFormIsShortestAndFollowsTheSameRule) {
    const struct {
        double value;
        const char* text;
    } cases[]{
        {0.5773502691896258, "0.5773502691896258"},
        {-0.3849001794597505, "-0.3849001794597505"},
        {1e18, "1e+18"},
        {1.5e-5, "1.5e-05"},
        {0.0001, "0.0001"},
        {123456.78901234567, "123456.78901234567"},
        {1234567.0, "1.234567e+06"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calc::plot::format_exact(c.value), c.text);
        // The text must read back as the same double. Negative zero passes although its sign is
        // dropped, because -0.0 == 0.0.
        EXPECT_EQ(std::stod(c.text), c.value);
    }
}

TEST(PlotReadout, PointReadoutNamesThePointWithEveryDigit) {
    // The minimum of x^3 - x, at 1/√3. No view is passed to the read-out, so no zoom can shorten
    // these digits.
    PointOfInterest minimum{0.5773502691896258, -0.3849001794597505, 0};
    minimum.add(PointKind::Minimum);
    EXPECT_EQ(calc::plot::point_readout(minimum).text, "minimum   x = 0.5773502691896258   f(x) = -0.3849001794597505");
    PointOfInterest origin{0, 0, 0};
    // Added in a different order from the one expected below: the names follow a fixed order, not
    // that of the add calls.
    for (const PointKind k : {PointKind::YIntercept, PointKind::Zero, PointKind::Minimum}) origin.add(k);
    EXPECT_EQ(calc::plot::point_readout(origin).text, "zero, minimum, y-intercept   x = 0   f(x) = 0");
}

} // namespace
