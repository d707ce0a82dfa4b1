// Turns SDL keyboard, mouse and finger events into engine::Input calls, in screen pixels with the origin at the bottom left.
#pragma once
#include "engine/input/Input.h"
#include "engine/platform/EventSink.h"
#include <array>
#include <bitset>
#include <cstdint>
#include <glm/vec2.hpp>

namespace engine {

class Window;

/// The window's device. SDL's own copies of mouse events as touches (and of touches as mouse events)
/// are switched off by Window::Open and dropped here as well, so one press is one press; the mouse
/// drives a touch only through Input::SetMouseEmulatesTouch.
class SdlInputDevice : public EventSink {
public:
    /// `window` gives the sizes that map SDL's window points to drawable pixels.
    SdlInputDevice(Input& input, const Window& window);

    bool OnEvent(const SDL_Event& event) override;

    /// Lets go of every key, mouse button and finger held (the window lost focus: their release
    /// would never arrive).
    void ReleaseAll();

    /// The engine key of an SDL scancode (layout independent: W is the key where W is on a US
    /// keyboard); KeyCode::None for keys the engine does not name.
    static KeyCode MapScancode(int scancode);

    /// A window point (SDL: origin top left, in points) in screen pixels (origin at the bottom left
    /// of the window's game view, so a bar below the view is at negative heights).
    glm::vec2 WindowPointToScreen(float x, float y) const;
    /// A touch position (SDL: 0..1 across the window, from the top left) in screen pixels (as above).
    glm::vec2 TouchPointToScreen(float x, float y) const;

    /// Fingers SDL reports as down now.
    int FingersDown() const;

private:
    // SDL names fingers with 64-bit ids; Input wants small ones, reused once lifted.
    int FingerIndex(int64_t sdlFinger) const;
    int AllocateFinger(int64_t sdlFinger);

    Input& m_Input;
    const Window& m_Window;
    std::array<int64_t, Input::MaxTouches> m_Fingers{};
    std::array<bool, Input::MaxTouches> m_FingerUsed{};
    std::bitset<KeyCodeCount> m_KeysDown;
    std::array<bool, Input::MouseButtonCount> m_ButtonsDown{};
};

} // namespace engine
