// Focus shots in the camera test house: the routine's frame-exact timing in game time, blends, events, control and
// HUD hand-over, the manual end, and the hit-shake registration of the focus camera.
#include "game/progression/UIManager.h"
#include "tests/game/camera/CameraTestWorld.h"
#include <nlohmann/json.hpp>
#include <vector>

using camera_test::FramesFor;
using camera_test::House;

namespace {

// The reference points into the document, so edits through it change what the house is built from.
// A missing name records a failure without stopping the test, and the whole document is returned
// only because some reference has to be.
nlohmann::json& ObjectNamed(nlohmann::json& doc, const char* name) {
    for (auto& o : doc["objects"])
        if (o["name"] == name) return o;
    ADD_FAILURE() << "no object " << name;
    return doc;
}

/// Frames (counted from the Focus call) at which each step of a shot was first seen.
struct ShotLog {
    // The log borrows the house, so the house must be declared first and outlive it.
    House& h;
    uint64_t origin = 0;
    // Each step stays at -1 until it is first seen and is never overwritten, so with overlapping
    // shots these describe the first sighting only. The vectors below record every firing.
    int switchOn = -1, startEvent = -1, endBlend = -1, switchOff = -1, endEvent = -1;
    std::vector<int> startEvents, endEvents;

    explicit ShotLog(House& house) : h(house) {
        // Both listeners capture this, so a log must not be copied or moved, and it must stay
        // alive while its house can still raise the events.
        h.Focus().On_VirtualCameraFocus_Start.AddListener([this] { startEvents.push_back(Now()); });
        h.Focus().On_VirtualCameraFocus_End.AddListener([this] { endEvents.push_back(Now()); });
    }
    // Counts from the origin set by Focus(), so frame 1 is the first one run after the call.
    // Calling h.Focus().Focus() directly starts another shot without moving the origin.
    int Now() const { return static_cast<int>(h.world.FrameCount() - origin); }
    void Focus() {
        origin = h.world.FrameCount();
        h.Focus().Focus();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            h.Frame();
            const bool on = h.Object("FocusCam").ActiveSelf();
            // The state is polled after each whole frame. Switching off counts only once switching
            // on has been seen, otherwise a camera that is still off before the shot would be
            // taken for its end.
            if (switchOn < 0 && on) switchOn = Now();
            if (switchOn >= 0 && switchOff < 0 && !on) switchOff = Now();
            // The end blend has no event, so it is recognised by its style: in this house
            // BlendModeEnd is HardIn while BlendModeStart is Linear. Giving both the same style
            // would break this detection.
            if (endBlend < 0 && h.Brain().DefaultBlend.Style == engine::BlendStyle::HardIn) endBlend = Now();
            if (startEvent < 0 && !startEvents.empty()) startEvent = startEvents.front();
            if (endEvent < 0 && !endEvents.empty()) endEvent = endEvents.front();
        }
    }
};

} // namespace

// The house loads with the focus camera on, and only Begin() turns it off. The timing tests rely
// on that, since a camera already on would be logged as switched on at the first frame.
TEST(CameraFocus, StartStepSwitchesTheFocusCameraOff) {
    House h;
    EXPECT_TRUE(h.Object("FocusCam").ActiveSelf());
    h.Begin();
    EXPECT_FALSE(h.Object("FocusCam").ActiveSelf());
    EXPECT_EQ(h.vcams.Head(), &h.Rig());
}

