// The camera manager in a small house: its initialisation, touch and mouse orbit rules, the control switch,
// retargeting on a character change, and its operations for event lists.
#include "game/core/HandlerList.h"
#include "game/progression/PlayerSettings.h"
#include "tests/game/camera/CameraTestWorld.h"
#include <nlohmann/json.hpp>
#include <vector>

using camera_test::House;
using engine::Input;

namespace {

using Events = std::function<void(Input&)>;

// The lambda copies its arguments, so a step can be stored in a scenario table and run frames
// later, long after this call has returned.
Events Down(int finger, glm::vec2 at) {
    return [=](Input& in) { in.TouchDown(finger, at); };
}
Events Move(int finger, glm::vec2 to) {
    return [=](Input& in) { in.TouchMove(finger, to); };
}
Events Up(int finger) {
    return [=](Input& in) { in.TouchUp(finger); };
}
Events Cancel(int finger) {
    return [=](Input& in) { in.TouchCancel(finger); };
}
// Runs both event sets in the same frame, a before b. The scenarios with two fingers rely on this
// to put both fingers down, or move them, within one frame.
Events Both(Events a, Events b) {
    return [=](Input& in) { a(in); b(in); };
}
const Events kNothing = [](Input&) {};

struct TouchStep {
    // Fed to the input during this step's frame. A finger not mentioned here rests where the last
    // step left it.
    Events events;
    float horizontal, vertical;  // the orbit input after this frame
};

struct TouchScenario {
    const char* name;
    std::vector<TouchStep> steps;
};

// All steps run on the same house, so the orbit input left by one frame is the starting point of
// the next. The checks are EXPECTs: a wrong frame is reported by scenario name and zero-based
// index, and the later frames still run.
void Play(House& h, const TouchScenario& s) {
    for (size_t i = 0; i < s.steps.size(); ++i) {
        h.Frame([&] { s.steps[i].events(h.input); });
        EXPECT_NEAR(h.Horizontal(), s.steps[i].horizontal, 1e-5f) << s.name << ", frame " << i;
        EXPECT_NEAR(h.Vertical(), s.steps[i].vertical, 1e-5f) << s.name << ", frame " << i;
    }
}

} // namespace

TEST(CameraManager, InitialisationPreparesTheRigTheRenderingCameraAndTheHitShake) {
    House h;
    game::CameraManager& cameras = h.Cameras();
    // Works because two bindings of the same method to the same object compare equal; the test
    // builds its own binding to look up the registered one.
    EXPECT_TRUE(h.Manager().m_InitAllBehavior.Contains(game::HandlerList::Bind<&game::CameraManager::Init>(&cameras)))
        << "registered with the game manager at creation";
    // Must stay before the first frame, because starting the camera manager clears this name. It
    // shows that the empty names checked further down are the manager's work.
    EXPECT_EQ(h.Rig().m_XAxis.InputAxisName, "Mouse X") << "the rig's own binding until the camera manager starts";

    h.Frames(3);
    EXPECT_EQ(cameras.gameManager.Get(), &h.Manager());
    EXPECT_EQ(cameras.Controller.Get(), &h.Reader("Cat"));
    EXPECT_TRUE(h.Rig().m_XAxis.InputAxisName.empty());
    EXPECT_TRUE(h.Rig().m_YAxis.InputAxisName.empty());

    engine::Camera& rendering = h.Get<engine::Camera>("RenderCamera");
    EXPECT_EQ(cameras.camera.Get(), &rendering);
    // Asserted, so the test stops here if the table has the wrong size and the loop does not go on
    // to judge 32 layers. Layer 11 is cut at 35; the others must come out at the far clip plane.
    ASSERT_EQ(rendering.layerCullDistances.size(), 32u);
    for (int layer = 0; layer < 32; ++layer)
        EXPECT_FLOAT_EQ(rendering.CullDistance(layer), layer == 11 ? 35.0f : rendering.farClipPlane) << "layer " << layer;

    // Init appends without looking: one entry means it ran once.
    ASSERT_EQ(cameras.CameraAnimators.size(), 1u);
    // The size assert above makes index 0 valid.
    EXPECT_EQ(cameras.CameraAnimators[0].Get(), &h.Get<engine::Animator>("MainCamera"));
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning) + engine::Log::Count(engine::LogLevel::Error), 0);
}

