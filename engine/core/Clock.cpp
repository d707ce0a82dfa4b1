/*
 * Advances real time and scaled game time once per frame, then lets physics time catch up with
 * game time in fixed steps, one for each BeginPhysicsStep that returns true.
 */
#include "engine/core/Clock.h"
#include <algorithm>

namespace engine {

void Clock::BeginFrame(double unscaledDelta) {
    unscaledDelta = std::max(0.0, unscaledDelta);
    ++m_FrameCount;
    m_UnscaledDeltaTime = static_cast<float>(unscaledDelta);
    m_UnscaledTime += unscaledDelta;
    // The cap applies after scaling and only to game time: at the default settings a 2 s frame
    // adds 2 s of unscaled time but 1/3 s of game time.
    double scaled = std::min(unscaledDelta * m_TimeScale, static_cast<double>(m_MaximumDeltaTime));
    m_DeltaTime = static_cast<float>(scaled);
    m_Time += scaled;
}

bool Clock::BeginPhysicsStep() {
    // A small tolerance keeps steps from being lost to rounding when frame and step times line up.
    if (m_FixedTime + m_FixedDeltaTime > m_Time + 1e-9) return false;
    m_FixedTime += m_FixedDeltaTime;
    m_InPhysicsStep = true;
    return true;
}

void Clock::SetTimeScale(float scale) {
    if (scale < 0.0f) return;
    m_TimeScale = scale;
}

void Clock::SetFixedDeltaTime(float step) {
    if (step <= 0.0f) return;
    m_FixedDeltaTime = step;
    m_MaximumDeltaTime = std::max(m_MaximumDeltaTime, step);
}

void Clock::SetMaximumDeltaTime(float seconds) { m_MaximumDeltaTime = std::max(seconds, m_FixedDeltaTime); }

} // namespace engine
