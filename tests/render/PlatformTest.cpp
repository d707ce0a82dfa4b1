/*
 * Exercises the platform layer: which addresses may be opened, what a window reports when there is
 * no display, frame pacing, input translation, resizing and the debug windows. Most input tests
 * build SDL events by hand, pass them straight to the device and read the outcome from Input, so
 * no real keyboard or finger is needed; the hook test goes through SDL's own queue instead. Tests
 * on the shared window have to put back what they change (its size, its hooks, a quit request),
 * because the next test gets the same window.
 */
#include "engine/core/Log.h"
#include "engine/tools/DebugUi.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/OpenUrl.h"
#include "engine/platform/SdlInputDevice.h"
#include "engine/render/Camera.h"
#include "tests/render/RenderFixture.h"
#include <SDL.h>
#include <cstdlib>
#include <optional>

using namespace render_test;
using engine::Input;
using engine::KeyCode;
using engine::SdlInputDevice;

namespace {

// Sets environment variables for a scope and puts the old values back.
class ScopedEnv {
public:
    // The old value is recorded before the change; a null value removes the variable.
    void Set(const char* name, const char* value) {
        Remember(name);
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // Restores backwards, so a variable set twice ends at its first value: with A=1, setting 2 and
    // then 3 saves 1 and 2, and undoing writes 2, then 1.
    ~ScopedEnv() {
        for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
            else unsetenv(it->first.c_str());
        }
    }

private:
    void Remember(const char* name) {
        const char* old = std::getenv(name);
        // Copied into a string because a later setenv may invalidate getenv's pointer. An empty
        // optional means the variable was unset, which differs from set but empty.
        m_Saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_Saved;
};

// Only the scancode identifies the key here; the layout-dependent keysym.sym stays zero.
SDL_Event Key(Uint32 type, SDL_Scancode scancode, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scancode;
    e.key.repeat = repeat ? 1 : 0;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// Coordinates are SDL's, with y counted down from the top. Passing SDL_TOUCH_MOUSEID as `which`
// marks the event as one SDL made from a touch.
SDL_Event Motion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}

SDL_Event Button(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

// x and y are fractions of the window from its top left, not pixels. The default touch id only has
// to differ from SDL_MOUSE_TOUCHID, which marks touches SDL makes from the mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// A skip in SetUp keeps the test body from running, so the tests use m_Window without checking it.
class Platform : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        m_Window = SharedWindow(why);
        if (!m_Window) GTEST_SKIP() << "no window can be opened here (" << why << ")";
    }
    engine::Window* m_Window = nullptr;
};

} // namespace

TEST(OpenUrl, OnlyHttpsAddressesWithAHostAreOpenable) {
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"https://example.com", true},
        {"HTTPS://Example.com/path?x=1#top", true},
        {"https://user@host.example/", true},
        {"http://example.com", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"market://details?id=com.example", false},
        {"https://", false},
        {"https:///path", false},
        {"https://exa mple.com", false},
        {"https://example.com\n--new-window", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so that a refusal's reason cannot carry over to an
        // accepted address, where it must be empty.
        std::string reason;
        EXPECT_EQ(engine::IsOpenableUrl(c.url, &reason), c.ok) << c.url;
        EXPECT_EQ(reason.empty(), c.ok) << c.url << ": " << reason;
    }
}

TEST(OpenUrl, RefusesAnythingElseAndSaysSoInTheLog) {
    // Exactly one error is expected below, so whatever earlier tests logged has to go first.
    engine::Log::ClearHistory();
    EXPECT_FALSE(engine::OpenUrl("http://example.com/shop"));
    EXPECT_TRUE(engine::Log::Contains("refused to open \"http://example.com/shop\": only https:// addresses are opened"));
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 1);
}

