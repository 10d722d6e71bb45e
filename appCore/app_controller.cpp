/**
 * @file app_controller.cpp
 * @brief The application controller: the "=" pipeline and the "Graph" command
 *        wired to the window.
 */
#include "appCore/app_controller.hpp"

#include "appCore/equals.hpp"
#include "appCore/graph_command.hpp"
#include "appCore/plot_window.hpp"

#include <iostream>

namespace calc {

AppController::AppController(NoEventLoop)
    : backend{[this](const std::string& text) { count(text); },
              [this](const std::string& text) { graph(text); }},
      ui(std::make_unique<CalculatorUI>(backend)) {}

AppController::AppController() : AppController(NoEventLoop{}) {
    ui->run();
}

void AppController::count(const std::string& expression) {
    ui->set_display(evaluate_equals(expression, std::cout));
}

void AppController::graph(const std::string& expression) {
    const GraphOutcome outcome = prepare_graph(expression);
    if (outcome.failure) {
        std::cout << kGraphFailurePrefix << *outcome.failure << '\n';
        ui->set_display(kSyntaxErrorDisplay);
        return;
    }
    show_plot(ui->interp(), expression, outcome.xs, outcome.ys);
}

CalculatorUI& AppController::window() {
    return *ui;
}

}  // namespace calc
