// Random play for soak runs: taps on whatever can be tapped, drags, stick axes and button presses, the same for the same seed.
#pragma once
#include "engine/input/Input.h"
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

/// Drives an Input as a restless player would, once a frame after Input::BeginFrame. One finger taps
/// (a point the target source gives, or anywhere) or drags across the screen; the stick swings now
/// and then; the buttons are pressed and held for a few frames. Every choice comes from the seed, so a
/// run that finds a fault runs the same way again with the same seed and frame time.
class InputMonkey {
public:
    /// Fills `out` with the screen points worth tapping now (the centres of the controls on screen).
    using TargetSource = std::function<void(std::vector<glm::vec2>& out)>;

    InputMonkey(uint64_t seed, glm::vec2 screenSize);

    void SetTargets(TargetSource source) { m_Targets = std::move(source); }
    void Update(double time, Input& input);

    uint64_t Taps() const { return m_Taps; }
    uint64_t Drags() const { return m_Drags; }
    uint64_t Presses() const { return m_Presses; }

private:
    enum class Finger { Up, Tapping, Dragging };

    uint64_t Next();
    double Unit();   // [0, 1)
    int Below(int n); // [0, n)
    glm::vec2 AnyPoint();

    uint64_t m_State;
    glm::vec2 m_Screen;
    TargetSource m_Targets;
    std::vector<glm::vec2> m_Points;

    Finger m_Finger = Finger::Up;
    int m_FingerFrames = 0;
    glm::vec2 m_From{0.0f}, m_To{0.0f};
    int m_DragLength = 1;
    int m_HeldButton = -1;
    int m_ButtonFrames = 0;
    double m_NextStick = 0.0;

    uint64_t m_Taps = 0, m_Drags = 0, m_Presses = 0;
};

} // namespace engine
