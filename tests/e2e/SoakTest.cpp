// Soak runs of the shipped program: random play from the start, the same for the same seed, that
// ends with the saved progress in range and memory flat.
#include "tests/support/RunProgram.h"
#include <gtest/gtest.h>
#include <sstream>

using testing_support::FreshFolder;
using testing_support::RunPurrvale;

namespace {

std::string Lines(const std::string& out, const std::string& prefix) {
    std::istringstream in(out);
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0 && line.find("resident memory") == std::string::npos) kept += line + "\n";
    return kept;
}

} // namespace

TEST(Soak, RandomPlayEndsCleanAndRunsTheSameForTheSameSeed) {
    auto dir = FreshFolder("soak");
    std::vector<std::string> reports;
    for (const char* name : {"first", "again"}) {
        auto run = RunPurrvale({"--headless", "--monkey", "20261224", "--seconds", "120", "--dt", "0.05", "--data-dir",
                                (dir / name).string()},
                               300);
        ASSERT_EQ(run.exitCode, 0) << run.out.substr(run.out.size() > 4000 ? run.out.size() - 4000 : 0) << run.err;
        EXPECT_TRUE(run.Has("[soak] clean")) << Lines(run.out, "[soak]");
        EXPECT_TRUE(run.Has("[info] Soak: reached scene \"Menu\"")) << Lines(run.out, "[info] Soak");
        const std::string report = Lines(run.out, "[soak]");
        EXPECT_NE(report.find(" taps, "), std::string::npos) << report;
        reports.push_back(report);
    }
    // Memory figures aside, the same seed plays the same game.
    EXPECT_EQ(reports[0], reports[1]);
}

TEST(Soak, TheSeedMustBeANumberAndTheRunHeadless) {
    EXPECT_EQ(RunPurrvale({"--headless", "--monkey", "x1"}).exitCode, 2);
    EXPECT_EQ(RunPurrvale({"--monkey", "1", "--frames", "1"}).exitCode, 2);
}
