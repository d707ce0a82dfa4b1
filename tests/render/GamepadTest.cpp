// Gamepads through SDL's own game controller events: a virtual controller attached, pushed and pulled out
// while the real event loop runs, on its own and in the game's session on the shipped scenes.
#include "app/GameSession.h"
#include "engine/platform/SdlGamepad.h"
#include "engine/platform/SdlInputDevice.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiSystem.h"
#include "engine/vcam/FreeLookCamera.h"
#include "engine/vehicle/VehicleController.h"
#include "game/progression/TargetChanger.h"
#include "game/progression/UIManager.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/DrawnSession.h"
#include <SDL.h>
#include <chrono>
#include <cmath>
#include <thread>
#include <functional>

using namespace render_test;
using engine::Input;
using engine::InputDevice;
using engine::SdlGamepad;

namespace {

namespace fs = std::filesystem;

/// A controller SDL makes up: attached on construction (plugged in), detached on destruction or Unplug.
class VirtualPad {
public:
    VirtualPad() {
        SDL_InitSubSystem(SDL_INIT_JOYSTICK);
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Purrvale test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) return;
        // The standard layout, in SDL's own order of buttons and axes, for SDL versions that give a
        // virtual device no mapping of its own.
        if (!SDL_IsGameController(index)) {
            char guid[64];
            SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
            const std::string mapping = std::string(guid) +
                ",Purrvale test pad,a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,leftstick:b7,rightstick:b8,"
                "leftshoulder:b9,rightshoulder:b10,dpup:b11,dpdown:b12,dpleft:b13,dpright:b14,leftx:a0,lefty:a1,"
                "rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,";
            SDL_GameControllerAddMapping(mapping.c_str());
        }
        m_Joystick = SDL_JoystickOpen(index);
        m_Instance = m_Joystick ? SDL_JoystickInstanceID(m_Joystick) : -1;
        // A trigger at rest is the joystick axis' low end (SDL maps the full range onto 0..1).
        Trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0f);
        Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
    }
    ~VirtualPad() {
        Unplug();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool Ok() const { return m_Joystick != nullptr; }
    void Button(SDL_GameControllerButton button, bool down) { SDL_JoystickSetVirtualButton(m_Joystick, button, down ? 1 : 0); }
    /// -1..1 (a trigger 0..1); SDL's sticks report up as negative.
    void Axis(SDL_GameControllerAxis axis, float value) {
        SDL_JoystickSetVirtualAxis(m_Joystick, axis, static_cast<Sint16>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f)));
    }
    /// 0..1.
    void Trigger(SDL_GameControllerAxis axis, float value) {
        SDL_JoystickSetVirtualAxis(m_Joystick, axis, static_cast<Sint16>(std::lround(-32768.0f + std::clamp(value, 0.0f, 1.0f) * 65535.0f)));
    }
    void Unplug() {
        if (!m_Joystick) return;
        SDL_JoystickClose(m_Joystick);
        m_Joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == m_Instance) SDL_JoystickDetachVirtual(i);
    }

private:
    SDL_Joystick* m_Joystick = nullptr;
    SDL_JoystickID m_Instance = -1;
};

// The window must not have focus for SDL to report a pad in a test: nobody clicks into it.
void AllowBackgroundPads() { SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1"); }

/// An Input fed by the window's devices and the pads, one frame at a time through the real event loop.
struct PadRig {
    engine::Window& window;
    Input input;
    engine::SdlInputDevice device{input, window};
    SdlGamepad pads{input};

    explicit PadRig(engine::Window& w) : window(w) { window.AddEventHook(pads); }
    ~PadRig() { window.RemoveEventHook(pads); }
    void Frame() {
        input.BeginFrame();
        window.PumpEvents(device);
    }
};

class Gamepad : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        m_Window = SharedWindow(why);
        if (!m_Window) GTEST_SKIP() << "no window can be opened here (" << why << ")";
        AllowBackgroundPads();
        m_Window->PumpEvents();
    }
    void TearDown() override {
        if (m_Window) m_Window->PumpEvents();
    }
    engine::Window* m_Window = nullptr;
};

} // namespace