TEST(CameraManager, WithoutTheGameManagersInitialisationItInitialisesItselfOnStart) {
    // The callback edits the world description before the house is built from it. It finds the
    // object by name but takes the manager as component 0, so the order of components on "Cameras"
    // matters here.
    House h([](nlohmann::json& doc) {
        for (auto& o : doc["objects"])
            if (o["name"] == "Cameras") o["components"][0]["fields"]["InitFromGameManager"] = false;
    });
    game::CameraManager& cameras = h.Cameras();
    // Also proves that the edit took effect: with the field left alone, the manager would be
    // registered, as the test above shows.
    EXPECT_FALSE(h.Manager().m_InitAllBehavior.Contains(game::HandlerList::Bind<&game::CameraManager::Init>(&cameras)));
    h.Frames(3);
    EXPECT_TRUE(h.Rig().m_XAxis.InputAxisName.empty());
    // One entry again means one run: starting by itself must not lead to a second Init.
    EXPECT_EQ(cameras.CameraAnimators.size(), 1u);
    EXPECT_EQ(cameras.Controller.Get(), &h.Reader("Cat"));
}

// Expected values are the pixels moved in that frame times 0.1, so 20 pixels give 2.0 and 4 give
// 0.4. The border is 1920 * 0.4 = 768 and x must be greater: at 768 the input stays 0, at 769 one
// pixel gives 0.1. Touches are handled in order, each able to overwrite the one before: a move
// writes its value and an end writes 0. So a 20 pixel move followed by the later touch's end
// leaves 0, while an end followed by a later 30 pixel move leaves 3.0.
TEST(CameraManager, TouchRules) {
    // 1920 pixels wide: the right 60 % starts after x = 768. The UI pad covers x 1400..1800, y 100..500.
    const TouchScenario scenarios[] = {
        {"a 20 pixel drag to the right gives 2.0",
         {{Down(0, {1000, 600}), 0, 0}, {Move(0, {1020, 604}), 2.0f, 0.4f}}},
        {"drags on the left 40 % do not orbit",
         {{Down(0, {200, 600}), 0, 0}, {Move(0, {260, 640}), 0, 0}, {Move(0, {700, 660}), 0, 0}}},
        {"x exactly at the border is still the left side",
         {{Down(0, {748, 600}), 0, 0}, {Move(0, {768, 600}), 0, 0}, {Move(0, {769, 600}), 0.1f, 0}}},
        {"a drag from the left orbits from its first moved frame on the right",
         {{Down(0, {600, 600}), 0, 0}, {Move(0, {700, 600}), 0, 0}, {Move(0, {800, 610}), 10.0f, 1.0f},
          {Move(0, {810, 610}), 1.0f, 0}}},
        {"a finger resting after a drag keeps the input; lifting it resets",
         {{Down(0, {1000, 600}), 0, 0}, {Move(0, {1020, 590}), 2.0f, -1.0f}, {kNothing, 2.0f, -1.0f},
          {kNothing, 2.0f, -1.0f}, {Up(0), 0, 0}}},
        {"two moving touches on the right: the later one wins",
         {{Both(Down(0, {900, 600}), Down(1, {1100, 600})), 0, 0},
          {Both(Move(0, {920, 600}), Move(1, {1090, 610})), -1.0f, 1.0f}}},
        {"a later touch on the left overwrites nothing",
         {{Both(Down(0, {900, 600}), Down(1, {300, 600})), 0, 0},
          {Both(Move(0, {920, 600}), Move(1, {340, 600})), 2.0f, 0}}},
        {"a later touch ending resets what an earlier one set",
         {{Both(Down(0, {900, 600}), Down(1, {1200, 600})), 0, 0},
          {Both(Move(0, {920, 600}), Up(1)), 0, 0}}},
        {"an earlier touch ending is overwritten by a later move",
         {{Both(Down(0, {900, 600}), Down(1, {1200, 600})), 0, 0},
          {Both(Up(0), Move(1, {1230, 600})), 3.0f, 0}}},
        {"new and cancelled touches leave the input; an ended one resets it",
         {{Both(Down(0, {200, 600}), Down(1, {1000, 600})), 0, 0},
          {Move(1, {1030, 600}), 3.0f, 0},
          {Down(2, {1000, 900}), 3.0f, 0},
          {Cancel(1), 3.0f, 0},
          {kNothing, 3.0f, 0},
          {Up(2), 0, 0}}},
        {"no touches at all reset the input",
         {{Down(0, {1000, 600}), 0, 0}, {Move(0, {1020, 600}), 2.0f, 0}, {Cancel(0), 2.0f, 0}, {kNothing, 0, 0}}},
        {"a drag over the UI is skipped while another finger orbits",
         {{Both(Down(0, {1000, 700}), Down(1, {1500, 300})), 0, 0},
          {Move(1, {1560, 330}), 0, 0},
          {Both(Move(0, {1020, 700}), Move(1, {1600, 360})), 2.0f, 0},
          {Move(1, {1650, 400}), 2.0f, 0},
          // The UI lets go of a touch in the frame it ends, so lifting off the pad counts as an end.
          {Up(1), 0, 0}}},
    };
    // Each scenario gets its own house, so no finger still down and no input kept from one can
    // leak into the next.
    for (const TouchScenario& s : scenarios) {
        House h;
        h.Begin();
        Play(h, s);
    }
}