TEST(CameraFocus, ShotTimelineInGameTime) {
    struct Case {
        const char* name;
        float timeScale;
        float startDelay, startEventDelay, focusTimer, endEventDelay;
    };
    // The rows without delays check the one-frame minimum of each wait, the others check that
    // delays add up. Slower time scales stretch the waits in frames, because they run in game
    // time.
    const Case cases[] = {
        {"no delays", 1.0f, 0, 0, 5, 0},
        {"no delays, half speed", 0.5f, 0, 0, 5, 0},
        {"no delays, quarter speed", 0.25f, 0, 0, 5, 0},
        {"every delay", 1.0f, 0.2f, 0.4f, 1, 0.3f},
        {"every delay, half speed", 0.5f, 0.2f, 0.4f, 1, 0.3f},
    };
    for (const Case& c : cases) {
        House h;
        h.Begin();
        h.Manager().TimeScale(c.timeScale);
        game::CameraFocus& focus = h.Focus();
        focus.StartDelay = c.startDelay;
        focus.StartEventDelay = c.startEventDelay;
        focus.FocusTimer = c.focusTimer;
        focus.EndEventDelay = c.endEventDelay;
        ShotLog log(h);
        log.Focus();

        // Every wait ends on a later frame, a 0 s one on the very next.
        const auto wait = [&](float seconds) { return std::max(1, FramesFor(seconds, c.timeScale)); };
        // The steps are chained, each wait starting where the last one ended. With no delays at
        // full speed they fall on frames 1, 2, 252, 257 and 258; at half speed the 5 s hold takes
        // 500 frames, so the end blend moves to 502.
        const int switchOn = wait(c.startDelay);
        const int startEvent = switchOn + wait(c.startEventDelay);
        const int endBlend = startEvent + wait(c.focusTimer);
        const int switchOff = endBlend + wait(0.1f);
        const int endEvent = switchOff + wait(c.endEventDelay);

        // Stops on the very frame the camera comes on, while the blend toward it is still running
        // and can be inspected.
        log.Frames(switchOn);
        ASSERT_EQ(log.switchOn, switchOn) << c.name;
        EXPECT_EQ(h.FocusCam().Priority, 11) << c.name;
        EXPECT_EQ(h.Brain().DefaultBlend.Style, engine::BlendStyle::Linear) << c.name;
        EXPECT_EQ(h.Brain().ActiveVirtualCamera(), &h.FocusCam()) << c.name << ": priority 11 beats the rig's 10";
        // Must be an assertion, since the next line dereferences the blend.
        ASSERT_TRUE(h.Brain().ActiveBlend()) << c.name;
        EXPECT_FLOAT_EQ(h.Brain().ActiveBlend()->Duration, 1.0f) << c.name << ": blends in with BlendModeStart";
        EXPECT_FALSE(h.Reader("Cat").CanControl) << c.name;

        // The frames already run are subtracted, so the log ends 30 frames past the expected end
        // event. That margin lets a second, unwanted event show up in the counts below.
        log.Frames(endEvent + 30 - switchOn);
        EXPECT_EQ(log.startEvent, startEvent) << c.name;
        EXPECT_EQ(log.endBlend, endBlend) << c.name;
        EXPECT_EQ(log.switchOff, switchOff) << c.name;
        EXPECT_EQ(log.endEvent, endEvent) << c.name;
        EXPECT_EQ(log.startEvents.size(), 1u) << c.name;
        EXPECT_EQ(log.endEvents.size(), 1u) << c.name;
        EXPECT_EQ(h.FocusCam().Priority, 0) << c.name;
        EXPECT_EQ(h.Brain().ActiveVirtualCamera(), &h.Rig()) << c.name;
        EXPECT_TRUE(h.Reader("Cat").CanControl) << c.name;
        EXPECT_TRUE(h.Object("Focus").ActiveSelf()) << c.name << ": an automatic end leaves the focus object on";
    }
}

TEST(CameraFocus, TheSwitchBackBlendsWithBlendModeEnd) {
    House h;
    h.Begin();
    h.Focus().FocusTimer = 1.0f;
    ShotLog log(h);
    log.Focus();
    // Start event on frame 2, 50 frames for the 1 s hold and 5 for the 0.1 s before switch-off:
    // frame 57 is where the blend back begins.
    log.Frames(2 + 50 + 5);
    ASSERT_EQ(log.switchOff, 57);
    EXPECT_EQ(h.Brain().ActiveVirtualCamera(), &h.Rig());
    ASSERT_TRUE(h.Brain().ActiveBlend());
    EXPECT_FLOAT_EQ(h.Brain().ActiveBlend()->Duration, 0.5f);
}

TEST(CameraFocus, AtTimeScaleZeroTheShotHoldsUntilTimeRunsAgain) {
    House h;
    h.Begin();
    h.Manager().TimeScale(0.0f);
    ShotLog log(h);
    log.Focus();
    // Zero-length waits need only a frame to pass, so the shot still reaches its start event on
    // frame 2. The 5 s hold needs game time, which does not advance, so even 600 frames leave it
    // waiting.
    log.Frames(600);
    EXPECT_EQ(log.switchOn, 1) << "zero-second waits still end on the next frame";
    EXPECT_EQ(log.startEvent, 2);
    EXPECT_EQ(log.endBlend, -1);
    EXPECT_TRUE(h.Object("FocusCam").ActiveSelf());

    h.Manager().TimeScale(1.0f);
    log.Frames(FramesFor(5.0) + FramesFor(0.1) + 5);
    // The scale applies from the frame after the call: the hold ends 250 frames of 0.02 s later.
    EXPECT_EQ(log.endBlend, 600 + FramesFor(5.0));
    // With the hold ending on frame 850, the camera goes off on 855 and the end event follows on
    // 856.
    EXPECT_EQ(log.switchOff, log.endBlend + FramesFor(0.1));
    EXPECT_EQ(log.endEvent, log.switchOff + 1);
}