TEST(GamepadDeadZone, IsRadialAndRescaledToTheRim) {
    struct Case {
        glm::vec2 stick;
        glm::vec2 expected;
    };
    const float dz = SdlGamepad::StickDeadZone;
    const Case cases[] = {
        {{0.0f, 0.0f}, {0.0f, 0.0f}},
        {{0.15f, 0.1f}, {0.0f, 0.0f}},                        // resting drift
        {{dz, 0.0f}, {0.0f, 0.0f}},                           // the zone's edge is still rest
        {{0.6f, 0.0f}, {(0.6f - dz) / (1.0f - dz), 0.0f}},    // rescaled, not cut
        {{1.0f, 0.0f}, {1.0f, 0.0f}},
        {{0.0f, -1.0f}, {0.0f, -1.0f}},
        {{0.7071f, 0.7071f}, {0.7071f, 0.7071f}},             // a full diagonal keeps its direction and length
        {{0.17f, 0.17f}, {(0.2404f - dz) / (1.0f - dz) * 0.7071f, (0.2404f - dz) / (1.0f - dz) * 0.7071f}},  // past the zone only diagonally
        {{1.0f, 1.0f}, {0.7071f, 0.7071f}},                   // a square gate's corner: at most 1
    };
    for (const Case& c : cases) {
        const glm::vec2 out = SdlGamepad::ApplyDeadZone(c.stick);
        EXPECT_NEAR(out.x, c.expected.x, 2e-3f) << c.stick.x << ", " << c.stick.y;
        EXPECT_NEAR(out.y, c.expected.y, 2e-3f) << c.stick.x << ", " << c.stick.y;
    }
}

TEST_F(Gamepad, ButtonsSticksAndTriggersFeedTheNamedInputs) {
    PadRig rig(*m_Window);
    VirtualPad pad;
    ASSERT_TRUE(pad.Ok()) << SDL_GetError();
    rig.Frame();
    ASSERT_EQ(rig.pads.PadCount(), 1) << "the pad plugged in is opened";
    EXPECT_EQ(rig.input.LastDevice(), InputDevice::None) << "plugging in is no use of it";

    struct Case {
        const char* what;
        std::function<void(VirtualPad&, bool)> apply;  // true: push, false: let go
        std::vector<const char*> buttons;              // held while pushed
        glm::vec2 move, look;                          // "Horizontal"/"Vertical", "Look X"/"Look Y"
        bool usesPad = true;                           // makes the pad the last device
    };
    auto button = [](SDL_GameControllerButton b) { return [b](VirtualPad& p, bool on) { p.Button(b, on); }; };
    auto axis = [](SDL_GameControllerAxis a, float v) { return [a, v](VirtualPad& p, bool on) { p.Axis(a, on ? v : 0.0f); }; };
    auto trigger = [](SDL_GameControllerAxis a, float v) { return [a, v](VirtualPad& p, bool on) { p.Trigger(a, on ? v : 0.0f); }; };
    const Case cases[] = {
        {"A", button(SDL_CONTROLLER_BUTTON_A), {"Jump", "Submit"}, {}, {}},
        {"B", button(SDL_CONTROLLER_BUTTON_B), {"Cancel"}, {}, {}},
        {"X", button(SDL_CONTROLLER_BUTTON_X), {"Swipe", "Shoot"}, {}, {}},
        {"Y", button(SDL_CONTROLLER_BUTTON_Y), {"Meow"}, {}, {}},
        {"Start", button(SDL_CONTROLLER_BUTTON_START), {"Pause"}, {}, {}},
        {"right shoulder", button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), {"Run", "Boost"}, {}, {}},
        {"right trigger past half", trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.8f), {"Run", "Boost"}, {}, {}},
        {"right trigger brushed", trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.3f), {}, {}, {}, false},
        {"left stick up", axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f), {}, {0.0f, 1.0f}, {}},
        {"left stick right", axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f), {}, {1.0f, 0.0f}, {}},
        {"left stick drifting", axis(SDL_CONTROLLER_AXIS_LEFTX, 0.12f), {}, {}, {}, false},
        {"right stick down", axis(SDL_CONTROLLER_AXIS_RIGHTY, 1.0f), {}, {}, {0.0f, -1.0f}},
        {"right stick left", axis(SDL_CONTROLLER_AXIS_RIGHTX, -1.0f), {}, {}, {-1.0f, 0.0f}},
        {"d-pad left", button(SDL_CONTROLLER_BUTTON_DPAD_LEFT), {}, {-1.0f, 0.0f}, {}},
        {"d-pad down", button(SDL_CONTROLLER_BUTTON_DPAD_DOWN), {}, {0.0f, -1.0f}, {}},
    };
    const char* named[] = {"Jump", "Submit", "Cancel", "Swipe", "Shoot", "Meow", "Pause", "Run", "Boost"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.input.NoteDevice(InputDevice::Touch);
        c.apply(pad, true);
        rig.Frame();
        for (const char* name : named) {
            const bool wanted = std::find_if(c.buttons.begin(), c.buttons.end(), [&](const char* b) { return std::string(b) == name; }) != c.buttons.end();
            EXPECT_EQ(rig.input.GetButtonDown(name), wanted) << name;
            EXPECT_EQ(rig.input.GetButton(name), wanted) << name;
        }
        EXPECT_NEAR(rig.input.GetAxis(Input::HorizontalAxis), c.move.x, 1e-3f);
        EXPECT_NEAR(rig.input.GetAxis(Input::VerticalAxis), c.move.y, 1e-3f);
        EXPECT_NEAR(rig.input.GetAxis(Input::LookXAxis), c.look.x, 1e-3f);
        EXPECT_NEAR(rig.input.GetAxis(Input::LookYAxis), c.look.y, 1e-3f);
        EXPECT_EQ(rig.input.LastDevice(), c.usesPad ? InputDevice::Gamepad : InputDevice::Touch);
        c.apply(pad, false);
        rig.Frame();
        for (const char* name : c.buttons) EXPECT_TRUE(rig.input.GetButtonUp(name)) << name;
        EXPECT_EQ(rig.input.GetAxis(Input::HorizontalAxis), 0.0f);
        EXPECT_EQ(rig.input.GetAxis(Input::VerticalAxis), 0.0f);
        EXPECT_EQ(rig.input.GetAxis(Input::LookXAxis), 0.0f);
        EXPECT_EQ(rig.input.GetAxis(Input::LookYAxis), 0.0f);
    }
}

