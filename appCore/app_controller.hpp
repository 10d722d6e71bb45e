/**
 * @file app_controller.hpp
 * @brief The application controller: owns the window and answers its "=" and "Graph" keys.
 */
#pragma once

#include "calc/calculator_ui.hpp"

#include <memory>
#include <string>

namespace calc {

/**
 * @brief Ties the window to the evaluation logic for the whole run.
 * @details Keeps no state of its own: each press works only on the display
 *          text the window passes in.
 */
class AppController {
public:
    /** @brief Marks construction without running the event loop (for tests that drive the window). */
    struct NoEventLoop {};

    /**
     * @brief Builds the window and runs its event loop until the window is closed.
     * @exception std::runtime_error when Tk cannot start
     */
    AppController();

    /**
     * @brief Builds the window without running the event loop.
     * @exception std::runtime_error when Tk cannot start
     */
    explicit AppController(NoEventLoop);

    /**
     * @brief The "=" key: evaluates the text, traces every stage and shows the outcome.
     * @param expression the display text
     * @exception EvaluationError when the text cannot be evaluated (the display is unchanged)
     */
    void count(const std::string& expression);

    /**
     * @brief The "Graph" key: plots the text as a formula in X over -10..10.
     * @param expression the display text
     * @exception std::runtime_error when the plot window cannot be drawn
     */
    void graph(const std::string& expression);

    /** @brief The window. @return the owned window */
    CalculatorUI& window();

private:
    Backend backend;                  ///< the two operations, bound to this controller
    std::unique_ptr<CalculatorUI> ui;  ///< the window, its display and keypad
};

}  // namespace calc