TEST(Window, WithoutADisplayOpenFailsWithOneLine) {
    // The first pass names a driver, the second leaves the variable unset; both must give the same
    // message.
    for (const char* driver : {"x11", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(driver ? driver : "no driver named");
        // Declared before the window, so the window is destroyed first and the environment comes
        // back after it, once per pass.
        ScopedEnv env;
        env.Set("DISPLAY", nullptr);
        env.Set("WAYLAND_DISPLAY", nullptr);
        env.Set("SDL_VIDEODRIVER", driver);
        engine::Window window;
        std::string error;
        EXPECT_FALSE(window.Open({}, error));
        EXPECT_EQ(error, "no display: set DISPLAY or run with --headless");
        EXPECT_FALSE(window.IsOpen());
    }
}

TEST(FramePacer, SleepsToTheTargetRateAndReportsRealTime) {
    engine::FramePacer pacer;
    // There is no earlier frame to measure from, so the result is the target's own length: 1 / 100
    // = 0.01 s.
    EXPECT_NEAR(pacer.Pace(100), 0.01, 1e-9) << "the first frame counts as one frame's worth";
    const double start = engine::FramePacer::Now();
    double total = 0.0;
    for (int i = 0; i < 10; ++i) total += pacer.Pace(100);
    const double elapsed = engine::FramePacer::Now() - start;
    // Ten frames at 100 per second take 0.1 s; the bound leaves 5 ms of slack. There is no upper
    // bound, since a busy machine may oversleep.
    EXPECT_GE(elapsed, 0.095);
    EXPECT_NEAR(total, elapsed, 0.005) << "the deltas add up to the time that passed";
    const double fastStart = engine::FramePacer::Now();
    for (int i = 0; i < 10; ++i) pacer.Pace(-1);
    EXPECT_LT(engine::FramePacer::Now() - fastStart, 0.05) << "no target: no waiting";
    // After a reset the next call counts as a first frame again and gives 1 / 50 = 0.02 s, not the
    // time measured since the last call.
    pacer.Reset();
    EXPECT_NEAR(pacer.Pace(50), 0.02, 1e-9);
}

TEST(SdlInputDevice, MapsKeysByPositionOnTheKeyboard) {
    struct Case {
        SDL_Scancode scancode;
        KeyCode key;
    };
    // The Android back key arrives as Escape, and a key without a mapping, such as keypad 9, gives
    // None.
    const Case cases[] = {
        {SDL_SCANCODE_A, KeyCode::A},          {SDL_SCANCODE_Z, KeyCode::Z},        {SDL_SCANCODE_0, KeyCode::Alpha0},
        {SDL_SCANCODE_9, KeyCode::Alpha9},     {SDL_SCANCODE_F11, KeyCode::F11},    {SDL_SCANCODE_AC_BACK, KeyCode::Escape},
        {SDL_SCANCODE_LSHIFT, KeyCode::LeftShift}, {SDL_SCANCODE_GRAVE, KeyCode::BackQuote}, {SDL_SCANCODE_KP_9, KeyCode::None},
    };
    for (const Case& c : cases) EXPECT_EQ(SdlInputDevice::MapScancode(c.scancode), c.key) << c.scancode;
}

TEST_F(Platform, KeysAndMouseReachInputWithTheOriginAtTheBottomLeft) {
    Input input;
    SdlInputDevice device(input, *m_Window);
    const int height = m_Window->DrawableSize().y;
    input.BeginFrame();
    EXPECT_TRUE(device.OnEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_W)));
    EXPECT_TRUE(input.GetKeyDown(KeyCode::W));
    EXPECT_FLOAT_EQ(input.GetAxis(Input::VerticalAxis), 1.0f);
    input.BeginFrame();
    // Sent after a new BeginFrame, so a GetKeyDown that is true could only come from the repeat
    // and not from the first press.
    device.OnEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_W, true));
    EXPECT_FALSE(input.GetKeyDown(KeyCode::W)) << "a held key's repeats are not presses";
    device.OnEvent(Key(SDL_KEYUP, SDL_SCANCODE_W));
    EXPECT_TRUE(input.GetKeyUp(KeyCode::W));

    input.BeginFrame();
    device.OnEvent(Motion(10, 20));
    // The y axis is flipped by height - y: in a window 360 high, 20 from the top becomes 340 from
    // the bottom.
    EXPECT_EQ(input.MousePosition(), glm::vec2(10.0f, height - 20.0f));
    device.OnEvent(Motion(500, 5, SDL_TOUCH_MOUSEID));
    EXPECT_EQ(input.MousePosition(), glm::vec2(10.0f, height - 20.0f)) << "SDL's copy of a touch is dropped";
    device.OnEvent(Button(SDL_MOUSEBUTTONDOWN, 100, 50));
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_EQ(input.MousePosition(), glm::vec2(100.0f, height - 50.0f)) << "pressed where it went down";
    EXPECT_EQ(input.TouchCount(), 0) << "no touch unless the mouse emulates one";
}

