/**
 * @file test_x_desktop.cpp
 * @brief The desktop's DPI as a resource database and a settings manager
 *        publish it; no display needed.
 */
// gtest first: Xlib's macros (None) would break its templates.
#include <gtest/gtest.h>

#include "x_desktop.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using calc::desktop::resource_dpi;
using calc::desktop::xsettings_dpi;

TEST(DesktopDpi, ResourceManagerStringsSetItAsXftDpi) {
    const struct {
        const char* resources;
        std::optional<double> dpi;
    } cases[]{
        {"Xft.dpi:\t192\n", 192.0},
        {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144.0},
        {"Xft.dpi: 120.5\n", 120.5},
        {"*dpi: 200\n", 200.0},  // a wildcard names it too, as Xft reads it
        {"Xft.hinting:\t1\n", std::nullopt},
        {"Xft.dpi:\tlarge\n", std::nullopt},
        {"Xft.dpi:\t-96\n", std::nullopt},
        {"", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resource_dpi(c.resources), c.dpi) << (c.resources ? c.resources : "(none)");
    }
}

/** @brief XSETTINGS bytes in either byte order, built up setting by setting. */
class Settings {
public:
    explicit Settings(bool big_endian) : big_(big_endian) {
        bytes_ = {static_cast<std::uint8_t>(big_ ? 1 : 0), 0, 0, 0};
        card(4, 7);  // serial
        card(4, 0);  // count, set by each add
    }
    Settings& integer(const std::string& name, std::int32_t value) {
        head(0, name);
        card(4, static_cast<std::uint32_t>(value));
        return *this;
    }
    Settings& string(const std::string& name, const std::string& value) {
        head(1, name);
        card(4, static_cast<std::uint32_t>(value.size()));
        text(value);
        return *this;
    }
    Settings& colour(const std::string& name) {
        head(2, name);
        for (int i = 0; i < 4; ++i) card(2, 0xFFFF);
        return *this;
    }
    std::vector<std::uint8_t> bytes() const { return bytes_; }

private:
    void card(int size, std::uint32_t v) {
        for (int i = 0; i < size; ++i) {
            const int shift = 8 * (big_ ? size - 1 - i : i);
            bytes_.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    }
    void text(const std::string& s) {
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        while (bytes_.size() % 4 != 0) bytes_.push_back(0);
    }
    void head(std::uint8_t type, const std::string& name) {
        ++count_;
        for (int i = 0; i < 4; ++i) bytes_[8 + i] = static_cast<std::uint8_t>(count_ >> (8 * (big_ ? 3 - i : i)));
        bytes_.push_back(type);
        bytes_.push_back(0);
        card(2, static_cast<std::uint32_t>(name.size()));
        text(name);
        card(4, 1);  // last change
    }
    bool big_;
    std::uint32_t count_ = 0;
    std::vector<std::uint8_t> bytes_;
};

TEST(DesktopDpi, ASettingsManagerSetsItAsXftDpiInItsOwnByteOrder) {
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "most significant byte first" : "least significant byte first");
        // Among settings of every type, before and after it.
        const auto full = Settings(big)
                              .string("Net/ThemeName", "Adwaita")
                              .colour("Gtk/Colour")
                              .integer("Gtk/CursorBlinkTime", 1200)
                              .integer("Xft/DPI", 196608)
                              .integer("Xft/Antialias", 1)
                              .bytes();
        EXPECT_EQ(xsettings_dpi(full), 192.0);
        EXPECT_EQ(xsettings_dpi(Settings(big).integer("Xft/DPI", 147456).bytes()), 144.0);
        EXPECT_EQ(xsettings_dpi(Settings(big).integer("Xft/Antialias", 1).bytes()), std::nullopt);
        // -1 means "the default" to a settings manager.
        EXPECT_EQ(xsettings_dpi(Settings(big).integer("Xft/DPI", -1).bytes()), std::nullopt);
        // Cut anywhere, the bytes are never read past their end: the DPI is found whole or not at all.
        for (std::size_t cut = 0; cut < full.size(); ++cut) {
            const std::vector<std::uint8_t> part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
            const std::optional<double> dpi = xsettings_dpi(part);
            EXPECT_TRUE(!dpi || *dpi == 192.0) << cut;
        }
    }
    // A string's length beyond the bytes, and an unknown type.
    auto bad = Settings(false).string("Net/ThemeName", "Adwaita").integer("Xft/DPI", 196608).bytes();
    bad[12 + 4 + 16 + 4] = 0xFF;
    EXPECT_EQ(xsettings_dpi(bad), std::nullopt);
    auto unknown = Settings(false).integer("Gtk/X", 1).integer("Xft/DPI", 196608).bytes();
    unknown[12] = 7;
    EXPECT_EQ(xsettings_dpi(unknown), std::nullopt);
}

}  // namespace
