/**
 * @file test_fuzz_regressions.cpp
 * @brief Replays the fuzzers' seed corpora and every input that once crashed,
 *        hung or broke a property, through the same target bodies, without libFuzzer.
 * @details Inputs live in tests/fuzz/corpus/<target>/ and
 *          tests/fuzz/regressions/<target>/, one file per input. Under the
 *          sanitizer build this also catches memory faults and leaks on them.
 */
#include "fuzz_targets.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace calc::fuzz {
namespace {

namespace fs = std::filesystem;

/** @brief Where the fuzz inputs are kept; set by the build. */
const fs::path kFuzzDir = CALC_FUZZ_DIR;

/**
 * @brief Reads one input file whole.
 */
std::vector<std::uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/**
 * @brief Runs every input of one directory through a target body.
 * @param dir the directory; files whose names start with "." are not inputs
 * @return how many inputs were run
 */
int replay(const Target& target, const fs::path& dir) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file() || entry.path().filename().string().starts_with('.')) continue;
        const std::vector<std::uint8_t> bytes = read_bytes(entry.path());
        try {
            target.body(bytes.data(), bytes.size());
        } catch (const std::exception& e) {
            ADD_FAILURE() << entry.path() << ": " << e.what();
        }
        ++count;
    }
    return count;
}

/** @brief One fuzz target's inputs. */
class FuzzInputs : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzInputs, EveryKeptInputEndsWell) {
    const Target& target = GetParam();
    EXPECT_GT(replay(target, kFuzzDir / "corpus" / target.name), 0) << "no seeds for " << target.name;
    replay(target, kFuzzDir / "regressions" / target.name);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace calc::fuzz