TEST(CameraFocus, ControlAndHudDuringAndAfterTheShot) {
    struct Case {
        bool offControls, onControls;
        bool controlDuring, controlAfter;
        bool hudFocusDuring, hudFocusAfter;  // the heads-up display in focus mode (its controls faded out)
    };
    // During the shot control is the opposite of OffControls, and after it control equals
    // OnControls. The last row shows that the end applies OnControls as it stands instead of
    // restoring the earlier state: control was never taken, yet it is gone afterwards.
    const Case cases[] = {
        {true, true, false, true, true, false},
        {false, true, true, true, false, false},
        {true, false, false, false, true, true},
        {false, false, true, false, false, true},
    };
    for (const bool withHud : {false, true}) {
        for (const Case& c : cases) {
            const std::string name = std::string(withHud ? "with" : "without") + " a HUD, OffControls " +
                                     (c.offControls ? "on" : "off") + ", OnControls " + (c.onControls ? "on" : "off");
            // The HUD has to be added to the document before the house is built from it. Running
            // each case without one as well shows that a shot does not need a HUD.
            House h([&](nlohmann::json& doc) {
                if (withHud) doc["objects"].push_back(nlohmann::json::parse(R"({"name": "HudManager", "components": [
                        {"type": "UIManager", "fields": {"TaskInfo": ["Look at the table"]}}]})"));
            });
            h.Begin();
            const game::UIManager* hud = withHud ? &h.Get<game::UIManager>("HudManager") : nullptr;
            h.Focus().OffControls = c.offControls;
            h.Focus().OnControls = c.onControls;
            h.Focus().FocusTimer = 1.0f;
            ShotLog log(h);
            log.Focus();
            log.Frames(1);
            EXPECT_EQ(h.Reader("Cat").CanControl, c.controlDuring) << name;
            if (hud) { EXPECT_EQ(hud->isFocus, c.hudFocusDuring) << name; }
            // Together with the frame above this makes 57, one short of the end event, which
            // proves that control does not change when the camera switches off but only with the
            // event on frame 58.
            log.Frames(2 + 50 + 5 - 1);
            EXPECT_EQ(h.Reader("Cat").CanControl, c.controlDuring) << name << ": until the end event";
            log.Frames(1);
            ASSERT_EQ(log.endEvent, 58) << name;
            EXPECT_EQ(h.Reader("Cat").CanControl, c.controlAfter) << name;
            if (hud) { EXPECT_EQ(hud->isFocus, c.hudFocusAfter) << name; }
            EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 0) << name;
        }
    }
}

TEST(CameraFocus, FollowAndLookAtThePlayerOnRequest) {
    struct Case {
        bool followPlayer, lookAtPlayer;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        House h;
        h.Begin();
        // Makes the kitten the current character, so a shot that wrongly picked the first one, the
        // cat, would be caught.
        h.Manager().ChangeCharacter(1);
        h.Focus().FollowPlayer = c.followPlayer;
        h.Focus().LookAtPlayer = c.lookAtPlayer;
        h.Focus().Focus();
        h.Frame();
        const engine::Node* kitten = &h.Object("Kitten").GetNode();
        EXPECT_EQ(h.FocusCam().Follow.Get(), c.followPlayer ? kitten : nullptr) << c.followPlayer << c.lookAtPlayer;
        // Without the request the camera keeps the targets it was loaded with: nothing to follow,
        // and the table to look at.
        EXPECT_EQ(h.FocusCam().LookAt.Get(), c.lookAtPlayer ? kitten : &h.Object("Table").GetNode())
            << c.followPlayer << c.lookAtPlayer;
    }
}

