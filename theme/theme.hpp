/**
 * @file theme.hpp
 * @brief The program's name and look in one place: the dark colours, the
 *        fonts and the growth for the screen that the calculator window and
 *        the plot both use.
 * @details Header only and free of Tk and cairo, so the window, the plot core
 *          and their tests read the same values.
 */
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace calc::theme {

/** @brief The program's name: its command, its application name and its windows' instance name. */
inline constexpr std::string_view kProgramName = "orlek-calc";

/**
 * @brief The class of every window of the program, so desktops group them: the
 *        name with its first letter in capitals, as X names a class.
 */
inline constexpr auto kWindowClass = [] {
    std::array<char, kProgramName.size() + 1> name{};
    for (std::size_t i = 0; i < kProgramName.size(); ++i) name[i] = kProgramName[i];
    if (name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}();

/**
 * @brief An opaque colour, 8 bits per channel, that Tk and cairo both take.
 */
struct Colour {
    std::uint8_t red;    ///< Red channel.
    std::uint8_t green;  ///< Green channel.
    std::uint8_t blue;   ///< Blue channel.

    /** @brief The colour written as 0xRRGGBB. */
    static constexpr Colour from_hex(std::uint32_t hex) {
        return Colour{static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8),
                      static_cast<std::uint8_t>(hex)};
    }

    /** @brief Tk's name of the colour, "#RRGGBB", NUL-terminated. */
    constexpr std::array<char, 8> tk_name() const {
        constexpr std::string_view digits = "0123456789ABCDEF";
        return {'#',
                digits[red >> 4],   digits[red & 15],
                digits[green >> 4], digits[green & 15],
                digits[blue >> 4],  digits[blue & 15],
                '\0'};
    }

    /** @brief The channels scaled to 0..1, as cairo takes them. */
    constexpr std::array<double, 3> unit() const { return {red / 255.0, green / 255.0, blue / 255.0}; }

    /** @brief Channel-wise equality. */
    friend constexpr bool operator==(Colour, Colour) = default;
};

// Surfaces, darkest first.
inline constexpr Colour kWindow = Colour::from_hex(0x121212);        ///< Behind everything.
inline constexpr Colour kPlotArea = Colour::from_hex(0x1C1C1C);      ///< Inside a plot's axes.
inline constexpr Colour kDisplay = Colour::from_hex(0x222222);       ///< The calculator's display row.
inline constexpr Colour kReadoutBox = Colour::from_hex(0x2A2A2A);    ///< Behind the plot's trace read-out.
inline constexpr Colour kKey = Colour::from_hex(0x2C2C2C);           ///< A digit key, and the plot's button.
inline constexpr Colour kKeyPressed = Colour::from_hex(0x3A3A3A);    ///< Such a key while pressed.
inline constexpr Colour kOperatorKey = Colour::from_hex(0x3D3D3D);   ///< An operator key.
inline constexpr Colour kOperatorKeyPressed = Colour::from_hex(0x4D4D4D);

// Accents: the "=" key and the curve share the green, the Graph key and the zoom band the gold.
inline constexpr Colour kGreen = Colour::from_hex(0x22C55E);
inline constexpr Colour kGreenPressed = Colour::from_hex(0x16A34A);
inline constexpr Colour kRed = Colour::from_hex(0xFF5252);           ///< "C" and "⌫".
inline constexpr Colour kRedPressed = Colour::from_hex(0xDC2626);
inline constexpr Colour kGold = Colour::from_hex(0xD1BE5A);
inline constexpr Colour kGoldPressed = Colour::from_hex(0xE0CD69);
inline constexpr Colour kAmber = Colour::from_hex(0xFBBF24);         ///< A failure line: reads as a warning.
/// A note about what the display shows (a result cut short): calm beside the failure line's amber.
inline constexpr Colour kNote = Colour::from_hex(0xA3B8CC);

// Lines and text.
inline constexpr Colour kGrid = Colour::from_hex(0x343434);
/// The lines x = 0 and y = 0, a step brighter than the grid so the origin is easy to find.
inline constexpr Colour kZeroLine = Colour::from_hex(0x505050);
inline constexpr Colour kAxis = Colour::from_hex(0x9A9A9A);
inline constexpr Colour kDimText = Colour::from_hex(0xC8C8C8);       ///< Notes, a little dimmer than text.
inline constexpr Colour kText = Colour::from_hex(0xF0F0F0);          ///< The plot's text.
inline constexpr Colour kBrightText = Colour::from_hex(0xFFFFFF);    ///< The display and the keys.
inline constexpr Colour kDarkText = Colour::from_hex(0x333333);      ///< Text on the gold key.
/// The plot's rings at zeros, minima, maxima and the y-intercept: muted, so the curve stays in front.
inline constexpr Colour kPointMark = Colour::from_hex(0xA8A0CC);

// Font families.
/// The display and the keys prefer this monospaced family when it is installed ...
inline constexpr const char* kMonoFamily = "Consolas";
/// ... and fall back to this one, which the package depends on.
inline constexpr const char* kMonoFallbackFamily = "DejaVu Sans Mono";
/// Prose (failure lines) and glyphs the monospaced families draw too small ("⌫").
inline constexpr const char* kSansFamily = "DejaVu Sans";
/// The plot's text, as a pango family list: the desktop's sans font when DejaVu is missing.
inline constexpr std::string_view kPlotFamilies = "DejaVu Sans, Sans";

/**
 * @brief A named Tk font of a window, created once for the whole run.
 * @details Sizes are points, so a font keeps its physical size on any screen.
 */
struct FontSpec {
    const char* name;    ///< Tk's name for it
    int points;
    const char* family;  ///< nullptr: kMonoFamily where installed, else kMonoFallbackFamily
};

// Growth for the screen.
/**
 * @brief Screens up to this DPI keep the designed sizes.
 * @details Tk's scaling is pixels per point, so this is 120 DPI.
 */
inline constexpr double kPlainScreenScaling = 120.0 / 72.0;
/// Pixels per point of the ordinary 96 DPI screen the layouts' pixel sizes are meant for.
inline constexpr double kDesignScaling = 96.0 / 72.0;
/// Windows grow in these steps (1.5x, 2x, ...), so the proportions stay round.
inline constexpr double kScaleStep = 0.5;
/**
 * @brief How far above a step the fonts' growth may read and still take that step.
 * @details X keeps a screen's size in whole millimetres, so its DPI reads up to
 *          half a millimetre off: Xvfb's 2732 pixels at 192 DPI are 361.44 mm,
 *          kept as 361, which reads as 192.2 DPI and would take the 2.5 step.
 */
inline constexpr double kMillimetreSlack = 0.005;

/**
 * @brief How much larger than designed the program's windows are drawn for the screen.
 * @param tk_scaling Tk's pixels per point
 * @return 1 on ordinary screens; otherwise the next half step (1.5, 2, ...) at or
 *         above the growth of the point-sized fonts, so no label outgrows its key
 */
inline double window_scale(double tk_scaling) {
    if (tk_scaling <= kPlainScreenScaling) return 1.0;
    return std::ceil(tk_scaling / kDesignScaling * (1.0 - kMillimetreSlack) / kScaleStep) * kScaleStep;
}

}  // namespace calc::theme
