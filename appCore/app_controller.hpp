/**
 * @file app_controller.hpp
 * @brief The application controller: owns the window and answers its "=" and "Graph" keys.
 */
#pragma once

#include "calculator_ui.hpp"

#include <memory>
#include <ostream>
#include <string>

namespace calc {

enum class FailedKey;

/**
 * @brief Ties the window to the evaluation logic for the whole run.
 * @details Keeps no state of its own: each press works only on the display
 *          text the window passes in. The trace and report streams are lent
 *          by whoever builds it (standard output and standard error in the
 *          program, string streams in tests).
 */
class AppController {
public:
    /** @brief Marks construction without running the event loop (for tests that drive the window). */
    struct NoEventLoop {};

    /**
     * @brief Builds the window and runs its event loop until the window is closed;
     *        the trace goes to standard output, reports to standard error.
     * @exception std::runtime_error when Tk cannot start
     */
    AppController();

    /**
     * @brief Builds the window and runs its event loop until the window is closed.
     * @param trace where the debug trace of every press goes; must outlive the controller
     * @param report where failure reports go; must outlive the controller
     * @exception std::runtime_error when Tk cannot start
     */
    AppController(std::ostream& trace, std::ostream& report);

    /**
     * @brief Builds the window without running the event loop.
     * @param trace where the debug trace of every press goes; must outlive the controller
     * @param report where failure reports go; must outlive the controller
     * @exception std::runtime_error when Tk cannot start
     */
    AppController(NoEventLoop, std::ostream& trace, std::ostream& report);

    /**
     * @brief The "=" key: evaluates the text, traces every stage and shows the outcome.
     * @param expression the display text
     * @exception EvaluationError when the text cannot be evaluated (the display is unchanged)
     */
    void count(const std::string& expression);

    /**
     * @brief The "Graph" key: plots the text as a formula in X over -10..10.
     * @details A formula it cannot read shows SYNTAX ERROR, writes one trace
     *          line and says why under the display.
     * @param expression the display text
     * @exception std::runtime_error when the plot window cannot be drawn
     */
    void graph(const std::string& expression);

    /** @brief The window. @return the owned window */
    CalculatorUI& window();

private:
    /**
     * @brief Runs one press; when it fails, shows under the display why, in
     *        words for a person, and lets the failure go on unchanged to the
     *        window's key boundary, which reports it.
     * @param key the key pressed
     */
    template <class Press>
    void run_explaining_failure(FailedKey key, Press press);

    std::ostream& trace;               ///< the debug trace
    Backend backend;                   ///< the two operations, bound to this controller
    std::unique_ptr<CalculatorUI> ui;  ///< the window, its display and keypad
};

}  // namespace calc
