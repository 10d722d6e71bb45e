/**
 * @file main.cpp
 * @brief Program entry: opens the calculator window and returns when it is closed.
 */
#include "app_controller.hpp"

#include <iostream>
#include <stdexcept>

/**
 * @brief Runs the calculator.
 * @details Takes no arguments and reads nothing. Returning from main (rather
 *          than leaving through Tk's own exit) lets every destructor run.
 * @return 0 when the window was closed, 1 when Tk could not start
 */
int main() {
    try {
        calc::AppController app;
    } catch (const std::exception& e) {
        std::cerr << "orlek-calc: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
