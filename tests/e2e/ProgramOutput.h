// Reading a run's output in the end-to-end tests: lines in order, how often a text appears, errors.
#pragma once
#include "tests/support/RunProgram.h"
#include <gtest/gtest.h>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

/// How many times `text` appears in `out`, overlapping appearances included.
inline int Count(const std::string& out, const std::string& text) {
    int n = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
    return n;
}

/// Every error of the run, one per line: a tap on a button that is not on screen is one of them.
inline std::vector<std::string> Errors(const std::string& out) {
    std::vector<std::string> errors;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("[error]", 0) == 0) errors.push_back(line);
    return errors;
}

/// The run ended normally and every scripted press found its button on screen.
inline void ExpectCleanRun(const ProgramResult& r) {
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Errors(r.out).empty()) << r.out;
}

/// The texts occur in this order in the log (each after the one before it).
inline void ExpectInOrder(const std::string& out, std::initializer_list<std::string> texts) {
    size_t from = 0;
    for (const std::string& text : texts) {
        const size_t at = out.find(text, from);
        ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << text << "\n" << out;
        from = at + text.size();
    }
}

} // namespace testing_support