TEST_F(Platform, MouseEmulatesOneTouchAndFingersGetSmallIds) {
    Input input;
    input.SetMouseEmulatesTouch(true);
    SdlInputDevice device(input, *m_Window);
    const glm::vec2 size(m_Window->DrawableSize());
    input.BeginFrame();
    device.OnEvent(Button(SDL_MOUSEBUTTONDOWN, 100, 50));
    device.OnEvent(Button(SDL_MOUSEBUTTONDOWN, 100, 50, SDL_TOUCH_MOUSEID));
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, Input::MouseFingerId);
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(100.0f, size.y - 50.0f));
    device.OnEvent(Button(SDL_MOUSEBUTTONUP, 100, 50));

    input.SetMouseEmulatesTouch(false);
    // The mouse's touch has ended but may still be listed for a frame; after two frame starts it
    // must be gone, so that the fingers below begin at index 0.
    input.BeginFrame();
    input.BeginFrame();
    ASSERT_EQ(input.TouchCount(), 0);
    // SDL's finger ids can be any number, so the device hands out small ones in order of arrival:
    // 123456789 becomes 0 and 42 becomes 1.
    device.OnEvent(Finger(SDL_FINGERDOWN, 123456789, 0.5f, 0.25f));
    device.OnEvent(Finger(SDL_FINGERDOWN, 42, 0.1f, 0.9f));
    device.OnEvent(Finger(SDL_FINGERDOWN, 5, 0.3f, 0.3f, SDL_MOUSE_TOUCHID)); // SDL's copy of the mouse
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    // A quarter down from the top is three quarters up from the bottom: at 640 x 360 this is (320,
    // 270).
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(0.5f * size.x, 0.75f * size.y));
    EXPECT_EQ(input.GetTouch(1).fingerId, 1);
    EXPECT_EQ(device.FingersDown(), 2);
    input.BeginFrame();
    device.OnEvent(Finger(SDL_FINGERUP, 123456789, 0.5f, 0.25f));
    EXPECT_EQ(device.FingersDown(), 1);
    input.BeginFrame();
    input.BeginFrame();
    device.OnEvent(Finger(SDL_FINGERDOWN, 77, 0.2f, 0.2f));
    bool reused = false;
    // The new touch's place in the list is not assumed. Asking for the Began phase keeps an older
    // touch with id 0 from counting.
    for (int i = 0; i < input.TouchCount(); ++i) reused |= input.GetTouch(i).fingerId == 0 && input.GetTouch(i).phase == engine::TouchPhase::Began;
    EXPECT_TRUE(reused) << "a lifted finger's id is given to the next one";
}

TEST_F(Platform, LosingFocusLetsGoOfEverythingHeld) {
    Input input;
    SdlInputDevice device(input, *m_Window);
    input.BeginFrame();
    device.OnEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
    device.OnEvent(Button(SDL_MOUSEBUTTONDOWN, 10, 10));
    device.OnEvent(Finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f));
    // Moves on a frame, so that the key, button and finger are held rather than just pressed when
    // focus goes.
    input.BeginFrame();
    ASSERT_TRUE(input.GetKey(KeyCode::Space));
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    device.OnEvent(focus);
    EXPECT_FALSE(input.GetKey(KeyCode::Space));
    EXPECT_FALSE(input.GetMouseButton(0));
    EXPECT_EQ(device.FingersDown(), 0);
    // The touch has to stay listed as Canceled in this frame, which lets a reader tell it from an
    // ordinary lift.
    bool cancelled = false;
    for (int i = 0; i < input.TouchCount(); ++i) cancelled |= input.GetTouch(i).phase == engine::TouchPhase::Canceled;
    EXPECT_TRUE(cancelled);
}