// A manual shot still runs its hold and sets the end blend, but then leaves the camera on until
// FocusEnd(). From there EndEventDelay runs in game time before the end event, and DisableAtEnd
// turns off the focus object along with it.
TEST(CameraFocus, ManualEndHoldsTheShotUntilFocusEnd) {
    struct Case {
        bool disableAtEnd;
        float timeScale;
    };
    for (const Case c : {Case{true, 1.0f}, Case{false, 1.0f}, Case{true, 0.5f}}) {
        const std::string name = std::string("DisableAtEnd ") + (c.disableAtEnd ? "on" : "off") + ", time scale " +
                                 std::to_string(c.timeScale);
        House h;
        h.Begin();
        h.Manager().TimeScale(c.timeScale);
        game::CameraFocus& focus = h.Focus();
        focus.EndManually = true;
        focus.EndEventDelay = 0.5f;
        focus.DisableAtEnd = c.disableAtEnd;
        ShotLog log(h);
        log.Focus();
        // Runs 2 s of game time past the point where an automatic shot would have switched off.
        log.Frames(FramesFor(5.1 + 2.0, c.timeScale));
        EXPECT_EQ(log.endBlend, 2 + FramesFor(5.0, c.timeScale)) << name;
        EXPECT_TRUE(h.Object("FocusCam").ActiveSelf()) << name << ": the shot stays past FocusTimer + 0.1 s";
        EXPECT_EQ(h.FocusCam().Priority, 11) << name;
        EXPECT_TRUE(log.endEvents.empty()) << name;
        EXPECT_FALSE(h.Reader("Cat").CanControl) << name;

        focus.FocusEnd();
        EXPECT_FALSE(h.Object("FocusCam").ActiveSelf()) << name << ": switched off at once";
        EXPECT_EQ(h.FocusCam().Priority, 0) << name;
        // Taken right after FocusEnd() and before any further frame, so the delay is counted from
        // the call itself: 25 frames at full speed, 50 at half speed.
        const int endAt = log.Now() + FramesFor(0.5, c.timeScale);
        log.Frames(1);
        EXPECT_EQ(h.Brain().ActiveVirtualCamera(), &h.Rig()) << name;
        // The -1 stands for no blend at all, so a missing one fails the comparison instead of
        // being dereferenced.
        EXPECT_EQ(h.Brain().ActiveBlend() ? h.Brain().ActiveBlend()->Duration : -1.0f, 0.5f)
            << name << ": back with BlendModeEnd, set before the hold ended";
        // One frame has run already and one follows, so this stops a single frame before the event
        // is due: 1 + 23 + 1 = 25 at full speed.
        log.Frames(FramesFor(0.5, c.timeScale) - 2);
        EXPECT_TRUE(log.endEvents.empty()) << name;
        EXPECT_TRUE(h.Object("Focus").ActiveSelf()) << name;
        log.Frames(1);
        EXPECT_EQ(log.endEvents, std::vector<int>{endAt}) << name;
        EXPECT_TRUE(h.Reader("Cat").CanControl) << name;
        EXPECT_EQ(h.Object("Focus").ActiveSelf(), !c.disableAtEnd) << name;
    }
}

// The end blend is only set when the hold runs out, on frame 252 here. Ending before that leaves
// the start blend in the brain, so the way back takes 1 s instead of 0.5 s.
TEST(CameraFocus, AnEarlyManualEndBlendsBackWithTheBlendTheBrainHasThen) {
    House h;
    h.Begin();
    h.Focus().EndManually = true;
    ShotLog log(h);
    log.Focus();
    log.Frames(60);  // well inside the 5 s hold, after the 1 s start blend
    h.Focus().FocusEnd();
    h.Frame();
    EXPECT_EQ(h.Brain().ActiveVirtualCamera(), &h.Rig());
    ASSERT_TRUE(h.Brain().ActiveBlend());
    EXPECT_FLOAT_EQ(h.Brain().ActiveBlend()->Duration, 1.0f) << "still BlendModeStart";
    EXPECT_EQ(log.endEvents.size(), 1u);
    EXPECT_FALSE(h.Object("Focus").ActiveSelf()) << "and its routines went with it";
    // Passes the frame where the hold would have ended. The style staying Linear shows that the
    // routine stopped with its object and did not carry on unseen.
    h.Frames(FramesFor(5.0));
    EXPECT_EQ(h.Brain().DefaultBlend.Style, engine::BlendStyle::Linear) << "the stopped shot never set its end blend";
}

