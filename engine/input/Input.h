// The per-frame input state: named axes and buttons, keys, the mouse and touches, fed by every device.
#pragma once
#include "engine/input/KeyCode.h"
#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A named axis, resolved once by Input::Axis; cheap to keep and compare.
struct AxisId {
    static constexpr uint16_t InvalidIndex = 0xffff;
    uint16_t index = InvalidIndex;
    bool IsValid() const { return index != InvalidIndex; }
    friend bool operator==(AxisId, AxisId) = default;
};

/// A named button, resolved once by Input::Button.
struct ButtonId {
    static constexpr uint16_t InvalidIndex = 0xffff;
    uint16_t index = InvalidIndex;
    bool IsValid() const { return index != InvalidIndex; }
    friend bool operator==(ButtonId, ButtonId) = default;
};

/// Who set a value. Each source keeps its own value of every axis and button, so one device letting
/// go (a joystick back at its centre) does not cancel another (a key still held).
enum class InputSource : uint8_t {
    Keyboard,     // keys through the key bindings
    Mouse,        // mouse motion and mouse buttons
    Touchscreen,
    OnScreen,     // the virtual joystick and on-screen buttons
    Script,       // the input script of headless runs
    Gamepad,      // game controllers: sticks and buttons
    Count
};

/// The kind of device the player touched last: the on-screen controls show for touch and hide while a
/// gamepad is in use, and menus show a focus for the pad. The input script's axes and presses count
/// as none (its taps and keys count as the touch and the keyboard they stand for).
enum class InputDevice : uint8_t { None, KeyboardMouse, Touch, Gamepad };

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};       // pixels, origin at the bottom left
    glm::vec2 deltaPosition{0.0f};  // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

/// Input state for one frame. The engine calls BeginFrame at the start of every frame, then the devices
/// (and the input script) deliver the frame's events, then game code reads. Every "down" and "up"
/// edge is visible for exactly one frame, normally the frame of the event.
///
/// A press and its release inside one frame are never lost: the press shows this frame (held and
/// down) and the release is held back to the start of the next frame (up). This holds for buttons,
/// keys, mouse buttons and touches alike (a touch shows Began, then Ended the next frame). Further
/// events of the same key, button or finger within that frame are merged into that one press; a
/// finger gets at most two presses per frame.
///
/// Steady-state frames allocate nothing: touches, keys and mouse live in fixed arrays, and axes and
/// buttons grow only when a new name is registered.
class Input {
public:
    /// Fingers down at once; further presses are ignored.
    static constexpr int MaxTouches = 10;
    static constexpr int MouseButtonCount = 3;
    /// "Mouse X" / "Mouse Y" are the frame's mouse movement in pixels times this.
    static constexpr float MouseAxisScale = 0.1f;
    /// Finger id of the touch the mouse's left button makes while it emulates touch. It is the mouse's
    /// pointer id, so it never merges with a real finger.
    static constexpr int MouseFingerId = -1;

    // The built-in axes and buttons, registered in this order by the constructor.
    static constexpr AxisId HorizontalAxis{0};  // "Horizontal", -1..1
    static constexpr AxisId VerticalAxis{1};    // "Vertical", -1..1
    static constexpr AxisId MouseXAxis{2};      // "Mouse X"
    static constexpr AxisId MouseYAxis{3};      // "Mouse Y"
    static constexpr AxisId LookXAxis{4};       // "Look X", a gamepad's right stick, -1..1 (right +)
    static constexpr AxisId LookYAxis{5};       // "Look Y", -1..1 (up +)
    static constexpr ButtonId JumpButton{0};    // "Jump"
    static constexpr ButtonId RunButton{1};     // "Run"
    static constexpr ButtonId Fire1Button{2};   // "Fire1"
    static constexpr ButtonId Fire2Button{3};   // "Fire2"
    static constexpr ButtonId Fire3Button{4};   // "Fire3"
    static constexpr ButtonId SubmitButton{5};  // "Submit"
    static constexpr ButtonId CancelButton{6};  // "Cancel", also the back key
    static constexpr ButtonId MeowButton{7};    // "Meow"
    static constexpr ButtonId SwipeButton{8};   // "Swipe", the cat's paw swipe

    /// Registers the built-in axes and buttons and the default key bindings: W/S and Up/Down drive
    /// "Vertical", D/A and Right/Left drive "Horizontal" (±1); Space is "Jump", either Shift "Run",
    /// Escape (the back key) "Cancel", Return "Submit", Left Control "Fire1", Left Alt "Fire2", M "Meow",
    /// E "Swipe"; mouse buttons 0, 1 and 2 are "Fire1", "Fire2" and "Fire3".
    Input();

    /// Starts a frame: edges of the last frame end, releases held back from it happen (their "up"
    /// edges belong to this frame), touches advance their phase and mouse movement restarts at 0.
    void BeginFrame();

    // Axes and buttons.
    /// The id of the axis with this name, registering it when it is new. Resolve once, keep the id.
    AxisId Axis(std::string_view name);
    ButtonId Button(std::string_view name);
    /// The id of an already registered name, or an invalid id.
    AxisId FindAxis(std::string_view name) const;
    ButtonId FindButton(std::string_view name) const;
    std::string_view AxisName(AxisId axis) const;
    std::string_view ButtonName(ButtonId button) const;

    /// The source's value with the largest magnitude (the first source wins a tie).
    float GetAxis(AxisId axis) const;
    float GetAxis(AxisId axis, InputSource source) const;
    /// Held by any source.
    bool GetButton(ButtonId button) const;
    /// Went from released (by all sources) to held in this frame.
    bool GetButtonDown(ButtonId button) const;
    /// Went from held to released (by all sources) in this frame.
    bool GetButtonUp(ButtonId button) const;
    /// `source` started holding the button in this frame (whether or not another source held it already).
    bool GetButtonDown(ButtonId button, InputSource source) const;

