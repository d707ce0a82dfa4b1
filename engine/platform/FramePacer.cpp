#include "engine/platform/FramePacer.h"
#include <SDL.h>
#include <chrono>
#include <thread>

namespace engine {

namespace {
constexpr double kFirstDelta = 1.0 / 60.0;
}

double FramePacer::Now() {
    static const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    return static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
}

FramePacer::FramePacer() : m_Previous(Now()), m_Deadline(m_Previous) {}

void FramePacer::Reset() { m_First = true; }

double FramePacer::Pace(int targetFps) {
    double now = Now();
    if (m_First) {
        m_First = false;
        m_Previous = now;
        m_Deadline = now;
        return targetFps > 0 ? 1.0 / targetFps : kFirstDelta;
    }
    if (targetFps > 0) {
        const double period = 1.0 / targetFps;
        m_Deadline += period;
        // More than a frame behind: start the grid again rather than rushing to catch up.
        if (now > m_Deadline + period) m_Deadline = now;
        // Sleep coarsely, then yield the last two milliseconds: sleeps overshoot by about a millisecond.
        while (now < m_Deadline) {
            const double left = m_Deadline - now;
            if (left > 0.002)
                std::this_thread::sleep_for(std::chrono::duration<double>(left - 0.0015));
            else
                std::this_thread::yield();
            now = Now();
        }
    } else {
        m_Deadline = now;
    }
    const double delta = now - m_Previous;
    m_Previous = now;
    return delta;
}

} // namespace engine
