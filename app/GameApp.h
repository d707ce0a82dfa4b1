// The running program: the world with its systems, saved preferences, input, and the frame loop.
#pragma once
#include "app/CommandLine.h"
#include <memory>

namespace app {

/// Runs the game as the options say (window or headless); returns the process exit code.
int RunGame(const Options& options, const char* argv0);

} // namespace app