// Both shots share one camera but keep their own timing. The second starts 25 frames after the
// first, so its events come on 27 and 83 against 2 and 58.
TEST(CameraFocus, OverlappingShotsRunIndependently) {
    House h;
    h.Begin();
    h.Focus().FocusTimer = 1.0f;
    ShotLog log(h);
    log.Focus();
    log.Frames(FramesFor(0.5));
    h.Focus().Focus();
    log.Frames(FramesFor(3.0));
    EXPECT_EQ(log.startEvents, (std::vector<int>{2, FramesFor(0.5) + 2}));
    EXPECT_EQ(log.endEvents, (std::vector<int>{58, FramesFor(0.5) + 58}));
    EXPECT_EQ(log.switchOff, 57) << "the first shot's end switches the camera off under the second";
}

TEST(CameraFocus, DeactivatingTheFocusObjectPartWayStopsItsShotAndGivesControlBack) {
    struct Case {
        const char* name;
        bool endManually;
        double offAfter;   // seconds after Focus
    };
    // The moments cover different stages. At 5.05 s the end blend is already set on frame 252 but
    // the camera stays on until 257, and at 8 s only FocusEnd() could end the manual shot.
    const Case cases[] = {
        {"during the shot", false, 1.0},
        {"during the end blend", false, 5.05},
        {"while a manual shot holds", true, 8.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        House h([](nlohmann::json& doc) {
            doc["objects"].push_back(nlohmann::json::parse(R"({"name": "HudManager", "components": [
                    {"type": "UIManager", "fields": {"TaskInfo": ["Look at the table"]}}]})"));
        });
        h.Begin();
        const game::UIManager& hud = h.Get<game::UIManager>("HudManager");
        h.Focus().EndManually = c.endManually;
        ShotLog log(h);
        log.Focus();
        log.Frames(FramesFor(c.offAfter));
        // These two make sure that there is something to give back: without them, the checks after
        // the deactivation could pass on a shot that had never begun.
        ASSERT_FALSE(h.Reader("Cat").CanControl);
        ASSERT_TRUE(h.Object("FocusCam").ActiveSelf());
        h.Object("Focus").SetActive(false);
        // Long enough for an automatic shot to have reached its end event at frame 258, had it
        // kept running.
        log.Frames(FramesFor(6.0));
        EXPECT_TRUE(log.endEvents.empty()) << "the rest of the shot does not run";
        EXPECT_FALSE(h.Object("FocusCam").ActiveSelf()) << "the focus camera goes";
        EXPECT_EQ(h.vcams.Head(), &h.Rig());
        EXPECT_TRUE(h.Reader("Cat").CanControl) << "the player has control again";
        EXPECT_FALSE(hud.isFocus) << "and the HUD's controls";
    }
}

TEST(CameraFocus, TheFocusCameraJoinsTheHitShakeOnce) {
    House h;
    h.Begin();
    game::CameraManager& cameras = h.Cameras();
    ASSERT_EQ(cameras.CameraAnimators.size(), 1u);
    h.Focus().Focus();
    EXPECT_EQ(cameras.CameraAnimators.size(), 2u) << "registered before the start delay";
    EXPECT_EQ(cameras.CameraAnimators.back().Get(), &h.Get<engine::Animator>("FocusCam"));
    // Lets the first shot finish, so the second call is a fresh shot and not an overlapping one.
    // The list must still not gain a duplicate.
    h.Frames(FramesFor(6.0));
    h.Focus().Focus();
    EXPECT_EQ(cameras.CameraAnimators.size(), 2u);

    // The first shot left the focus camera off; these frames switch it on again before the shake
    // is sent.
    h.Frames(2);
    cameras.Shake();
    h.Frame();
    EXPECT_TRUE(h.Get<engine::Animator>("FocusCam").GetCurrentAnimatorStateInfo(0).IsName("HitCamera"));
}

TEST(CameraFocus, AFocusCameraWithoutAnimatorIsNotRegistered) {
    // Index 1 is the animator in the focus camera's component list, so this edit depends on the
    // order in the house document.
    House h([](nlohmann::json& doc) { ObjectNamed(doc, "FocusCam")["components"].erase(1); });
    h.Begin();
    h.Focus().Focus();
    h.Frames(3);
    EXPECT_EQ(h.Cameras().CameraAnimators.size(), 1u);
    EXPECT_TRUE(h.Object("FocusCam").ActiveSelf()) << "the shot runs all the same";
}

