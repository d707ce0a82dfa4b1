/*
 * Turns the raw events devices deliver during a frame into state that game code can poll: named
 * axes and buttons, keys, mouse and touches. Keys and mouse buttons are switches that remember
 * what was pressed in this frame; when their held state changes, it is passed on through the
 * bindings to named buttons and axes, and from the left mouse button optionally to a touch. Each
 * named axis and button keeps one value or bit per source, which the getters combine. BeginFrame
 * has to run before a frame's events, because it clears the edges and carries out the releases and
 * touch ends that were held back.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {
namespace {

// Maps a source to its bit in a Switch, e.g. Gamepad, index 5, gives 32. The masks are 8 bits
// wide, so InputSource can hold at most eight sources.
uint8_t SourceBit(InputSource source) { return static_cast<uint8_t>(1u << static_cast<unsigned>(source)); }

constexpr uint8_t OnlyBit = 1;  // keys and mouse buttons have a single source

// Began is not an end, which is why pendingEnd and restartPendingEnd can use it to mean "nothing
// pending".
bool IsEnd(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }

size_t KeyIndex(KeyCode key) { return static_cast<size_t>(key); }

// Guards the arrays indexed by KeyIndex: None and Count are both refused.
bool ValidKey(KeyCode key) { return key > KeyCode::None && key < KeyCode::Count; }

} // namespace

// ---------------------------------------------------------------------------------------------------
// Switch

void Input::Switch::Set(uint8_t bit, bool on) {
    // `down` and `up` describe the switch as a whole, so they are set only when the first bit
    // arrives or the last one leaves. A switch held from an earlier frame that is released and
    // pressed again within one frame shows both edges.
    if (on) {
        if (pendingRelease & bit) {
            // Pressed, released and pressed again in one frame: still the one press.
            pendingRelease = static_cast<uint8_t>(pendingRelease & ~bit);
            return;
        }
        // A repeated press from the same source, such as key auto-repeat, must not make a second
        // edge.
        if (held & bit) return;
        if (held == 0) down = true;
        held = static_cast<uint8_t>(held | bit);
        pressedThisFrame = static_cast<uint8_t>(pressedThisFrame | bit);
        return;
    }
    // Ignores a release without a press, and a second release while the first is still waiting.
    if (!(held & bit) || (pendingRelease & bit)) return;
    // Pressed in this very frame: `held` stays set so that readers later in the frame still see
    // the press. BeginFrame clears the bit.
    if (pressedThisFrame & bit) {
        pendingRelease = static_cast<uint8_t>(pendingRelease | bit);
        return;
    }
    held = static_cast<uint8_t>(held & ~bit);
    if (held == 0) up = true;
}

bool Input::Switch::BeginFrame() {
    down = false;
    up = false;
    pressedThisFrame = 0;
    if (!pendingRelease) return false;
    const uint8_t before = held;
    held = static_cast<uint8_t>(held & ~pendingRelease);
    pendingRelease = 0;
    // Another source may still hold the switch. With held = 3 and pendingRelease = 1, held becomes
    // 2 and there is no `up`.
    if (before != 0 && held == 0) up = true;
    // Tells the caller to pass the late release on; Set could not do so, as it left `held`
    // unchanged at the time.
    return held != before;
}

bool Input::TouchSlot::IsFingerDown() const {
    // Answers whether the finger is on the glass after all events so far, which can differ from
    // the phase shown. With a restart waiting, the newer press decides.
    if (restart) return !IsEnd(restartPendingEnd);
    return !IsEnd(touch.phase) && !IsEnd(pendingEnd);
}

// ---------------------------------------------------------------------------------------------------
// Set-up and frame boundary

Input::Input() {
    // An id is a position in these lists, so the order must match the id constants in the header.
    // A new built-in name goes in both places.
    for (const char* name : {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Look X", "Look Y"}) Axis(name);
    for (const char* name : {"Jump", "Run", "Fire1", "Fire2", "Fire3", "Submit", "Cancel", "Meow", "Swipe"}) Button(name);
    // Checking the last name of each list catches an insertion or removal that shifts the ids.
    assert(FindAxis("Look Y") == LookYAxis && FindButton("Cancel") == CancelButton && FindButton("Swipe") == SwipeButton);

    // Bindings come after registration, since BindKey rejects an index that is not registered yet.
    BindKey(KeyCode::D, HorizontalAxis, 1.0f);
    BindKey(KeyCode::Right, HorizontalAxis, 1.0f);
    BindKey(KeyCode::A, HorizontalAxis, -1.0f);
    BindKey(KeyCode::Left, HorizontalAxis, -1.0f);
    BindKey(KeyCode::W, VerticalAxis, 1.0f);
    BindKey(KeyCode::Up, VerticalAxis, 1.0f);
    BindKey(KeyCode::S, VerticalAxis, -1.0f);
    BindKey(KeyCode::Down, VerticalAxis, -1.0f);
    BindKey(KeyCode::Space, JumpButton);
    BindKey(KeyCode::LeftShift, RunButton);
    BindKey(KeyCode::RightShift, RunButton);
    BindKey(KeyCode::Escape, CancelButton);
    BindKey(KeyCode::Return, SubmitButton);
    BindKey(KeyCode::LeftControl, Fire1Button);
    BindKey(KeyCode::LeftAlt, Fire2Button);
    BindKey(KeyCode::M, MeowButton);
    BindKey(KeyCode::E, SwipeButton);
    m_MouseButtonBindings = {Fire1Button, Fire2Button, Fire3Button};
}

void Input::BeginFrame() {
    // Buttons first: releases that keys and mouse buttons let go of below are edges of this frame.
    for (Switch& button : m_Buttons) button.BeginFrame();
    // A key tapped in the last frame still counted as held; its release reaches the bound axis and
    // button here. The button's pressedThisFrame is already cleared, so it lets go at once with
    // `up` in this frame.
    for (size_t k = 0; k < m_Keys.size(); ++k)
        if (m_Keys[k].BeginFrame()) ApplyKeyBinding(static_cast<KeyCode>(k));

    m_MouseDelta = glm::vec2(0.0f);
    // Mouse motion is per frame and has to be zeroed. Values from other sources stay until that
    // source sets them again.
    m_AxisValues[MouseXAxis.index][static_cast<size_t>(InputSource::Mouse)] = 0.0f;
    m_AxisValues[MouseYAxis.index][static_cast<size_t>(InputSource::Mouse)] = 0.0f;

    // Touches: drop the ones that ended last frame, show held-back ends, the rest start stationary.
    int kept = 0;
    for (int i = 0; i < m_TouchCount; ++i) {
        // Works on a copy because surviving slots are moved down over dropped ones; `kept` never
        // passes `i`, so the touches keep their order.
        TouchSlot slot = m_Touches[static_cast<size_t>(i)];
        slot.touch.deltaPosition = glm::vec2(0.0f);
        if (IsEnd(slot.touch.phase)) {
            // A finger lifted, pressed and lifted again within frame 5 shows Ended in 5, Began in
            // 6 and Ended in 7: the second end moves to pendingEnd here and waits one more frame.
            if (!slot.restart) continue;
            slot.touch.phase = TouchPhase::Began;
            slot.touch.position = slot.restartPosition;
            slot.pendingEnd = slot.restartPendingEnd;
            slot.restart = false;
            slot.restartPendingEnd = TouchPhase::Began;
        } else if (IsEnd(slot.pendingEnd)) {
            // `restart` is left alone: if the finger was also pressed again, this frame shows the
            // end and the next one the new Began.
            slot.touch.phase = slot.pendingEnd;
            slot.pendingEnd = TouchPhase::Began;
        } else {
            slot.touch.phase = TouchPhase::Stationary;
        }
        m_Touches[static_cast<size_t>(kept++)] = slot;
    }
    m_TouchCount = kept;

    // After the touches have advanced, so the touch the left button emulates ends in this frame.
    for (int b = 0; b < MouseButtonCount; ++b)
        if (m_MouseButtons[static_cast<size_t>(b)].BeginFrame()) MouseButtonChanged(b);
}

// ---------------------------------------------------------------------------------------------------
// Axes and buttons

AxisId Input::Axis(std::string_view name) {
    // Asking for a known name returns the same id. Names and values grow together, so one index
    // serves both vectors.
    AxisId found = FindAxis(name);
    if (found.IsValid()) return found;
    // The top index is reserved as the invalid id and must not be handed out.
    assert(m_AxisNames.size() < AxisId::InvalidIndex);
    m_AxisNames.emplace_back(name);
    m_AxisValues.push_back({});
    return AxisId{static_cast<uint16_t>(m_AxisNames.size() - 1)};
}

ButtonId Input::Button(std::string_view name) {
    ButtonId found = FindButton(name);
    if (found.IsValid()) return found;
    assert(m_ButtonNames.size() < ButtonId::InvalidIndex);
    m_ButtonNames.emplace_back(name);
    // Growing may move the switches in memory, so hold on to ids, not to references into
    // m_Buttons.
    m_Buttons.push_back({});
    return ButtonId{static_cast<uint16_t>(m_ButtonNames.size() - 1)};
}

AxisId Input::FindAxis(std::string_view name) const {
    for (size_t i = 0; i < m_AxisNames.size(); ++i)
        if (m_AxisNames[i] == name) return AxisId{static_cast<uint16_t>(i)};
    return {};
}

ButtonId Input::FindButton(std::string_view name) const {
    for (size_t i = 0; i < m_ButtonNames.size(); ++i)
        if (m_ButtonNames[i] == name) return ButtonId{static_cast<uint16_t>(i)};
    return {};
}

std::string_view Input::AxisName(AxisId axis) const {
    // The view points into the stored name. Registering another axis can move the strings, so copy
    // the name if it must outlive that.
    return axis.index < m_AxisNames.size() ? std::string_view(m_AxisNames[axis.index]) : std::string_view();
}

std::string_view Input::ButtonName(ButtonId button) const {
    return button.index < m_ButtonNames.size() ? std::string_view(m_ButtonNames[button.index])
                                               : std::string_view();
}

float Input::GetAxis(AxisId axis) const {
    if (axis.index >= m_AxisValues.size()) {
        assert(!"GetAxis: axis id not registered with this Input");
        return 0.0f;
    }
    // Sources compete rather than add up: Keyboard -1 and Gamepad 0.4 read as -1.
    float best = 0.0f;
    for (float value : m_AxisValues[axis.index])
        if (std::fabs(value) > std::fabs(best)) best = value;
    return best;
}

float Input::GetAxis(AxisId axis, InputSource source) const {
    if (axis.index >= m_AxisValues.size() || source >= InputSource::Count) {
        assert(!"GetAxis: bad axis id or source");
        return 0.0f;
    }
    return m_AxisValues[axis.index][static_cast<size_t>(source)];
}

bool Input::GetButton(ButtonId button) const {
    if (button.index >= m_Buttons.size()) {
        assert(!"GetButton: button id not registered with this Input");
        return false;
    }
    return m_Buttons[button.index].held != 0;
}

bool Input::GetButtonDown(ButtonId button) const {
    if (button.index >= m_Buttons.size()) {
        assert(!"GetButtonDown: button id not registered with this Input");
        return false;
    }
    return m_Buttons[button.index].down;
}

bool Input::GetButtonUp(ButtonId button) const {
    if (button.index >= m_Buttons.size()) {
        assert(!"GetButtonUp: button id not registered with this Input");
        return false;
    }
    return m_Buttons[button.index].up;
}

bool Input::GetButtonDown(ButtonId button, InputSource source) const {
    if (button.index >= m_Buttons.size() || source >= InputSource::Count) {
        assert(!"GetButtonDown: bad button id or source");
        return false;
    }
    // Differs from `down` when sources overlap: if the Keyboard already holds the button and the
    // Gamepad presses it, this is true for Gamepad while GetButtonDown(button) is false.
    return (m_Buttons[button.index].pressedThisFrame & SourceBit(source)) != 0;
}

float Input::GetAxis(std::string_view name) const {
    AxisId axis = FindAxis(name);
    // The check comes first because the overload by id asserts on an unregistered id, while an
    // unknown name is allowed here.
    return axis.IsValid() ? GetAxis(axis) : 0.0f;
}

bool Input::GetButton(std::string_view name) const {
    ButtonId button = FindButton(name);
    return button.IsValid() && GetButton(button);
}

bool Input::GetButtonDown(std::string_view name) const {
    ButtonId button = FindButton(name);
    return button.IsValid() && GetButtonDown(button);
}

bool Input::GetButtonUp(std::string_view name) const {
    ButtonId button = FindButton(name);
    return button.IsValid() && GetButtonUp(button);
}

void Input::SetAxis(AxisId axis, InputSource source, float value) {
    if (axis.index >= m_AxisValues.size() || source >= InputSource::Count) {
        assert(!"SetAxis: bad axis id or source");
        return;
    }
    // An infinity would beat every other source in GetAxis, and a NaN would reach callers that
    // read this source, so both are stored as 0.
    m_AxisValues[axis.index][static_cast<size_t>(source)] = std::isfinite(value) ? value : 0.0f;
}

void Input::SetButton(ButtonId button, InputSource source, bool down) {
    if (button.index >= m_Buttons.size() || source >= InputSource::Count) {
        assert(!"SetButton: bad button id or source");
        return;
    }
    m_Buttons[button.index].Set(SourceBit(source), down);
}

// ---------------------------------------------------------------------------------------------------
// Keys

bool Input::GetKey(KeyCode key) const { return ValidKey(key) && m_Keys[KeyIndex(key)].held != 0; }
bool Input::GetKeyDown(KeyCode key) const { return ValidKey(key) && m_Keys[KeyIndex(key)].down; }
bool Input::GetKeyUp(KeyCode key) const { return ValidKey(key) && m_Keys[KeyIndex(key)].up; }

void Input::SetKey(KeyCode key, bool down) {
    if (!ValidKey(key)) return;  // devices send None for keys the engine has no code for
    Switch& state = m_Keys[KeyIndex(key)];
    if (down) m_LastDevice = InputDevice::KeyboardMouse;
    // Compares `held` rather than using `down`: an auto-repeat changes nothing, and a release held
    // back by Set must not reach the binding until BeginFrame carries it out.
    const uint8_t before = state.held;
    state.Set(OnlyBit, down);
    if (state.held != before) ApplyKeyBinding(key);
}

void Input::BindKey(KeyCode key, AxisId axis, float value) {
    if (!ValidKey(key) || axis.index >= m_AxisValues.size()) {
        assert(!"BindKey: bad key or axis id");
        return;
    }
    // A key has one axis binding and one button binding, independent of each other; binding again
    // replaces only the one of that kind.
    KeyBinding& binding = m_KeyBindings[KeyIndex(key)];
    const AxisId old = binding.axis;
    binding.axis = axis;
    binding.value = value;
    // If the key is held while it is rebound, the old axis would keep its value for good. The
    // refresh scans the binding table, so the new binding has to be stored first.
    if (old.IsValid() && old != axis) RefreshKeyboardAxis(old);
    RefreshKeyboardAxis(axis);
}

void Input::BindKey(KeyCode key, ButtonId button) {
    if (!ValidKey(key) || button.index >= m_Buttons.size()) {
        assert(!"BindKey: bad key or button id");
        return;
    }
    KeyBinding& binding = m_KeyBindings[KeyIndex(key)];
    const ButtonId old = binding.button;
    binding.button = button;
    // Likewise lets go of the old button, unless another held key is still bound to it.
    if (old.IsValid() && old != button) RefreshKeyboardButton(old);
    RefreshKeyboardButton(button);
}

void Input::UnbindKey(KeyCode key) {
    if (!ValidKey(key)) return;
    // A copy, because the entry is cleared before the refreshes, which still need the old ids.
    const KeyBinding old = m_KeyBindings[KeyIndex(key)];
    m_KeyBindings[KeyIndex(key)] = {};
    if (old.axis.IsValid()) RefreshKeyboardAxis(old.axis);
    if (old.button.IsValid()) RefreshKeyboardButton(old.button);
}

void Input::ApplyKeyBinding(KeyCode key) {
    const KeyBinding& binding = m_KeyBindings[KeyIndex(key)];
    if (binding.axis.IsValid()) RefreshKeyboardAxis(binding.axis);
    if (binding.button.IsValid()) RefreshKeyboardButton(binding.button);
}

void Input::RefreshKeyboardAxis(AxisId axis) {
    // Recomputed from all held keys instead of adding and subtracting on each event, so it cannot
    // drift. D and Right together give 1, not 2; D and Left give 1 + -1 = 0.
    float positive = 0.0f, negative = 0.0f;
    for (size_t k = 0; k < m_KeyBindings.size(); ++k) {
        const KeyBinding& binding = m_KeyBindings[k];
        if (binding.axis != axis || !m_Keys[k].held) continue;
        positive = std::max(positive, binding.value);
        negative = std::min(negative, binding.value);
    }
    SetAxis(axis, InputSource::Keyboard, positive + negative);
}

void Input::RefreshKeyboardButton(ButtonId button) {
    bool held = false;
    // Any one held key is enough: letting go of one Shift while the other is down keeps "Run"
    // held.
    for (size_t k = 0; k < m_KeyBindings.size() && !held; ++k)
        held = m_KeyBindings[k].button == button && m_Keys[k].held;
    SetButton(button, InputSource::Keyboard, held);
}

// ---------------------------------------------------------------------------------------------------
// Mouse

void Input::SetMousePosition(glm::vec2 position) {
    if (m_MousePositionKnown) {
        // Only real movement: the first report of where the pointer rests is no use of the mouse.
        if (position != m_MousePosition) m_LastDevice = InputDevice::KeyboardMouse;
        // Adds up, since a device may report several moves in one frame.
        m_MouseDelta += position - m_MousePosition;
    }
    m_MousePosition = position;
    m_MousePositionKnown = true;
    // Stores the frame's total so far, not this move alone: moves of 10 and 20 pixels give 1.0 and
    // then 3.0.
    m_AxisValues[MouseXAxis.index][static_cast<size_t>(InputSource::Mouse)] = m_MouseDelta.x * MouseAxisScale;
    m_AxisValues[MouseYAxis.index][static_cast<size_t>(InputSource::Mouse)] = m_MouseDelta.y * MouseAxisScale;
    if (m_MouseEmulatesTouch && GetMouseButton(0)) TouchMove(MouseFingerId, position);
}

bool Input::GetMouseButton(int button) const {
    return button >= 0 && button < MouseButtonCount && m_MouseButtons[static_cast<size_t>(button)].held;
}

bool Input::GetMouseButtonDown(int button) const {
    return button >= 0 && button < MouseButtonCount && m_MouseButtons[static_cast<size_t>(button)].down;
}

bool Input::GetMouseButtonUp(int button) const {
    return button >= 0 && button < MouseButtonCount && m_MouseButtons[static_cast<size_t>(button)].up;
}

void Input::SetMouseButton(int button, bool down) {
    if (button < 0 || button >= MouseButtonCount) return;  // extra buttons of fancy mice
    Switch& state = m_MouseButtons[static_cast<size_t>(button)];
    if (down) m_LastDevice = InputDevice::KeyboardMouse;
    // Same scheme as SetKey: a click shorter than a frame is passed on as a press now and as a
    // release from BeginFrame.
    const uint8_t before = state.held;
    state.Set(OnlyBit, down);
    if (state.held != before) MouseButtonChanged(button);
}

void Input::MouseButtonChanged(int button) {
    // Runs after `held` has changed, from SetMouseButton or BeginFrame, and passes the new state
    // to the bound button and, for the left button, to the emulated touch.
    const bool held = m_MouseButtons[static_cast<size_t>(button)].held != 0;
    if (m_MouseButtonBindings[static_cast<size_t>(button)].IsValid())
        SetButton(m_MouseButtonBindings[static_cast<size_t>(button)], InputSource::Mouse, held);
    if (button != 0 || !m_MouseEmulatesTouch) return;
    if (held)
        TouchDown(MouseFingerId, m_MousePosition);
    else
        TouchUp(MouseFingerId);
}

void Input::SetMouseEmulatesTouch(bool emulate) {
    if (m_MouseEmulatesTouch == emulate) return;
    // Without this the touch would stay down, because the button's release no longer reaches
    // TouchUp once emulation is off. Does nothing if there is no such touch.
    if (!emulate) TouchCancel(MouseFingerId);
    m_MouseEmulatesTouch = emulate;
}

// ---------------------------------------------------------------------------------------------------
// Touches

const Touch& Input::GetTouch(int index) const {
    if (index < 0 || index >= m_TouchCount) {
        assert(!"GetTouch: index out of range (check TouchCount)");
        // A reference is returned, so the fallback has to outlive the call.
        static const Touch none{};
        return none;
    }
    // Refers to a slot that BeginFrame may fill with another finger's touch; copy it to keep it
    // longer than the frame.
    return m_Touches[static_cast<size_t>(index)].touch;
}

Input::TouchSlot* Input::FindTouchSlot(int fingerId) {
    // A finger has at most one slot, because TouchDown reuses the existing one even after the
    // touch has ended.
    for (int i = 0; i < m_TouchCount; ++i)
        if (m_Touches[static_cast<size_t>(i)].touch.fingerId == fingerId) return &m_Touches[static_cast<size_t>(i)];
    return nullptr;
}

int Input::FingersDown() const {
    int count = 0;
    for (int i = 0; i < m_TouchCount; ++i) count += m_Touches[static_cast<size_t>(i)].IsFingerDown() ? 1 : 0;
    return count;
}

bool Input::TouchDown(int fingerId, glm::vec2 position) {
    if (fingerId != MouseFingerId) m_TouchScreenSeen = true;
    // Applies to the mouse's emulated touch too, where it replaces the KeyboardMouse that
    // SetMouseButton has just noted.
    m_LastDevice = InputDevice::Touch;
    if (TouchSlot* slot = FindTouchSlot(fingerId)) {
        if (slot->IsFingerDown()) {
            TouchMove(fingerId, position);
            return false;
        }
        // The lifted finger no longer counts as down, so others may have filled all MaxTouches
        // places in the meantime.
        if (slot->restart || FingersDown() >= MaxTouches) return false;
        // It ended in this frame already; the new press shows once that end has been seen.
        slot->restart = true;
        slot->restartPosition = position;
        slot->restartPendingEnd = TouchPhase::Began;
        return true;
    }
    // Two limits: ended touches keep their slot until the next frame, so ten fingers lifted and
    // ten new ones fill all 20 slots.
    if (m_TouchCount >= TouchSlots || FingersDown() >= MaxTouches) return false;
    TouchSlot& slot = m_Touches[static_cast<size_t>(m_TouchCount++)];
    // The slot may still hold an earlier touch, including its pending end or restart.
    slot = TouchSlot{};
    slot.touch.fingerId = fingerId;
    slot.touch.position = position;
    slot.touch.phase = TouchPhase::Began;
    return true;
}

void Input::TouchMove(int fingerId, glm::vec2 position) {
    TouchSlot* slot = FindTouchSlot(fingerId);
    if (!slot) return;
    // The position now belongs to the new press; the touch on show stays where it ended. Once the
    // new press has ended too, moves are dropped.
    if (slot->restart) {
        if (!IsEnd(slot->restartPendingEnd)) slot->restartPosition = position;
        return;
    }
    if (!slot->IsFingerDown() || position == slot->touch.position) return;
    // A touch that began this frame keeps Began and a zero delta: there is no previous frame to move from.
    if (slot->touch.phase != TouchPhase::Began) {
        // Adds up over several moves, so the delta covers the whole frame.
        slot->touch.deltaPosition += position - slot->touch.position;
        slot->touch.phase = TouchPhase::Moved;
    }
    slot->touch.position = position;
}

void Input::TouchUp(int fingerId) { EndTouch(fingerId, TouchPhase::Ended); }

void Input::TouchCancel(int fingerId) { EndTouch(fingerId, TouchPhase::Canceled); }

void Input::EndTouch(int fingerId, TouchPhase phase) {
    TouchSlot* slot = FindTouchSlot(fingerId);
    if (!slot) return;
    // The end belongs to the waiting press. The first end wins: a cancel after a lift does not
    // change it.
    if (slot->restart) {
        if (!IsEnd(slot->restartPendingEnd)) slot->restartPendingEnd = phase;
        return;
    }
    if (!slot->IsFingerDown()) return;
    // Ending a touch in the frame it began would hide its Began, so the end waits for the next
    // BeginFrame. Otherwise it shows at once.
    if (slot->touch.phase == TouchPhase::Began)
        slot->pendingEnd = phase;
    else
        slot->touch.phase = phase;
}

} // namespace engine
