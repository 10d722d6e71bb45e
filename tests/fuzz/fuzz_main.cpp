/**
 * @file fuzz_main.cpp
 * @brief libFuzzer entry point; the build picks the target body with
 *        CALC_FUZZ_TARGET (one executable per target).
 */
#include "fuzz_targets.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>

/**
 * @brief Runs one input through the selected target.
 * @details A broken property or an unexpected exception is printed and ends
 *          the process, which libFuzzer records as a crash with the input.
 * @return 0, as libFuzzer requires
 */
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        calc::fuzz::CALC_FUZZ_TARGET(data, size);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "FINDING: %s\n", e.what());
        std::abort();
    }
    return 0;
}
