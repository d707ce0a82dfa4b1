// Runs the built game program with arguments and collects its exit code and output, for end-to-end tests.
#pragma once
#include "tests/support/TempFolders.h"
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct ProgramResult {
    int exitCode = -1;
    std::string out;   // standard output
    std::string err;   // standard error
    bool Has(const std::string& text) const { return out.find(text) != std::string::npos; }
};

/// Environment variables set for one run, on top of the test's own.
using Environment = std::vector<std::pair<std::string, std::string>>;

/// Runs PURRVALE_BINARY with `args` (no shell involved); waits at most `timeoutSeconds`. The default
/// leaves room for a few minutes of play in a sanitizer build on a busy machine (a 206 s countdown
/// took over 120 s there); a run that hangs still ends, well inside the suite's own limit per test.
///
/// Runs are made as a player who is never shown an advertisement (PURRVALE_NO_ADS=1, see
/// app/README.md), so scripted taps are not covered by an ad that happened to fill; a test of the
/// advertisements passes {"PURRVALE_NO_ADS", "0"} in `environment`.
ProgramResult RunPurrvale(const std::vector<std::string>& args, int timeoutSeconds = 420,
                          const Environment& environment = {});

} // namespace testing_support