    // By name: each call looks the name up. For tools and tests, not for per-frame game code; an unknown
    // name reads as 0 / false and registers nothing.
    float GetAxis(std::string_view name) const;
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;

    void SetAxis(AxisId axis, InputSource source, float value);
    void SetButton(ButtonId button, InputSource source, bool down);

    /// See InputDevice. Keys, mouse buttons, mouse movement and touches note their device themselves;
    /// a gamepad's device calls NoteDevice when a button goes down or a stick leaves its dead zone.
    InputDevice LastDevice() const { return m_LastDevice; }
    void NoteDevice(InputDevice device) { m_LastDevice = device; }

    // Keys.
    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key) const;
    bool GetKeyUp(KeyCode key) const;
    /// A key went down or up; also feeds the axis and button bound to it (Keyboard source).
    void SetKey(KeyCode key, bool down);
    /// While held, the key sets the Keyboard value of `axis` to `value`: the largest positive and the
    /// most negative value of the held keys bound to one axis are added (Left+Right reads 0).
    void BindKey(KeyCode key, AxisId axis, float value);
    /// While held, the key holds `button` for the Keyboard source.
    void BindKey(KeyCode key, ButtonId button);
    /// Removes the key's axis and button bindings.
    void UnbindKey(KeyCode key);

    // Mouse.
    /// Pixels, origin at the bottom left.
    glm::vec2 MousePosition() const { return m_MousePosition; }
    /// Movement in pixels during this frame.
    glm::vec2 MouseDelta() const { return m_MouseDelta; }
    /// The pointer moved; the first position a device reports sets no movement.
    void SetMousePosition(glm::vec2 position);
    /// Button 0 is the left one, 1 the right, 2 the middle.
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    void SetMouseButton(int button, bool down);
    /// When on, the left mouse button also presses, moves and lifts a touch with MouseFingerId. Off by
    /// default; switching it off cancels that touch.
    void SetMouseEmulatesTouch(bool emulate);
    bool MouseEmulatesTouch() const { return m_MouseEmulatesTouch; }

    // Touches.
    /// True once a finger (not the mouse's stand-in touch) has touched the screen in this session: the
    /// device has a touch screen.
    bool TouchScreenSeen() const { return m_TouchScreenSeen; }
    /// Touches of this frame, in the order they began (including those that end in this frame).
    int TouchCount() const { return m_TouchCount; }
    const Touch& GetTouch(int index) const;
    /// A finger touched the screen. False when it was ignored: MaxTouches fingers are down already, or
    /// the finger is down already (then it counts as a move), or it had two presses in this frame.
    bool TouchDown(int fingerId, glm::vec2 position);
    void TouchMove(int fingerId, glm::vec2 position);
    void TouchUp(int fingerId);
    /// The system took the touch away (a gesture, a call): the touch ends with phase Canceled.
    void TouchCancel(int fingerId);

private:
    static constexpr int SourceCount = static_cast<int>(InputSource::Count);
    static constexpr int TouchSlots = MaxTouches * 2;  // fingers down plus fingers lifted this frame
    bool m_TouchScreenSeen = false;
    InputDevice m_LastDevice = InputDevice::None;

    // Held state with one-frame edges, held by up to eight sources (one bit each).
    struct Switch {
        uint8_t held = 0;
        uint8_t pressedThisFrame = 0;
        uint8_t pendingRelease = 0;  // released in the frame they were pressed: let go next frame
        bool down = false;
        bool up = false;
        void Set(uint8_t bit, bool on);
        /// Clears the edges and lets go of held-back releases; true when that changed `held`.
        bool BeginFrame();
    };
    struct KeyBinding {
        AxisId axis;
        float value = 0.0f;
        ButtonId button;
    };
    // A finger's report plus what it does next frame when more than one thing happened this frame.
    struct TouchSlot {
        Touch touch;
        TouchPhase pendingEnd = TouchPhase::Began;      // Ended/Canceled: shows next frame; Began: none
        bool restart = false;                           // pressed again after it ended this frame
        glm::vec2 restartPosition{0.0f};
        TouchPhase restartPendingEnd = TouchPhase::Began;
        bool IsFingerDown() const;
    };

    void EndTouch(int fingerId, TouchPhase phase);
    TouchSlot* FindTouchSlot(int fingerId);
    int FingersDown() const;
    void ApplyKeyBinding(KeyCode key);
    void RefreshKeyboardAxis(AxisId axis);
    void RefreshKeyboardButton(ButtonId button);
    void MouseButtonChanged(int button);

    std::vector<std::string> m_AxisNames;
    std::vector<std::array<float, SourceCount>> m_AxisValues;
    std::vector<std::string> m_ButtonNames;
    std::vector<Switch> m_Buttons;

    std::array<Switch, KeyCodeCount> m_Keys{};
    std::array<KeyBinding, KeyCodeCount> m_KeyBindings{};

    glm::vec2 m_MousePosition{0.0f};
    glm::vec2 m_MouseDelta{0.0f};
    bool m_MousePositionKnown = false;
    std::array<Switch, MouseButtonCount> m_MouseButtons{};
    std::array<ButtonId, MouseButtonCount> m_MouseButtonBindings{};
    bool m_MouseEmulatesTouch = false;

    std::array<TouchSlot, TouchSlots> m_Touches{};
    int m_TouchCount = 0;
};

} // namespace engine
