/**
 * @file controller_fixture.hpp
 * @brief A controller with its real window, pressed the way clicks press it,
 *        whose trace and reports are kept in strings.
 */
#pragma once

#include "app_controller.hpp"
#include "tcl_call.hpp"
#include "window_probe.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

/** @brief Builds the controller without its event loop; each test drives the keys itself. */
class ControllerFixture : public testing::Test {
protected:
    std::ostringstream trace;    ///< what the presses wrote to the trace
    std::ostringstream reports;  ///< what the presses reported as failures
    calc::AppController app{calc::AppController::NoEventLoop{}, trace, reports};

    /** @brief What a stream holds, emptying it for the next press. */
    static std::string take(std::ostringstream& stream) { return std::exchange(stream, {}).str(); }

    /** @brief Presses one key the way a click does, through the key's Tcl command. */
    void press(const std::string& key) { calc::tcl::call(app.window().interp(), "::calc::key", key); }

    /** @brief The display text. */
    std::string display() { return app.window().display_text(); }

    /** @brief Paths of the plot windows open now. */
    std::vector<std::string> plot_windows() { return ::plot_windows(app.window().interp()); }
};
