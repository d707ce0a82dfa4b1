/*
 * Feeds keyboard, mouse and finger events to Input, translating SDL's key codes, coordinates and
 * finger ids on the way. OnEvent is the entry point: keys go through MapScancode, mouse positions
 * through WindowPointToScreen, and touches through TouchPointToScreen and the finger slots. The
 * object also remembers what it reported as down, because ReleaseAll works from that record when
 * focus is lost or the application goes to the background. The window is consulted at each
 * conversion, so a new size applies from the next event.
 */
#include "engine/platform/SdlInputDevice.h"
#include "engine/platform/Window.h"
#include <SDL.h>

namespace engine {

namespace {

struct ScancodeEntry {
    SDL_Scancode scancode;
    KeyCode key;
};

// Letters are absent because MapScancode computes them. Two scancodes may share a key, as Return
// and the keypad's Enter do.
constexpr ScancodeEntry Scancodes[] = {
    {SDL_SCANCODE_0, KeyCode::Alpha0}, {SDL_SCANCODE_1, KeyCode::Alpha1}, {SDL_SCANCODE_2, KeyCode::Alpha2},
    {SDL_SCANCODE_3, KeyCode::Alpha3}, {SDL_SCANCODE_4, KeyCode::Alpha4}, {SDL_SCANCODE_5, KeyCode::Alpha5},
    {SDL_SCANCODE_6, KeyCode::Alpha6}, {SDL_SCANCODE_7, KeyCode::Alpha7}, {SDL_SCANCODE_8, KeyCode::Alpha8},
    {SDL_SCANCODE_9, KeyCode::Alpha9},
    {SDL_SCANCODE_F1, KeyCode::F1}, {SDL_SCANCODE_F2, KeyCode::F2}, {SDL_SCANCODE_F3, KeyCode::F3},
    {SDL_SCANCODE_F4, KeyCode::F4}, {SDL_SCANCODE_F5, KeyCode::F5}, {SDL_SCANCODE_F6, KeyCode::F6},
    {SDL_SCANCODE_F7, KeyCode::F7}, {SDL_SCANCODE_F8, KeyCode::F8}, {SDL_SCANCODE_F9, KeyCode::F9},
    {SDL_SCANCODE_F10, KeyCode::F10}, {SDL_SCANCODE_F11, KeyCode::F11}, {SDL_SCANCODE_F12, KeyCode::F12},
    {SDL_SCANCODE_SPACE, KeyCode::Space}, {SDL_SCANCODE_RETURN, KeyCode::Return},
    {SDL_SCANCODE_KP_ENTER, KeyCode::Return}, {SDL_SCANCODE_ESCAPE, KeyCode::Escape},
    {SDL_SCANCODE_AC_BACK, KeyCode::Escape}, // the phone's back key
    {SDL_SCANCODE_BACKSPACE, KeyCode::Backspace}, {SDL_SCANCODE_TAB, KeyCode::Tab},
    {SDL_SCANCODE_DELETE, KeyCode::Delete}, {SDL_SCANCODE_INSERT, KeyCode::Insert},
    {SDL_SCANCODE_HOME, KeyCode::Home}, {SDL_SCANCODE_END, KeyCode::End},
    {SDL_SCANCODE_PAGEUP, KeyCode::PageUp}, {SDL_SCANCODE_PAGEDOWN, KeyCode::PageDown},
    {SDL_SCANCODE_UP, KeyCode::Up}, {SDL_SCANCODE_DOWN, KeyCode::Down},
    {SDL_SCANCODE_LEFT, KeyCode::Left}, {SDL_SCANCODE_RIGHT, KeyCode::Right},
    {SDL_SCANCODE_LSHIFT, KeyCode::LeftShift}, {SDL_SCANCODE_RSHIFT, KeyCode::RightShift},
    {SDL_SCANCODE_LCTRL, KeyCode::LeftControl}, {SDL_SCANCODE_RCTRL, KeyCode::RightControl},
    {SDL_SCANCODE_LALT, KeyCode::LeftAlt}, {SDL_SCANCODE_RALT, KeyCode::RightAlt},
    {SDL_SCANCODE_MINUS, KeyCode::Minus}, {SDL_SCANCODE_EQUALS, KeyCode::Equals},
    {SDL_SCANCODE_LEFTBRACKET, KeyCode::LeftBracket}, {SDL_SCANCODE_RIGHTBRACKET, KeyCode::RightBracket},
    {SDL_SCANCODE_BACKSLASH, KeyCode::Backslash}, {SDL_SCANCODE_SEMICOLON, KeyCode::Semicolon},
    {SDL_SCANCODE_APOSTROPHE, KeyCode::Quote}, {SDL_SCANCODE_COMMA, KeyCode::Comma},
    {SDL_SCANCODE_PERIOD, KeyCode::Period}, {SDL_SCANCODE_SLASH, KeyCode::Slash},
    {SDL_SCANCODE_GRAVE, KeyCode::BackQuote},
};

// SDL numbers the middle button 2 and the right one 3, while Input gets right as 1 and middle as
// 2, so the value cannot be passed straight through. Other buttons give -1, which OnEvent leaves
// to others.
int MouseButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

} // namespace

SdlInputDevice::SdlInputDevice(Input& input, const Window& window) : m_Input(input), m_Window(window) {}

KeyCode SdlInputDevice::MapScancode(int scancode) {
    // Relies on both enums listing the letters in order without gaps: C is SDL_SCANCODE_A + 2 and
    // becomes KeyCode::A + 2.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (scancode - SDL_SCANCODE_A));
    for (const ScancodeEntry& entry : Scancodes)
        if (entry.scancode == scancode) return entry.key;
    return KeyCode::None;
}

// With an 800x600 window, a 1600x1200 drawable and a view origin of (0, 0), the point (100, 50)
// becomes (200, 1200 - 100) = (200, 1100).
glm::vec2 SdlInputDevice::WindowPointToScreen(float x, float y) const {
    const glm::vec2 scale = m_Window.PixelScale();
    const float height = static_cast<float>(m_Window.DrawableSize().y);
    // The flip uses the full drawable height, and the view's origin is subtracted afterwards: with
    // an origin 100 pixels up, a point 40 pixels above the window's bottom edge gets height -60.
    return glm::vec2(x * scale.x, height - y * scale.y) - glm::vec2(m_Window.View().origin);
}

// Touches arrive as fractions of the window, so they scale by the drawable size directly. On a
// 1000x2000 drawable with the view at (0, 0), (0.5, 0.25) becomes (500, 1500).
glm::vec2 SdlInputDevice::TouchPointToScreen(float x, float y) const {
    const glm::vec2 size(m_Window.DrawableSize());
    return glm::vec2(x * size.x, (1.0f - y) * size.y) - glm::vec2(m_Window.View().origin);
}

// The used flag must be checked along with the id, because a lifted finger leaves its old id
// behind in the slot.
int SdlInputDevice::FingerIndex(int64_t sdlFinger) const {
    for (int i = 0; i < Input::MaxTouches; ++i)
        if (m_FingerUsed[static_cast<size_t>(i)] && m_Fingers[static_cast<size_t>(i)] == sdlFinger) return i;
    return -1;
}

// A finger that already has a slot keeps it, so a repeated down event cannot take a second one;
// otherwise the lowest free slot is used. With every slot taken it returns -1, and that finger's
// moves and lift are then ignored as well.
int SdlInputDevice::AllocateFinger(int64_t sdlFinger) {
    if (int index = FingerIndex(sdlFinger); index >= 0) return index;
    for (int i = 0; i < Input::MaxTouches; ++i) {
        if (!m_FingerUsed[static_cast<size_t>(i)]) {
            m_FingerUsed[static_cast<size_t>(i)] = true;
            m_Fingers[static_cast<size_t>(i)] = sdlFinger;
            return i;
        }
    }
    return -1;
}

int SdlInputDevice::FingersDown() const {
    int n = 0;
    for (bool used : m_FingerUsed) n += used ? 1 : 0;
    return n;
}

// Sends releases only for what is recorded as down and clears the record as it goes, so a second
// call in a row sends nothing. Fingers end through TouchCancel, not the TouchUp of a real lift.
void SdlInputDevice::ReleaseAll() {
    for (int k = 0; k < KeyCodeCount; ++k) {
        if (m_KeysDown[static_cast<size_t>(k)]) m_Input.SetKey(static_cast<KeyCode>(k), false);
    }
    m_KeysDown.reset();
    for (int b = 0; b < Input::MouseButtonCount; ++b) {
        if (m_ButtonsDown[static_cast<size_t>(b)]) m_Input.SetMouseButton(b, false);
        m_ButtonsDown[static_cast<size_t>(b)] = false;
    }
    for (int i = 0; i < Input::MaxTouches; ++i) {
        if (m_FingerUsed[static_cast<size_t>(i)]) m_Input.TouchCancel(i);
        m_FingerUsed[static_cast<size_t>(i)] = false;
    }
}

bool SdlInputDevice::OnEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Auto-repeat is taken but not forwarded, so a held key remains a single press.
        if (event.key.repeat) return true;
        const KeyCode key = MapScancode(event.key.keysym.scancode);
        if (key == KeyCode::None) return false;
        const bool down = event.type == SDL_KEYDOWN;
        // Must stay in step with the SetKey call, since ReleaseAll lets go only of keys marked
        // here.
        m_KeysDown[static_cast<size_t>(key)] = down;
        m_Input.SetKey(key, down);
        return true;
    }
    case SDL_MOUSEMOTION:
        // This id marks mouse events that SDL made from a touch; the finger events below already
        // report that touch.
        if (event.motion.which == SDL_TOUCH_MOUSEID) return true;
        m_Input.SetMousePosition(WindowPointToScreen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.which == SDL_TOUCH_MOUSEID) return true;
        const int button = MouseButtonIndex(event.button.button);
        if (button < 0) return false;
        // The press happens where the button went down, even without a motion event before it.
        m_Input.SetMousePosition(WindowPointToScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        m_ButtonsDown[static_cast<size_t>(button)] = down;
        m_Input.SetMouseButton(button, down);
        return true;
    }
    case SDL_FINGERDOWN: {
        // The reverse case: a touch that SDL made from the mouse.
        if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;
        const int finger = AllocateFinger(event.tfinger.fingerId);
        if (finger >= 0) m_Input.TouchDown(finger, TouchPointToScreen(event.tfinger.x, event.tfinger.y));
        return true;
    }
    case SDL_FINGERMOTION: {
        if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;
        const int finger = FingerIndex(event.tfinger.fingerId);
        if (finger >= 0) m_Input.TouchMove(finger, TouchPointToScreen(event.tfinger.x, event.tfinger.y));
        return true;
    }
    case SDL_FINGERUP: {
        if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;
        const int finger = FingerIndex(event.tfinger.fingerId);
        if (finger < 0) return true;
        // The lift carries its own position, so the touch ends where the finger left even if no
        // motion event reported that point.
        m_Input.TouchMove(finger, TouchPointToScreen(event.tfinger.x, event.tfinger.y));
        m_Input.TouchUp(finger);
        m_FingerUsed[static_cast<size_t>(finger)] = false;
        return true;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll();
        // Not taken, so others that listen for window events can still react.
        return false;
    case SDL_APP_WILLENTERBACKGROUND:
        ReleaseAll();
        return false;
    default:
        return false;
    }
}

} // namespace engine