TEST_F(Gamepad, PadsArePlugInAndOutWhileRunningAndWhatAPulledPadHeldIsLetGo) {
    VirtualPad first;  // present before the game starts
    ASSERT_TRUE(first.Ok()) << SDL_GetError();
    PadRig rig(*m_Window);
    EXPECT_EQ(rig.pads.PadCount(), 1) << "opened at start";
    rig.Frame();
    EXPECT_EQ(rig.pads.PadCount(), 1) << "its queued added event does not open it twice";

    auto second = std::make_unique<VirtualPad>();
    ASSERT_TRUE(second->Ok());
    rig.Frame();
    ASSERT_EQ(rig.pads.PadCount(), 2);

    // A key held on the keyboard is not the pad's to let go.
    rig.input.SetKey(engine::KeyCode::Space, true);
    second->Button(SDL_CONTROLLER_BUTTON_A, true);
    second->Axis(SDL_CONTROLLER_AXIS_LEFTX, -1.0f);
    first.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.5f);
    rig.Frame();
    EXPECT_NEAR(rig.input.GetAxis(Input::HorizontalAxis, engine::InputSource::Gamepad), -1.0f, 1e-3f) << "the pad pushed further steers";
    EXPECT_TRUE(rig.input.GetButton(Input::SubmitButton));

    second->Unplug();
    rig.Frame();
    EXPECT_EQ(rig.pads.PadCount(), 1);
    EXPECT_TRUE(rig.input.GetButtonUp(Input::SubmitButton)) << "A of the pulled pad is let go at once";
    EXPECT_TRUE(rig.input.GetButton(Input::JumpButton)) << "Space still holds Jump";
    EXPECT_NEAR(rig.input.GetAxis(Input::HorizontalAxis, engine::InputSource::Gamepad), (0.5f - SdlGamepad::StickDeadZone) / (1.0f - SdlGamepad::StickDeadZone), 1e-3f)
        << "the pad still plugged in steers now";

    first.Unplug();
    rig.Frame();
    EXPECT_EQ(rig.pads.PadCount(), 0);
    EXPECT_EQ(rig.input.GetAxis(Input::HorizontalAxis, engine::InputSource::Gamepad), 0.0f);
}

