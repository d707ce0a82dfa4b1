// Game time: frame and physics-step deltas, scaled and unscaled time, the time scale and frame-rate target.
#pragma once
#include <cstdint>

namespace engine {

class Clock {
public:
    /// Starts a frame that follows `unscaledDelta` seconds of real time.
    void BeginFrame(double unscaledDelta);
    /// Advances the physics clock by one step if one is due; the world calls it in a loop.
    bool BeginPhysicsStep();
    void EndPhysicsStep() { m_InPhysicsStep = false; }

    /// The current frame's scaled delta, or the physics step while inside one.
    float DeltaTime() const { return m_InPhysicsStep ? m_FixedDeltaTime : m_DeltaTime; }
    float UnscaledDeltaTime() const { return m_InPhysicsStep ? m_FixedDeltaTime : m_UnscaledDeltaTime; }
    float FrameDeltaTime() const { return m_DeltaTime; }
    /// Scaled game time at the start of this frame (or of this physics step, inside one).
    double Time() const { return m_InPhysicsStep ? m_FixedTime : m_Time; }
    double UnscaledTime() const { return m_UnscaledTime; }
    double FixedTime() const { return m_FixedTime; }
    uint64_t FrameCount() const { return m_FrameCount; }
    bool InPhysicsStep() const { return m_InPhysicsStep; }

    float TimeScale() const { return m_TimeScale; }
    /// Takes effect from the next frame's delta; negative values are ignored.
    void SetTimeScale(float scale);

    float FixedDeltaTime() const { return m_FixedDeltaTime; }
    void SetFixedDeltaTime(float step);
    float MaximumDeltaTime() const { return m_MaximumDeltaTime; }
    /// Never below the physics step.
    void SetMaximumDeltaTime(float seconds);

    /// Frames per second the frame loop aims at; -1 means as fast as possible.
    int TargetFrameRate() const { return m_TargetFrameRate; }
    void SetTargetFrameRate(int fps) { m_TargetFrameRate = fps; }

private:
    double m_Time = 0.0;
    double m_UnscaledTime = 0.0;
    double m_FixedTime = 0.0;
    float m_DeltaTime = 0.0f;
    float m_UnscaledDeltaTime = 0.0f;
    float m_TimeScale = 1.0f;
    float m_FixedDeltaTime = 0.02f;
    float m_MaximumDeltaTime = 1.0f / 3.0f;
    int m_TargetFrameRate = -1;
    uint64_t m_FrameCount = 0;
    bool m_InPhysicsStep = false;
};

} // namespace engine