TEST(CameraFocus, EventListsDriveTheCameraOperations) {
    House h([](nlohmann::json& doc) {
        auto& fields = ObjectNamed(doc, "Focus")["components"][0]["fields"];
        fields["FocusTimer"] = 1;
        // The lists are written as a scene would store them, which tests the lookup of targets and
        // operations by name as well as their effects.
        fields["On_VirtualCameraFocus_Start"] = nlohmann::json::parse(R"([
            {"target": "@Cameras", "operation": "CameraRotateTo", "argument": 90},
            {"target": "@Cameras", "operation": "Shake"},
            {"target": "@MainCamera", "operation": "ShakeCamera", "argument": 0.5}])");
        fields["On_VirtualCameraFocus_End"] = nlohmann::json::parse(R"([
            {"target": "@Cameras", "operation": "CameraTargetChange", "argument": 1},
            {"target": "@Closeup", "operation": "Noise_Shake_virtual_Cam", "argument": 0.25}])");
    });
    h.Begin();
    h.Focus().Focus();
    // With no delays the start event fires on frame 2, and the rig's values change within that
    // frame. The animator state is only checked a frame later.
    h.Frames(2);
    EXPECT_FLOAT_EQ(h.Rig().m_XAxis.Value, 90.0f);
    EXPECT_FLOAT_EQ(h.Rig().RigNoise(engine::FreeLookCamera::MiddleRig).AmplitudeGain, 0.5f);
    h.Frame();
    EXPECT_TRUE(h.Get<engine::Animator>("MainCamera").GetCurrentAnimatorStateInfo(0).IsName("HitCamera"));

    // Reaches frame 59, one past the end event on 58: 2 + 50 + 5 + 1 = 58 for a 1 s hold.
    h.Frames(50 + 5 + 1);
    EXPECT_EQ(h.Rig().LookAt.Get(), &h.Object("Kitten/Aim").GetNode());
    EXPECT_FLOAT_EQ(h.Get<engine::VirtualCamera>("Closeup").Noise.FrequencyGain, 10.0f);
}

TEST(CameraFocus, DesignerFieldsLoadByName) {
    House h([](nlohmann::json& doc) {
        // Replaces the whole field object, so nothing from the house's own settings is left to
        // satisfy a check. Begin() is not called, which means the values are read as loaded,
        // before the start step.
        ObjectNamed(doc, "Focus")["components"][0]["fields"] = nlohmann::json::parse(R"({
            "FocusTimer": 2.5, "Priority": 20,
            "BlendModeStart": {"style": "Cut"}, "BlendModeEnd": {"style": "EaseOut", "time": 3},
            "OffControls": false, "OnControls": false, "StartDelay": 0.1, "StartEventDelay": 0.2,
            "EndEventDelay": 0.3, "EndManually": true, "VirtualCameraFocus": "@FocusCam",
            "FollowPlayer": true, "LookAtPlayer": true, "DisableAtEnd": false,
            "On_VirtualCameraFocus_Start": [{"target": "@Cameras", "operation": "Shake"}],
            "On_VirtualCameraFocus_End": []})");
    });
    const game::CameraFocus& f = h.Focus();
    EXPECT_FLOAT_EQ(f.FocusTimer, 2.5f);
    EXPECT_EQ(f.Priority, 20);
    EXPECT_EQ(f.BlendModeStart.Style, engine::BlendStyle::Cut);
    EXPECT_EQ(f.BlendModeEnd.Style, engine::BlendStyle::EaseOut);
    EXPECT_FLOAT_EQ(f.BlendModeEnd.Time, 3.0f);
    EXPECT_FALSE(f.OffControls);
    EXPECT_FALSE(f.OnControls);
    EXPECT_FLOAT_EQ(f.StartDelay, 0.1f);
    EXPECT_FLOAT_EQ(f.StartEventDelay, 0.2f);
    EXPECT_FLOAT_EQ(f.EndEventDelay, 0.3f);
    EXPECT_TRUE(f.EndManually);
    // The document names an object, while the field holds the virtual camera on it.
    EXPECT_EQ(f.VirtualCameraFocus.Get(), &h.FocusCam());
    EXPECT_TRUE(f.FollowPlayer);
    EXPECT_TRUE(f.LookAtPlayer);
    EXPECT_FALSE(f.DisableAtEnd);
    // Only entries that came from the document count as persistent, and an empty list must load as
    // an empty event.
    EXPECT_EQ(f.On_VirtualCameraFocus_Start.PersistentCount(), 1u);
    EXPECT_TRUE(f.On_VirtualCameraFocus_End.Empty());
}
