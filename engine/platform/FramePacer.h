// Keeps the main loop at a target frame rate by sleeping, and measures the real time between frames.
#pragma once
#include <cstdint>

namespace engine {

/// Call Pace once per frame, after presenting:
///     double dt = pacer.Pace(world.GetClock().TargetFrameRate());
/// It sleeps until a frame's worth of time (1 / targetFps) has passed since the previous frame, and
/// returns the seconds since the previous call: the delta for World::Frame. A target of 0 or less
/// runs as fast as the display allows (vsync may still wait in Present).
class FramePacer {
public:
    FramePacer();

    double Pace(int targetFps);
    /// Forgets the previous frame (after a long pause: loading, a debugger), so the next delta is
    /// one frame's worth rather than the whole pause.
    void Reset();

    /// Seconds since an arbitrary start, from the high-resolution counter.
    static double Now();

private:
    double m_Previous;     // when the previous Pace returned
    double m_Deadline;     // when the next frame is due; kept on a grid so rounding does not drift
    bool m_First = true;
};

} // namespace engine
