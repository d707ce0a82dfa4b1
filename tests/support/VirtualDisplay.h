// A private X server (Xvfb) for tests that run the program in a real window.
#pragma once
#include <string>
#include <sys/types.h>

namespace testing_support {

/// Starts Xvfb on the first free display and stops it when destroyed. Where it cannot be started
/// (not installed, or it never reports a display), Running() is false and Problem() says why, so a
/// test can skip with that reason.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool Running() const { return !m_name.empty(); }
    /// The value for DISPLAY, e.g. ":3".
    const std::string& Name() const { return m_name; }
    const std::string& Problem() const { return m_problem; }

private:
    pid_t m_pid = -1;
    std::string m_name;
    std::string m_problem;
};

} // namespace testing_support