// The border is 1280 * 0.4 = 512, so x = 510 is still left and x = 530 is right: 20 pixels across
// and 10 up give 2.0 and 1.0. With the border of a 1920 pixel screen, 530 would lie left of 768
// and give 0, so a fixed border fails here.
TEST(CameraManager, TheTouchBorderFollowsTheScreenWidth) {
    House h;
    h.ui.SetScreenSize(1280, 720);  // the border moves to x = 512
    h.Begin();
    Play(h, {"a 1280 pixel wide screen",
             {{Down(0, {490, 300}), 0, 0}, {Move(0, {510, 300}), 0, 0}, {Move(0, {530, 310}), 2.0f, 1.0f}}});
}

TEST(CameraManager, OrbitInputTurnsTheRig) {
    House h;
    h.Begin();
    // Read before the drag, as the baseline for both comparisons at the end.
    const float heading = h.Rig().m_XAxis.Value;
    const float height = h.Rig().m_YAxis.Value;
    h.Frame([&] { h.input.TouchDown(0, {1000, 500}); });
    // Ten moves of 10 and 2 pixels, each an input of 1.0 and 0.2. The finger stays on the right
    // side throughout, from x = 1010 to 1100.
    for (int i = 1; i <= 10; ++i) h.Frame([&] { h.input.TouchMove(0, {1000.0f + 10.0f * i, 500.0f + 2.0f * i}); });
    // The absolute value leaves the turning direction open; this test asks only that the rig
    // moves. The height check does fix the direction: dragging up raises the view.
    EXPECT_GT(std::abs(h.Rig().m_XAxis.Value - heading), 1.0f) << "the input reaches the rig instead of a named axis";
    EXPECT_GT(h.Rig().m_YAxis.Value, height);
}

TEST(CameraManager, WithoutControlTheRigDoesNotOrbitWhateverTheTouches) {
    House h;
    h.Begin();
    // A drag, then the finger rests with its input kept.
    h.Frame([&] { h.input.TouchDown(0, {1000, 500}); });
    // 30 pixels across give the 3.0 asserted next. Without that assert, the zeros below could pass
    // merely because the drag had never orbited.
    h.Frame([&] { h.input.TouchMove(0, {1030, 510}); });
    ASSERT_NEAR(h.Horizontal(), 3.0f, 1e-5f);

    // A rig that stops as soon as its input does, so any motion left would come from input.
    h.Rig().m_XAxis.DecelTime = 0.0f;
    h.Rig().m_YAxis.DecelTime = 0.0f;
    h.Manager().SetControlls(false);
    // One frame without control comes before the baseline is read, so any motion from the old 3.0
    // input has ended and is not counted as orbiting.
    h.Frame();
    const float heading = h.Rig().m_XAxis.Value;
    const float height = h.Rig().m_YAxis.Value;
    for (int i = 1; i <= 20; ++i) {
        // Finger 0 moves in every frame. Finger 1 lands in frame 5 and moves from frame 6 on,
        // ending at x = 1200 - 200 = 1000. Both stay right of the border, so only the missing
        // control can explain a zero input.
        h.Frame([&] {
            h.input.TouchMove(0, {1030.0f + 15.0f * i, 510.0f + 5.0f * i});
            if (i == 5) h.input.TouchDown(1, {1200, 700});
            if (i > 5) h.input.TouchMove(1, {1200.0f - 10.0f * i, 700.0f});
        });
        // Compared exactly, not within a tolerance: without control the input has to be 0, not
        // merely small.
        EXPECT_EQ(h.Horizontal(), 0.0f) << i;
        EXPECT_EQ(h.Vertical(), 0.0f) << i;
    }
    EXPECT_FLOAT_EQ(h.Rig().m_XAxis.Value, heading);
    EXPECT_FLOAT_EQ(h.Rig().m_YAxis.Value, height);

    // Control back: resting fingers do not bring the old input back, the next move orbits.
    h.Manager().SetControlls(true);
    // Both fingers are still down but neither moves in this frame, so neither the 3.0 from before
    // nor the last drag may reappear.
    h.Frame();
    EXPECT_EQ(h.Horizontal(), 0.0f);
    // Finger 1 was left at x = 1000, so this is a move of -20 pixels and gives -2.0. Finger 0
    // rests and must not overwrite it.
    h.Frame([&] { h.input.TouchMove(1, {980, 700}); });
    EXPECT_NEAR(h.Horizontal(), -2.0f, 1e-5f);
}

