// Runs the built game program with arguments and collects its exit code and output, for end-to-end tests.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramResult {
    int exitCode = -1;
    std::string out;   // standard output
    std::string err;   // standard error
    bool Has(const std::string& text) const { return out.find(text) != std::string::npos; }
};

/// Runs PURRVALE_BINARY with `args` (no shell involved); waits at most `timeoutSeconds`.
ProgramResult RunPurrvale(const std::vector<std::string>& args, int timeoutSeconds = 120);

/// A fresh empty folder under the system's temporary folder.
std::filesystem::path FreshFolder(const std::string& name);

} // namespace testing_support
