/**
 * @file app_controller.cpp
 * @brief The application controller: the "=" pipeline and the "Graph" command
 *        wired to the window.
 */
#include "app_controller.hpp"

#include "equals.hpp"
#include "failure_text.hpp"
#include "graph_command.hpp"

#include <iostream>
#include <type_traits>

namespace calc {

// The engine's formula goes to the plot windows as it is, at points and over intervals.
static_assert(std::is_same_v<CurveFunction, CalculatorUI::PlotCurve>);
static_assert(std::is_same_v<decltype(GraphOutcome::enclosure), CalculatorUI::PlotEnclosure>);

namespace {

/**
 * @brief Flushes a stream when a press ends, however it ends.
 * @details The trace of a press reaches a pipe at once, and before the report
 *          of a failure that ends the press.
 */
class FlushAtEnd {
public:
    /** @param stream the stream to flush */
    explicit FlushAtEnd(std::ostream& stream) : stream(stream) {}
    ~FlushAtEnd() { stream.flush(); }
    FlushAtEnd(const FlushAtEnd&) = delete;
    FlushAtEnd& operator=(const FlushAtEnd&) = delete;

private:
    std::ostream& stream;
};

}  // namespace

AppController::AppController(NoEventLoop, std::ostream& trace_stream, std::ostream& report)
    : trace(trace_stream),
      backend{[this](const std::string& text) { count(text); },
              [this](const std::string& text) { graph(text); }},
      ui(std::make_unique<CalculatorUI>(backend, report)) {}

AppController::AppController() : AppController(std::cout, std::cerr) {}

AppController::AppController(std::ostream& trace_stream, std::ostream& report)
    : AppController(NoEventLoop{}, trace_stream, report) {
    ui->run();
}

template <class Press>
void AppController::run_explaining_failure(FailedKey key, Press press) {
    try {
        press();
    } catch (...) {
        ui->show_message(person_message(std::current_exception(), key));
        throw;
    }
}

void AppController::count(const std::string& expression) {
    const FlushAtEnd flush(trace);
    run_explaining_failure(FailedKey::Equals, [&] { ui->set_display(evaluate_equals(expression, trace)); });
}

void AppController::graph(const std::string& expression) {
    const FlushAtEnd flush(trace);
    const GraphOutcome outcome = prepare_graph(expression);
    if (outcome.failure) {
        trace << kGraphFailurePrefix << outcome.failure->message << '\n';
        ui->set_display(kSyntaxErrorDisplay);
        ui->show_message(person_message(outcome.failure->error, FailedKey::Graph));
        return;
    }
    run_explaining_failure(FailedKey::Graph, [&] { ui->show_plot(expression, outcome.xs, outcome.ys, outcome.curve, outcome.enclosure);
    });
}

CalculatorUI& AppController::window() {
    return *ui;
}

}  // namespace calc
