/*
 * Turns SDL controller events into values on the shared Input. OnEvent finds the pad an event
 * belongs to and records its raw axis or button state, then Publish rebuilds the combined result
 * from the open pads and writes it under the gamepad source. Pads already present are opened by
 * the constructor, later ones by OnEvent. Closing a pad, losing focus and destruction clear stored
 * state and publish again, so nothing stays held. The Input must outlive this object, since the
 * destructor still writes to it.
 */
#include "engine/platform/SdlGamepad.h"
#include "engine/core/Log.h"
#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <string>

namespace engine {

namespace {

// SDL axes run from -32768 to 32767, so the lowest value divides to slightly below -1; the clamp
// brings it back.
float AxisValue(int16_t raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

bool Has(uint32_t buttons, SDL_GameControllerButton button) { return (buttons >> button) & 1u; }

// The larger of two stick positions, by length: with two pads the one pushed further steers.
glm::vec2 Further(glm::vec2 a, glm::vec2 b) { return glm::dot(b, b) > glm::dot(a, a) ? b : a; }

} // namespace

SdlGamepad::SdlGamepad(Input& input) : m_Input(input) {
    // Button ids are resolved once here, so Publish can index them by Output instead of looking
    // names up on each event.
    m_Buttons[Jump] = Input::JumpButton;
    m_Buttons[Submit] = Input::SubmitButton;
    m_Buttons[Cancel] = Input::CancelButton;
    m_Buttons[Swipe] = input.Button("Swipe");
    m_Buttons[Shoot] = input.Button("Shoot");
    m_Buttons[Meow] = input.Button("Meow");
    m_Buttons[Pause] = input.Button("Pause");
    m_Buttons[Run] = Input::RunButton;
    m_Buttons[Boost] = input.Button("Boost");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Warning(std::string("no gamepads: SDL's game controller support did not start: ") + SDL_GetError());
        // m_Ready stays false here, so OnEvent opens nothing later and the destructor skips its
        // clean-up.
        return;
    }
    m_Ready = true;
    // SDL also queues an "added" event for each of these; Open ignores a pad that is open already.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) Open(i);
}

SdlGamepad::~SdlGamepad() {
    // SDL counts subsystem starts, so only a start that succeeded may be matched by a quit.
    if (!m_Ready) return;
    for (Pad& pad : m_Pads)
        if (pad.controller) SDL_GameControllerClose(pad.controller);
    // What the pads held must not stay held in an Input that outlives this device.
    m_Pads = {};
    // With the slots emptied, this centres the axes and releases the buttons still marked in
    // m_Held.
    Publish();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int SdlGamepad::PadCount() const {
    return static_cast<int>(std::count_if(m_Pads.begin(), m_Pads.end(), [](const Pad& p) { return p.controller; }));
}

glm::vec2 SdlGamepad::ApplyDeadZone(glm::vec2 stick, float deadZone) {
    const float length = glm::length(stick);
    // The negated test also sends a NaN length to zero. With a dead zone of 0, a centred stick
    // returns here instead of dividing by its zero length below.
    if (!(length > deadZone) || deadZone >= 1.0f) return glm::vec2(0.0f);
    // Radial, so a diagonal push is not cut to one axis; rescaled, so just past the zone is slow.
    const float scaled = (std::min(length, 1.0f) - deadZone) / (1.0f - deadZone);
    // With the default zone of 0.2, a stick at (0.6, 0) gets scaled = (0.6 - 0.2) / 0.8 = 0.5 and
    // returns (0.5, 0). A corner such as (1, 1) comes out with length 1.
    return stick * (scaled / length);
}

SdlGamepad::Pad* SdlGamepad::Find(int32_t instance) {
    for (Pad& pad : m_Pads)
        if (pad.controller && pad.instance == instance) return &pad;
    return nullptr;
}

void SdlGamepad::Open(int deviceIndex) {
    // Device indices shift as pads come and go, while an instance id stays with one connection, so
    // pads are matched by the id.
    if (Find(SDL_JoystickGetDeviceInstanceID(deviceIndex))) return;
    auto slot = std::find_if(m_Pads.begin(), m_Pads.end(), [](const Pad& p) { return !p.controller; });
    if (slot == m_Pads.end()) {
        Log::Warning("a gamepad was plugged in but " + std::to_string(MaxPads) + " are in use already; it is ignored");
        return;
    }
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        Log::Warning(std::string("cannot open a gamepad: ") + SDL_GetError());
        return;
    }
    *slot = Pad{};
    slot->controller = controller;
    slot->instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    const char* name = SDL_GameControllerName(controller);
    Log::Info(std::string("gamepad connected: ") + (name ? name : "unnamed"));
}

void SdlGamepad::Close(int32_t instance) {
    Pad* pad = Find(instance);
    if (!pad) return;
    SDL_GameControllerClose(pad->controller);
    *pad = Pad{};
    Log::Info("gamepad disconnected");
    // The emptied slot is skipped, so what only this pad held is released while buttons held on
    // another pad stay down.
    Publish();
}

// The pads stay open. A button still physically down counts again only after a new press event, a
// stick or trigger after its next motion event.
void SdlGamepad::ReleaseAll() {
    for (Pad& pad : m_Pads) {
        pad.axes = {};
        pad.buttons = 0;
        pad.rightTrigger = false;
    }
    Publish();
}

bool SdlGamepad::OnEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        // For this event `which` is a device index; in the other controller events handled here it
        // is the instance id.
        if (m_Ready) Open(event.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        Close(event.cdevice.which);
        return true;
    case SDL_CONTROLLERAXISMOTION: {
        Pad* pad = Find(event.caxis.which);
        // Events of a pad that got no slot are taken but change nothing; the index check keeps the
        // write inside the six axes.
        if (!pad || event.caxis.axis >= pad->axes.size()) return true;
        pad->axes[event.caxis.axis] = AxisValue(event.caxis.value);
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
            const float t = pad->axes[event.caxis.axis];
            const bool was = pad->rightTrigger;
            // Two thresholds stop flicker: a trigger wavering around 0.4 stays released if it was
            // released, and stays pressed if it had reached 0.5 before.
            pad->rightTrigger = was ? t >= TriggerRelease : t >= TriggerPress;
            if (pad->rightTrigger && !was) m_Input.NoteDevice(InputDevice::Gamepad);
        } else if (event.caxis.axis != SDL_CONTROLLER_AXIS_TRIGGERLEFT) {
            // A stick resting inside its dead zone is no use of the pad; one pushed out of it is.
            const bool left = event.caxis.axis <= SDL_CONTROLLER_AXIS_LEFTY;
            // SDL numbers each stick's Y axis right after its X axis, so x + 1 below is the same
            // stick.
            const int x = left ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX;
            const glm::vec2 stick(pad->axes[static_cast<size_t>(x)], pad->axes[static_cast<size_t>(x + 1)]);
            if (ApplyDeadZone(stick) != glm::vec2(0.0f)) m_Input.NoteDevice(InputDevice::Gamepad);
        }
        Publish();
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        Pad* pad = Find(event.cbutton.which);
        // A button index of 32 or more would shift past the width of the mask.
        if (!pad || event.cbutton.button >= 32) return true;
        const uint32_t bit = 1u << event.cbutton.button;
        if (event.type == SDL_CONTROLLERBUTTONDOWN) {
            pad->buttons |= bit;
            m_Input.NoteDevice(InputDevice::Gamepad);
        } else {
            pad->buttons &= ~bit;
        }
        Publish();
        return true;
    }
    case SDL_CONTROLLERDEVICEREMAPPED:
        return true;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll();
        // Reported as not taken, so whatever receives events after this hook sees the focus loss
        // too.
        return false;
    case SDL_APP_WILLENTERBACKGROUND:
        ReleaseAll();
        return false;
    default:
        return false;
    }
}

