// Game controllers through SDL: opens pads as they come and go and feeds their sticks and buttons to engine::Input.
#pragma once
#include "engine/input/Input.h"
#include "engine/platform/EventSink.h"
#include <array>
#include <cstdint>
#include <glm/vec2.hpp>

struct _SDL_GameController;

namespace engine {

/// Made by the windowed program next to the window's input device and given to the window as an event
/// hook (Window::AddEventHook): it takes the controller events and lets every other event through.
/// It starts SDL's game controller subsystem, opens every pad present and each one plugged in later,
/// and closes a pad when it is pulled out; what that pad held is let go at once.
///
/// All of it goes to Input as InputSource::Gamepad; with several pads the stick pushed furthest wins
/// and a button counts while any pad holds it:
///  - left stick (and the d-pad, which wins over it) -> "Horizontal" / "Vertical" (up is +);
///  - right stick -> "Look X" / "Look Y" (up is +);
///  - A -> "Jump" and "Submit", B -> "Cancel", X -> "Swipe" and "Shoot", Y -> "Meow", Start -> "Pause",
///    right shoulder or right trigger -> "Run" and "Boost" (on the skateboard the cat neither swipes
///    nor runs: the same buttons shoot and boost there).
/// Sticks get a radial dead zone (StickDeadZone) and are rescaled so the edge of the dead zone is 0 and
/// the rim 1; triggers are buttons, pressed at TriggerPress and let go below TriggerRelease. A button
/// going down or a stick leaving its dead zone notes InputDevice::Gamepad.
class SdlGamepad : public EventSink {
public:
    static constexpr int MaxPads = 4;
    static constexpr float StickDeadZone = 0.2f;
    static constexpr float TriggerPress = 0.5f;
    static constexpr float TriggerRelease = 0.35f;

    explicit SdlGamepad(Input& input);
    ~SdlGamepad() override;
    SdlGamepad(const SdlGamepad&) = delete;
    SdlGamepad& operator=(const SdlGamepad&) = delete;

    bool OnEvent(const SDL_Event& event) override;

    /// False when SDL's controller subsystem could not start (the game then runs without pads).
    bool IsReady() const { return m_Ready; }
    /// Pads open now.
    int PadCount() const;
    /// Lets go of everything the pads hold (the window lost focus: SDL stops reporting them).
    void ReleaseAll();

    /// A stick's raw position (each axis -1..1) after the radial dead zone, rescaled to 0..1 outside it.
    static glm::vec2 ApplyDeadZone(glm::vec2 stick, float deadZone = StickDeadZone);

private:
    // The raw axes and buttons of one pad, as SDL last reported them.
    struct Pad {
        _SDL_GameController* controller = nullptr;
        int32_t instance = -1;
        std::array<float, 6> axes{};      // SDL_GameControllerAxis order, -1..1 (triggers 0..1)
        uint32_t buttons = 0;             // bit per SDL_GameControllerButton
        bool rightTrigger = false;        // past its press threshold (kept until below the release one)
    };
    enum Output : uint8_t { Jump, Submit, Cancel, Swipe, Shoot, Meow, Pause, Run, Boost, OutputCount };

    void Open(int deviceIndex);
    void Close(int32_t instance);
    Pad* Find(int32_t instance);
    /// Recomputes the Input values from every open pad.
    void Publish();

    Input& m_Input;
    bool m_Ready = false;
    std::array<Pad, MaxPads> m_Pads{};
    std::array<ButtonId, OutputCount> m_Buttons{};
    std::array<bool, OutputCount> m_Held{};
};

} // namespace engine