// A mouse drag is scaled like a touch: 30 pixels right and 10 down give 3.0 and -1.0. Only the
// first case may produce input; each of the others changes the button, the source or the platform
// and must stay at 0.
TEST(CameraManager, DesktopUsesTheMiddleMouseButton) {
    struct Case {
        const char* name;
        bool mobile;
        int button;        // held during the move, -1 none
        bool touchDrag;    // a right-side drag of the mouse's stand-in touch in the same frame
        float horizontal, vertical;
    };
    const Case cases[] = {
        {"middle button drag", false, 2, false, 3.0f, -1.0f},
        {"left button drag", false, 0, false, 0, 0},
        {"right button drag", false, 1, false, 0, 0},
        {"mouse moves without a button", false, -1, false, 0, 0},
        {"the mouse's stand-in touch does not make a touch screen", false, -1, true, 0, 0},
        {"touches only on a touch platform", true, 2, false, 0, 0},
    };
    for (const Case& c : cases) {
        House h;
        h.Begin(c.mobile);
        // This frame only sets the starting position and presses the button, so that the next
        // frame has a movement of (30, -10) to measure.
        h.Frame([&] {
            h.input.SetMousePosition({1000, 500});
            if (c.button >= 0) h.input.SetMouseButton(c.button, true);
            if (c.touchDrag) h.input.TouchDown(engine::Input::MouseFingerId, {1000, 500});
        });
        // The button is not set again: it counts as held until it is released.
        h.Frame([&] {
            h.input.SetMousePosition({1030, 490});
            if (c.touchDrag) h.input.TouchMove(engine::Input::MouseFingerId, {1030, 490});
        });
        EXPECT_NEAR(h.Horizontal(), c.horizontal, 1e-5f) << c.name;
        EXPECT_NEAR(h.Vertical(), c.vertical, 1e-5f) << c.name;
        // The mouse standing still gives no input, even with the button held.
        h.Frame();
        // Differs from touch, where a resting finger keeps its last value: the mouse input has to
        // fall back to 0 as soon as the movement stops.
        EXPECT_EQ(h.Horizontal(), 0.0f) << c.name;
    }
}

TEST(CameraManager, ChangingCharacterRetargetsTheRigAndItsControlGate) {
    House h;
    h.Begin();
    // No frame runs between this call and the checks below, so the new targets and the new reader
    // must be in place when it returns.
    h.Manager().ChangeCharacter(1);
    game::CameraManager& cameras = h.Cameras();
    EXPECT_EQ(h.Rig().Follow.Get(), &h.Object("Kitten").GetNode());
    EXPECT_EQ(h.Rig().LookAt.Get(), &h.Object("Kitten/Aim").GetNode());
    EXPECT_EQ(cameras.Controller.Get(), &h.Reader("Kitten"));
    EXPECT_EQ(cameras.TargetIndex(), 1);

    // The cat has lost control; the kitten's reader is the one that counts now.
    h.Frame([&] { h.input.TouchDown(0, {1000, 500}); });
    h.Frame([&] { h.input.TouchMove(0, {1020, 500}); });
    EXPECT_NEAR(h.Horizontal(), 2.0f, 1e-5f);
    h.Manager().SetControlls(false);
    // Another 20 pixels to the right, which would give 2.0 again if the camera manager still
    // looked at a reader that has control.
    h.Frame([&] { h.input.TouchMove(0, {1040, 500}); });
    EXPECT_EQ(h.Horizontal(), 0.0f);

    // Switching back has to restore the cat's own body, aim point and reader, with no error logged
    // by either change.
    h.Manager().ChangeCharacter(0);
    EXPECT_EQ(h.Rig().Follow.Get(), &h.Object("Cat").GetNode());
    EXPECT_EQ(h.Rig().LookAt.Get(), &h.Object("Cat/Aim").GetNode());
    EXPECT_EQ(cameras.Controller.Get(), &h.Reader("Cat"));
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 0);
}