// Recomputed from zero each time, so a button held on two pads is released only when both have let
// go.
void SdlGamepad::Publish() {
    glm::vec2 move(0.0f), look(0.0f);
    std::array<bool, OutputCount> held{};
    for (const Pad& pad : m_Pads) {
        if (!pad.controller) continue;
        const uint32_t b = pad.buttons;
        // Screen up is +, SDL's sticks report up as -.
        glm::vec2 stick = ApplyDeadZone({pad.axes[SDL_CONTROLLER_AXIS_LEFTX], -pad.axes[SDL_CONTROLLER_AXIS_LEFTY]});
        const float dpadX = (Has(b, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) ? 1.0f : 0.0f) - (Has(b, SDL_CONTROLLER_BUTTON_DPAD_LEFT) ? 1.0f : 0.0f);
        const float dpadY = (Has(b, SDL_CONTROLLER_BUTTON_DPAD_UP) ? 1.0f : 0.0f) - (Has(b, SDL_CONTROLLER_BUTTON_DPAD_DOWN) ? 1.0f : 0.0f);
        // The d-pad replaces one axis at a time: a stick at (0.5, 0.5) with right held gives (1,
        // 0.5). Opposite directions cancel to 0 and leave the stick in charge.
        if (dpadX != 0.0f) stick.x = dpadX;
        if (dpadY != 0.0f) stick.y = dpadY;
        move = Further(move, stick);
        look = Further(look, ApplyDeadZone({pad.axes[SDL_CONTROLLER_AXIS_RIGHTX], -pad.axes[SDL_CONTROLLER_AXIS_RIGHTY]}));
        held[Jump] = held[Jump] || Has(b, SDL_CONTROLLER_BUTTON_A);
        held[Submit] = held[Submit] || Has(b, SDL_CONTROLLER_BUTTON_A);
        held[Cancel] = held[Cancel] || Has(b, SDL_CONTROLLER_BUTTON_B);
        held[Swipe] = held[Swipe] || Has(b, SDL_CONTROLLER_BUTTON_X);
        held[Shoot] = held[Shoot] || Has(b, SDL_CONTROLLER_BUTTON_X);
        held[Meow] = held[Meow] || Has(b, SDL_CONTROLLER_BUTTON_Y);
        held[Pause] = held[Pause] || Has(b, SDL_CONTROLLER_BUTTON_START);
        held[Run] = held[Run] || Has(b, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) || pad.rightTrigger;
        held[Boost] = held[Run];
    }
    m_Input.SetAxis(Input::HorizontalAxis, InputSource::Gamepad, move.x);
    m_Input.SetAxis(Input::VerticalAxis, InputSource::Gamepad, move.y);
    m_Input.SetAxis(Input::LookXAxis, InputSource::Gamepad, look.x);
    m_Input.SetAxis(Input::LookYAxis, InputSource::Gamepad, look.y);
    for (size_t i = 0; i < held.size(); ++i) {
        // Only changes reach Input, so a steady press is one SetButton call, while the axes above
        // are written on each publish.
        if (held[i] == m_Held[i]) continue;
        m_Held[i] = held[i];
        m_Input.SetButton(m_Buttons[i], InputSource::Gamepad, held[i]);
    }
}

} // namespace engine