TEST_F(Platform, PumpEventsFeedsHooksFirstAndKeepsQuitAndFullscreenToItself) {
    struct KeepKeys final : engine::EventSink {
        int seen = 0;
        // Returning true keeps the event from the input device. Q is kept and E passes on, yet
        // both are counted.
        bool OnEvent(const SDL_Event& e) override {
            if (e.type != SDL_KEYDOWN) return false;
            ++seen;
            return e.key.keysym.scancode == SDL_SCANCODE_Q;
        }
    } hook;
    Input input;
    SdlInputDevice device(input, *m_Window);
    m_Window->PumpEvents(device); // drop whatever was queued before
    m_Window->AddEventHook(hook);
    input.BeginFrame();
    for (SDL_Scancode s : {SDL_SCANCODE_Q, SDL_SCANCODE_E}) {
        SDL_Event e = Key(SDL_KEYDOWN, s);
        // SDL copies the event into its queue, so the local one may go out of scope.
        SDL_PushEvent(&e);
    }
    m_Window->PumpEvents(device);
    EXPECT_EQ(hook.seen, 2);
    EXPECT_FALSE(input.GetKey(KeyCode::Q)) << "the hook kept it";
    EXPECT_TRUE(input.GetKey(KeyCode::E));
    // The window outlives this local hook, so it must be removed before the test returns. The
    // checks above are non-fatal, which means this line is reached even when they fail.
    m_Window->RemoveEventHook(hook);

    EXPECT_FALSE(m_Window->QuitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    m_Window->PumpEvents(device);
    EXPECT_TRUE(m_Window->QuitRequested());
    // A request left standing would still be there for the next user of the shared window.
    m_Window->CancelQuitRequest();
}

TEST_F(Platform, ResizingChangesTheDrawableTheRendererAndCamerasUse) {
    engine::World world;
    engine::RenderSystem render(world, *m_Window);
    engine::GameObject& object = world.BaseScene().CreateObject("Camera");
    auto& camera = object.AddComponent<engine::Camera>();
    SDL_SetWindowResizable(m_Window->SdlWindow(), SDL_TRUE);
    SDL_SetWindowSize(m_Window->SdlWindow(), 500, 300);
    bool resized = false;
    // The window system may apply a new size later, so this polls up to 100 times, 10 ms apart,
    // for about a second at most. The resize may be reported in any of these pumps, hence the |=.
    for (int i = 0; i < 100 && m_Window->DrawableSize() != glm::ivec2(500, 300); ++i) {
        m_Window->PumpEvents();
        resized |= m_Window->WasResized();
        SDL_Delay(10);
    }
    EXPECT_EQ(m_Window->DrawableSize(), glm::ivec2(500, 300));
    EXPECT_TRUE(resized);
    EXPECT_EQ(render.TargetSize(), glm::ivec2(500, 300));
    EXPECT_EQ(camera.PixelSize(), glm::vec2(500, 300));
    world.Frame(kFrame);
    Image image;
    ASSERT_TRUE(Grab(*m_Window, image));
    EXPECT_EQ(image.width, 500);
    // Later tests count on kWidth x kHeight, so the size is put back and waited for in the same
    // way.
    SDL_SetWindowSize(m_Window->SdlWindow(), kWidth, kHeight);
    for (int i = 0; i < 100 && m_Window->DrawableSize() != glm::ivec2(kWidth, kHeight); ++i) {
        m_Window->PumpEvents();
        SDL_Delay(10);
    }
    SDL_SetWindowResizable(m_Window->SdlWindow(), SDL_FALSE);
    ASSERT_EQ(m_Window->DrawableSize(), glm::ivec2(kWidth, kHeight));
}

class DebugInterface : public RenderTest {};

TEST_F(DebugInterface, F1ShowsItsWindowsOverTheGameAndRunsHooksOnlyWhenShown) {
    engine::DebugUi debug(*m_World, *m_Window);
    ASSERT_TRUE(debug.IsReady());
    int hookCalls = 0;
    debug.AddHook([&](engine::World&) { ++hookCalls; });
    engine::GameObject& eye = MakeObject("Camera", glm::vec3(0.0f));
    eye.AddComponent<engine::Camera>().backgroundColor = {0.8f, 0.8f, 0.8f, 1.0f};
    eye.SetActive(true);
    engine::Log::Info("a line for the log window");

    Image hidden, shown;
    // An ASSERT inside DrawFrame only leaves DrawFrame; this wrapper makes it end the test too.
    ASSERT_NO_FATAL_FAILURE(DrawFrame(hidden));
    EXPECT_EQ(hookCalls, 0);
    EXPECT_FALSE(debug.Visible());

    EXPECT_TRUE(debug.OnEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_F1)));
    EXPECT_TRUE(debug.Visible());
    // Two frames: ImGui lays a new window out in its first frame.
    ASSERT_NO_FATAL_FAILURE(DrawFrame(shown));
    ASSERT_NO_FATAL_FAILURE(DrawFrame(shown));
    EXPECT_EQ(hookCalls, 2);
    // With y counted from the bottom, this is an area near the top left: 280 x 180 = 50400 pixels,
    // of which about a tenth must change clearly.
    int changed = 0;
    for (int y = kHeight - 200; y < kHeight - 20; ++y)
        for (int x = 20; x < 300; ++x) changed += ColourDistance(hidden.At(x, y), shown.At(x, y)) > 20 ? 1 : 0;
    EXPECT_GT(changed, 5000) << "the scene window covers the top left";

    debug.OnEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_F1));
    EXPECT_FALSE(debug.Visible());
    ASSERT_NO_FATAL_FAILURE(DrawFrame(shown));
    EXPECT_EQ(hookCalls, 2);
    // The point lies inside the area compared above, and must be back to exactly its first colour.
    EXPECT_EQ(ColourDistance(hidden.At(100, kHeight - 100), shown.At(100, kHeight - 100)), 0);
}