TEST(CameraManager, ARosterIndexWithoutAnAimPointIsReportedAndKeepsTheAim) {
    House h;
    h.Begin();
    // Calls the camera manager directly instead of changing the character through the game
    // manager, so the cat remains the current player. That is why Follow stays on the cat, while
    // LookAt keeps the aim it had.
    h.Cameras().CameraTargetChange(2);
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 1);
    EXPECT_EQ(h.Rig().LookAt.Get(), &h.Object("Cat/Aim").GetNode());
    EXPECT_EQ(h.Rig().Follow.Get(), &h.Object("Cat").GetNode()) << "the current player is still followed";
}

TEST(CameraManager, OperationsForEventLists) {
    House h;
    h.Begin();
    game::CameraManager& cameras = h.Cameras();

    cameras.CameraRotateTo(120.0f);
    // The heading is read two frames later and must still be 120: with no orbit input, nothing may
    // turn the rig away from it.
    h.Frames(2);
    EXPECT_FLOAT_EQ(h.Rig().m_XAxis.Value, 120.0f);

    cameras.SetTarget(&h.Object("Table").GetNode());
    EXPECT_EQ(cameras.Target.Get(), &h.Object("Table").GetNode());

    // Changes the default blend held by the brain itself. Style and time are both checked, and no
    // frame is needed in between.
    cameras.BlendModeChange(engine::BlendDefinition(engine::BlendStyle::HardOut, 0.75f));
    EXPECT_EQ(h.Brain().DefaultBlend.Style, engine::BlendStyle::HardOut);
    EXPECT_FLOAT_EQ(h.Brain().DefaultBlend.Time, 0.75f);
}

TEST(CameraManager, ShakePlaysTheHitOnceOnEveryRegisteredAnimator) {
    House h;
    h.Begin();
    game::CameraManager& cameras = h.Cameras();
    engine::Animator& rig = h.Get<engine::Animator>("MainCamera");
    engine::Animator& focus = h.Get<engine::Animator>("FocusCam");

    cameras.AddCameraAnimator(&rig);  // the rig's, registered at initialisation already
    cameras.AddCameraAnimator(nullptr);
    EXPECT_EQ(cameras.CameraAnimators.size(), 1u);
    // Added twice but counted once. Together with the rig's duplicate and the null above, the list
    // grows from one entry to just two.
    cameras.AddCameraAnimator(&focus);
    cameras.AddCameraAnimator(&focus);
    ASSERT_EQ(cameras.CameraAnimators.size(), 2u);

    h.Object("FocusCam").SetActive(true);  // the focus shot's start step switched it off
    // Lets the newly activated animator run a frame before the shake is played on it. The "Still"
    // check then makes sure the rig is not already in the hit state.
    h.Frame();
    EXPECT_TRUE(rig.GetCurrentAnimatorStateInfo(0).IsName("Still"));
    cameras.Shake();
    // One frame is enough for both animators to be in the hit state, since the switch has no
    // transition to wait for.
    h.Frame();
    EXPECT_TRUE(rig.GetCurrentAnimatorStateInfo(0).IsName("HitCamera"));
    EXPECT_TRUE(focus.GetCurrentAnimatorStateInfo(0).IsName("HitCamera"));
    EXPECT_FALSE(rig.IsInTransition(0)) << "switched at once, without a cross-fade";
}

