/**
 * @file desktop_environment.cpp
 * @brief Runs the window tests under a window manager when their CTest entry names one.
 */
#include "desktop.hpp"

namespace {

[[maybe_unused]] testing::Environment* const kDesktop =
    testing::AddGlobalTestEnvironment(new calc::test::DesktopEnvironment);

}  // namespace
