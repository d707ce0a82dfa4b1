// Chooses the 3D scene's internal resolution from measured frame times, to hold a target frame rate.
#pragma once
#include <array>

namespace engine {

/// Frame times go in one at a time; every `kWindow` frames their median is compared with the
/// frame budget. Over budget, the scale drops straight to where the frame would fit if all of its
/// time were pixels (never less than one step); well under budget, it rises one step, but only
/// when that step would still fit even if all of the frame's time grew with the pixels, so a rise
/// is never undone by the next window. The median keeps a single slow frame (a shadow map being
/// redrawn, a hitch of the system) from moving the scale.
class RenderScalePicker {
public:
    static constexpr float kFloor = 0.5f;
    static constexpr float kCeiling = 1.0f;
    static constexpr float kStep = 0.05f;
    static constexpr int kWindow = 30;
    /// The window's median must pass the budget by this much before the scale drops.
    static constexpr double kOverBudget = 1.05;
    /// A rise must leave the frame, by the pixel-bound estimate, at most this part of the budget.
    static constexpr double kRiseHeadroom = 0.9;

    /// The frame rate to hold; 0 or less means 60.
    void SetTargetFrameRate(double fps);
    double TargetFrameSeconds() const { return m_Target; }

    /// One frame's time in seconds; times that are not positive and finite are ignored. True when
    /// the scale changed with this frame.
    bool AddFrame(double seconds);

    float Scale() const { return m_Scale; }
    /// Starts again from `scale` (clamped to the floor and ceiling) with an empty window.
    void Reset(float scale);

private:
    std::array<double, kWindow> m_Times{};
    int m_Count = 0;
    float m_Scale = kCeiling;
    double m_Target = 1.0 / 60.0;
};

} // namespace engine