// The player's camera speed and inverted look act on every orbit source (touch, mouse, a pad's right
// stick) and carry through the rig: the same drag turns the view twice as far at speed 2, and raises it
// instead of lowering it when inverted.
TEST(CameraManager, ThePlayersCameraSettingsScaleAndInvertTheOrbit) {
    struct Case {
        const char* name;
        float sensitivity;
        bool invert;
    };
    const Case cases[] = {{"defaults", 1.0f, false}, {"twice as fast", 2.0f, false}, {"slow", 0.25f, false},
                          {"inverted", 1.0f, true},  {"fast and inverted", 3.0f, true}};
    struct Turn {
        // Shows the setting acting on the input itself, before the rig turns it into motion.
        float horizontal, vertical;  // input after the first move
        float heading, height;       // how far the rig went over the whole drag
    };
    enum class Source { Touch, Mouse, Stick };
    // Plays the same drag in a fresh house under the given settings and returns what it did. The
    // asserts on the result stay outside, since an ASSERT returns nothing and cannot be used in a
    // function that returns a value.
    auto drag = [](const Case& c, Source source) {
        const bool mobile = source == Source::Touch;
        House h;
        game::PlayerSettings settings(h.world);
        settings.SetCameraSensitivity(c.sensitivity);
        settings.SetInvertLook(c.invert);
        // The world is given only a pointer to this local object. Settings is destroyed before the
        // house, so the service is cleared again before the lambda returns.
        h.world.SetService<game::PlayerSettings>(&settings);
        h.Begin(mobile);
        // A rig with no ramping, so its motion is the input alone.
        for (engine::AxisState* axis : {&h.Rig().m_XAxis, &h.Rig().m_YAxis}) axis->AccelTime = axis->DecelTime = 0.0f;
        // Starts the height at 0.5 to leave room both ways: the normal cases lower it and the
        // inverted ones raise it.
        h.Rig().m_YAxis.Value = 0.5f;
        const float heading = h.Rig().m_XAxis.Value, height = h.Rig().m_YAxis.Value;
        Turn t{};
        if (source == Source::Stick) {
            // The stick has no starting frame: its deflection is itself the input, set anew in
            // each of the six frames.
            for (int i = 1; i <= 6; ++i) {
                h.Frame([&] {
                    h.input.SetAxis(engine::Input::LookXAxis, engine::InputSource::Gamepad, 0.6f);
                    h.input.SetAxis(engine::Input::LookYAxis, engine::InputSource::Gamepad, -0.4f);
                });
                // Only the first frame's input is kept; the remaining frames build up the heading
                // and height measured at the end.
                if (i == 1) t.horizontal = h.Horizontal(), t.vertical = h.Vertical();
            }
        } else if (mobile) {
            h.Frame([&] { h.input.TouchDown(0, {1000, 500}); });
            for (int i = 1; i <= 6; ++i) {
                // Each move is 10 pixels right and 2 down, so at default settings the input is 1.0
                // and -0.2. At speed 3 with inverted look it becomes 3.0 and +0.6.
                h.Frame([&] { h.input.TouchMove(0, {1000.0f + 10.0f * i, 500.0f - 2.0f * i}); });
                if (i == 1) t.horizontal = h.Horizontal(), t.vertical = h.Vertical();
            }
        } else {
            h.Frame([&] { h.input.SetMousePosition({1000, 500}); h.input.SetMouseButton(2, true); });
            for (int i = 1; i <= 6; ++i) {
                h.Frame([&] { h.input.SetMousePosition({1000.0f + 10.0f * i, 500.0f - 2.0f * i}); });
                if (i == 1) t.horizontal = h.Horizontal(), t.vertical = h.Vertical();
            }
        }
        t.heading = h.Rig().m_XAxis.Value - heading;
        t.height = h.Rig().m_YAxis.Value - height;
        h.world.SetService<game::PlayerSettings>(nullptr);
        return t;
    };
    for (Source source : {Source::Touch, Source::Mouse, Source::Stick}) {
        // The first case must stay the one with default settings, because all others are measured
        // against it.
        const Turn base = drag(cases[0], source);
        // With a base of 0, every scaled comparison below would hold trivially, so a rig that does
        // not move ends the test here.
        ASSERT_NE(base.heading, 0.0f);
        ASSERT_LT(base.height, 0.0f) << "dragging down lowers the view";
        for (const Case& c : cases) {
            const std::string what =
                std::string(c.name) + (source == Source::Touch ? ", touch" : source == Source::Mouse ? ", mouse" : ", pad stick");
            const Turn t = drag(c, source);
            EXPECT_NEAR(t.horizontal, base.horizontal * c.sensitivity, 1e-4f) << what;
            EXPECT_NEAR(t.vertical, base.vertical * c.sensitivity * (c.invert ? -1.0f : 1.0f), 1e-4f) << what;
            // The tolerance is 2 % of the base turn, not of the scaled one, so it does not grow
            // with the speed: at speed 3 the turn must be three times the base to within 0.02 of a
            // base turn.
            EXPECT_NEAR(t.heading, base.heading * c.sensitivity, std::abs(base.heading) * 0.02f) << what;
            EXPECT_NEAR(t.height, base.height * c.sensitivity * (c.invert ? -1.0f : 1.0f), std::abs(base.height) * 0.02f)
                << what;
        }
    }
}