namespace {

/// The game's session on the shipped content with the window's devices and the pads, run like the
/// windowed program runs it, without drawing.
struct PadSession {
    // Removed after the session, which saves its preferences into it as it goes.
    struct Folder {
        fs::path path;
        ~Folder() { fs::remove_all(path); }
    };
    engine::Window& window;
    Folder data;
    app::GameSession session;
    engine::SdlInputDevice device;
    SdlGamepad pads;
    std::unique_ptr<engine::RenderSystem> render;  // only for the pictures people look at

    PadSession(engine::Window& w, const std::string& name, int level)
        : window(w), data{testing_support::FreshDataDir(name)},
          session((Prepare(data.path, level), testing_support::DrawnSessionSettings(data.path, w.DrawableSize()))),
          device(session.Input(), w), pads(session.Input()) {
        window.AddEventHook(pads);
    }
    ~PadSession() {
        window.RemoveEventHook(pads);
        session.World().DestroyAllScenes();
        render.reset();
    }
    /// Draws a frame into `name`.png in the artifact folder.
    void Shot(const std::string& name) {
        if (!render) render = std::make_unique<engine::RenderSystem>(session.World(), window);
        Frame();
        std::string error;
        EXPECT_TRUE(window.SaveScreenshot(ArtifactDir() / (name + ".png"), error)) << error;
        window.Present();
    }
    static void Prepare(const fs::path& dir, int level) {
        if (level >= 0) testing_support::SaveLevelReached(dir, level);
    }
    /// The base scene and `scene` on it; without one the base scene opens the game as the program does.
    bool Open(const char* scene = nullptr) {
        if (!session.LoadBase()) return false;
        if (!scene) return true;
        engine::Scene* s = session.Scenes().LoadScene(scene);
        if (!s) return false;
        session.World().SetActiveScene(*s);
        return true;
    }
    void Frame(double dt = kFrame) {
        session.Input().BeginFrame();
        window.PumpEvents(device);
        session.Frame(dt);
    }
    void Run(double seconds, double dt = kFrame) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / dt)); i < n; ++i) Frame(dt);
    }
    /// A button pressed for one frame and let go in the next.
    void Press(VirtualPad& pad, SDL_GameControllerButton button) {
        pad.Button(button, true);
        Frame();
        pad.Button(button, false);
        Frame();
    }
    /// A finger through SDL's own events, down and up a frame later, at a point of the window (0..1, top left 0, 0).
    void Tap(float x, float y) {
        SDL_Event touch{};
        touch.type = SDL_FINGERDOWN;
        touch.tfinger.touchId = 3;
        touch.tfinger.fingerId = 1;
        touch.tfinger.x = x;
        touch.tfinger.y = y;
        SDL_PushEvent(&touch);
        Frame();
        touch.type = SDL_FINGERUP;
        SDL_PushEvent(&touch);
        Frame();
    }
    /// A full-screen ad, when one is up: its picture never takes the focus, B closes it once it can be closed.
    void CloseAdWithB(VirtualPad& pad) {
        if (!Shown("Ads/AdScreens/FullScreen")) return;
        EXPECT_EQ(FocusPath(), "(none)");
        ASSERT_TRUE(RunUntil([&] { return Shown("Ads/AdScreens/FullScreen/Close"); }, 10.0));
        Frame();
        EXPECT_EQ(FocusPath(), "Ads/AdScreens/FullScreen/Close");
        Press(pad, SDL_CONTROLLER_BUTTON_B);
        EXPECT_FALSE(Shown("Ads/AdScreens/FullScreen"));
        Frame();
    }
    engine::GameObject* Find(const char* path) { return session.World().Find(path); }
    bool Shown(const char* path) {
        engine::GameObject* o = Find(path);
        return o && o->ActiveInHierarchy();
    }
    std::string FocusPath() {
        engine::Selectable* f = session.Ui().Focused();
        return f ? f->GetGameObject().Path() : "(none)";
    }
    /// Frames until `done` holds, for `seconds` of game time and, as scenes load in the background of a
    /// drawn session, as long in real time too.
    template <class Done>
    bool RunUntil(Done&& done, double seconds) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0, n = static_cast<int>(seconds / kFrame);
             i < n || std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds); ++i) {
            if (done()) return true;
            Frame();
            if (i >= n) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
};

// How far the rig turned while `frames` frames of `dt` ran, in degrees, following its wrap.
float Turned(PadSession& s, engine::FreeLookCamera& rig, int frames, double dt) {
    float total = 0.0f, last = rig.m_XAxis.Value;
    for (int i = 0; i < frames; ++i) {
        s.Frame(dt);
        float step = rig.m_XAxis.Value - last;
        if (step > 180.0f) step -= 360.0f;
        if (step < -180.0f) step += 360.0f;
        total += step;
        last = rig.m_XAxis.Value;
    }
    return total;
}

} // namespace

TEST_F(Gamepad, InTheHouseThePadStartsTheLevelMovesTheCatOrbitsTheCameraPausesAndHidesTheTouchControls) {
    VirtualPad pad;
    ASSERT_TRUE(pad.Ok()) << SDL_GetError();
    PadSession s(*m_Window, "pad-house", 7);
    ASSERT_TRUE(s.Open("BabyHouseScene"));
    s.Run(1.0);
    ASSERT_TRUE(s.Shown("HUD/InfoPanel")) << "the level's briefing";

    // The first press shows where the focus is; the second presses the briefing's button.
    s.Press(pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(s.FocusPath(), "HUD/InfoPanel/Box/Buttons/GoBtn");
    EXPECT_TRUE(s.Shown("HUD/InfoPanel"));
    s.Press(pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(s.Shown("HUD/InfoPanel"));
    s.Run(1.0);
    // Neither the HUD's own buttons nor the rolled-up dialogue box (there, scaled to nothing) take it.
    EXPECT_EQ(s.FocusPath(), "(none)") << "in play nothing takes the focus";

    // The left stick walks the cat.
    engine::GameObject* cat = s.Find("Characters/Cat");
    ASSERT_TRUE(cat);
    const glm::vec3 start = cat->GetNode().Position();
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);
    s.Run(1.5);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    s.Run(0.5);
    const glm::vec3 moved = cat->GetNode().Position();
    EXPECT_GT(glm::length(glm::vec2(moved.x - start.x, moved.z - start.z)), 0.5f);

    // Meanwhile the on-screen joystick and buttons have faded out.
    engine::GameObject* controls = s.Find("HUD/Controls");
    ASSERT_TRUE(controls);
    auto* group = controls->GetComponent<engine::CanvasGroup>();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->alpha, 0.0f);

    // The right stick turns the view at one speed whatever the frame rate.
    engine::GameObject* rigObject = s.Find("Cameras/PlayerFreeLook");
    ASSERT_TRUE(rigObject);
    auto* rig = rigObject->GetComponent<engine::FreeLookCamera>();
    ASSERT_TRUE(rig);
    pad.Axis(SDL_CONTROLLER_AXIS_RIGHTX, 1.0f);
    s.Run(0.3);  // past the axis' speed-up
    const float at60 = Turned(s, *rig, 30, 1.0 / 60.0);
    const float at30 = Turned(s, *rig, 15, 1.0 / 30.0);
    pad.Axis(SDL_CONTROLLER_AXIS_RIGHTX, 0.0f);
    s.Run(0.5);
    EXPECT_GT(std::abs(at60), 40.0f) << "half a second of a full push";
    EXPECT_NEAR(at30, at60, std::abs(at60) * 0.1f);
    const float rest = rig->m_XAxis.Value;
    s.Run(0.5);
    EXPECT_NEAR(rig->m_XAxis.Value, rest, 0.5f) << "let go, the view stays";

    // Start pauses as the pause button does (an ad may come with it: B closes it once it can be
    // closed, and its picture never takes the focus); B resumes.
    s.Press(pad, SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(s.Shown("HUD/PausePanel"));
    EXPECT_LT(s.session.World().GetClock().TimeScale(), 0.01f);
    s.Frame();
    s.CloseAdWithB(pad);
    EXPECT_TRUE(s.Shown("HUD/PausePanel")) << "one press closes one thing";
    EXPECT_EQ(s.FocusPath(), "HUD/PausePanel/Box/Buttons/ResumeBtn");
    s.Shot("pad-pause-focus");

    // Two to the right is the settings button; in its panel the sliders take left and right, the
    // focus goes down the rows, and B closes the panel back to the pause panel.
    s.Press(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    s.Press(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    ASSERT_EQ(s.FocusPath(), "HUD/PausePanel/Box/Buttons/SettingsBtn");
    s.Press(pad, SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(s.Shown("HUD/SettingsPanel/Screen"));
    s.Frame();
    ASSERT_EQ(s.FocusPath(), "HUD/SettingsPanel/Screen/Box/Rows/Music/Slider");
    auto* music = s.Find("HUD/SettingsPanel/Screen/Box/Rows/Music/Slider")->GetComponent<engine::Slider>();
    ASSERT_TRUE(music);
    const float loud = music->Value();
    s.Press(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_NEAR(music->Value(), loud - 0.1f, 1e-4f);
    EXPECT_EQ(s.FocusPath(), "HUD/SettingsPanel/Screen/Box/Rows/Music/Slider");
    s.Press(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_NEAR(music->Value(), loud, 1e-4f);
    s.Press(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(s.FocusPath(), "HUD/SettingsPanel/Screen/Box/Rows/Effects/Slider");
    s.Shot("pad-settings-focus");
    s.Press(pad, SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(s.Shown("HUD/SettingsPanel/Screen"));
    ASSERT_TRUE(s.Shown("HUD/PausePanel")) << "B closed the settings only";
    s.Frame();
    s.Press(pad, SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(s.session.World().GetClock().TimeScale(), 1.0f);
    EXPECT_TRUE(s.RunUntil([&] { return !s.Shown("HUD/PausePanel"); }, 2.0));

    // The next touch brings the on-screen controls back.
    s.Tap(0.8f, 0.5f);
    EXPECT_EQ(s.session.Input().LastDevice(), InputDevice::Touch);
    s.Run(1.2);
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(s.FocusPath(), "(none)");
}

TEST_F(Gamepad, OnTheSkateboardThePadStartsSteersBoostsAndShootsWhileTheSkateControlsFadeLikeTheCats) {
    VirtualPad pad;
    ASSERT_TRUE(pad.Ok()) << SDL_GetError();
    PadSession s(*m_Window, "pad-skate", game::UIManager::kSkateLevel);
    ASSERT_TRUE(s.Open("BabyHouseScene"));
    s.Run(1.0);
    ASSERT_TRUE(s.Shown("HUD/InfoPanel"));

    // A shows the focus, then presses: the briefing's button, then the go panel's, which starts the board.
    const auto pressThrough = [&](const char* panel) {
        for (int i = 0; i < 4 && s.Shown(panel); ++i) {
            s.Press(pad, SDL_CONTROLLER_BUTTON_A);
            s.Run(0.3);
        }
        return !s.Shown(panel);
    };
    ASSERT_TRUE(pressThrough("HUD/InfoPanel"));
    ASSERT_TRUE(s.RunUntil([&] { return s.Shown("HUD/GoPanel"); }, 3.0));
    s.Run(0.5);
    ASSERT_TRUE(pressThrough("HUD/GoPanel"));
    ASSERT_TRUE(s.Shown("HUD/Controls/SkateControls"));

    engine::GameObject* boardObject = s.Find("Street/Course/Skateboard");
    ASSERT_TRUE(boardObject);
    auto* board = boardObject->GetComponent<engine::VehicleController>();
    ASSERT_TRUE(board);
    EXPECT_TRUE(board->engineOn);

    // Every skateboard control has faded out as the cat's have: the pad is the last device used.
    s.Run(1.2);
    const char* skateControls[] = {"SteerLeft", "SteerRight", "Brake", "Boost", "ShootBtn"};
    for (const char* name : skateControls) {
        engine::GameObject* control = s.Find((std::string("HUD/Controls/SkateControls/") + name).c_str());
        ASSERT_TRUE(control) << name;
        EXPECT_EQ(engine::CanvasGroup::EffectiveAlpha(*control), 0.0f) << name << " still shows while the pad is in use";
    }

    // The left stick steers the board.
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    EXPECT_TRUE(s.RunUntil([&] { return board->SteerAngle() > 1.0f; }, 1.0)) << "pushed right, the board turns right";
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, -1.0f);
    EXPECT_TRUE(s.RunUntil([&] { return board->SteerAngle() < -1.0f; }, 1.0)) << "pushed left, it turns left";
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);

    // Once a fast zone has filled the tank, nitrous burns only while the right shoulder is held.
    ASSERT_TRUE(s.RunUntil([&] { return board->Settings().nitrous; }, 10.0)) << "the board never reached a fast zone";
    s.Run(0.2);
    EXPECT_FALSE(board->NitrousBurning());
    const float tank = board->NitrousLeft();
    pad.Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    EXPECT_TRUE(s.RunUntil([&] { return board->NitrousBurning(); }, 0.5));
    s.Run(0.2);
    pad.Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
    EXPECT_LT(board->NitrousLeft(), tank);

    // X presses the shoot button, though it is faded out: a missile goes at the first target.
    game::TargetChanger* targets = game::TargetChanger::instance.Get();
    ASSERT_TRUE(targets);
    const int shots = targets->ShootCount;
    s.Press(pad, SDL_CONTROLLER_BUTTON_X);
    EXPECT_EQ(targets->ShootCount, shots + 1);

    // The next touch brings the skateboard's controls back with the rest.
    s.Tap(0.5f, 0.5f);
    EXPECT_EQ(s.session.Input().LastDevice(), InputDevice::Touch);
    s.Run(1.2);
    for (const char* name : skateControls) {
        engine::GameObject* control = s.Find((std::string("HUD/Controls/SkateControls/") + name).c_str());
        EXPECT_EQ(engine::CanvasGroup::EffectiveAlpha(*control), 1.0f) << name;
    }
}

TEST_F(Gamepad, MenusAreWalkedAndPressedWithThePad) {
    VirtualPad pad;
    ASSERT_TRUE(pad.Ok()) << SDL_GetError();
    PadSession s(*m_Window, "pad-menu", 1);
    ASSERT_TRUE(s.Open());
    ASSERT_TRUE(s.RunUntil([&] { return s.Shown("Canvas/Panel/Play"); }, 10.0));
    s.Run(1.0);
    EXPECT_EQ(s.FocusPath(), "(none)");
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.1f);  // a resting stick does not bring the focus
    s.Frame();
    EXPECT_EQ(s.FocusPath(), "(none)");

    // The first push shows the focus on the top-most button, the way in.
    s.Press(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(s.FocusPath(), "Canvas/Panel/Play");
    s.Press(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    const std::string below = s.FocusPath();
    EXPECT_EQ(below.rfind("Canvas/Panel/Settings/", 0), 0u) << below;
    s.Shot("pad-menu-focus");
    s.Press(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
    ASSERT_EQ(s.FocusPath(), "Canvas/Panel/Play");
    s.Press(pad, SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(s.RunUntil([&] { return s.session.World().FindScene("LevelSelection") != nullptr && s.Shown("Canvas/BackButton"); }, 10.0));
    s.Run(0.5);

    // In the level selection the focus is on the grid (B is the back button's) and walks it; B goes back.
    EXPECT_EQ(s.FocusPath(), "Canvas/Levels/Grid/Level0/Button");
    s.Press(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(s.FocusPath(), "Canvas/Levels/Grid/Level1/Button");
    s.Press(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(s.FocusPath(), "Canvas/Levels/Grid/Level0/Button");
    s.Press(pad, SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(s.RunUntil([&] { return s.session.World().FindScene("Menu") != nullptr && s.Shown("Canvas/Panel/Play"); }, 10.0));
    s.Run(0.5);

    // Play again, and A on the first level: the pet store.
    ASSERT_EQ(s.FocusPath(), "Canvas/Panel/Play");
    s.Press(pad, SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(s.RunUntil([&] { return s.session.World().FindScene("LevelSelection") != nullptr && s.Shown("Canvas/BackButton"); }, 10.0));
    s.Run(0.5);
    ASSERT_EQ(s.FocusPath(), "Canvas/Levels/Grid/Level0/Button");
    s.Press(pad, SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(s.RunUntil([&] { return s.session.World().FindScene("PetShop") != nullptr && s.Shown("Canvas/Opening/ShopButton"); }, 15.0));
    s.Run(1.0);
    s.CloseAdWithB(pad);
    EXPECT_EQ(s.FocusPath(), "Canvas/Opening/ShopButton");
    s.Press(pad, SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(s.RunUntil([&] { return s.Shown("Canvas/Browse/SelectButton"); }, 5.0));
    s.Run(1.0);
    const std::string browsing = s.FocusPath();
    EXPECT_EQ(browsing.rfind("Canvas/Browse/", 0), 0u) << browsing;
    s.Shot("pad-petshop-focus");
    s.Press(pad, SDL_CONTROLLER_BUTTON_B);
    EXPECT_TRUE(s.RunUntil([&] { return s.session.World().FindScene("Menu") != nullptr && s.Shown("Canvas/Panel/Play"); }, 10.0));
}
