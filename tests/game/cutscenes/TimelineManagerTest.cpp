// Cut-scenes through the manager, controllers, events objects and handlers in a small house with the shipped cat:
// which list entry plays, the shared skip button's binding and margin, the end list after a skip, and cut-scene
// mode taking the player, the controls and the joystick away and giving them back.
#include "engine/anim/Animator.h"
#include "engine/ik/GroundFollower.h"
#include "engine/timeline/TimelineAsset.h"
#include "engine/ui/Button.h"
#include "game/cutscenes/TimelineController.h"
#include "game/cutscenes/TimelineEvents.h"
#include "game/cutscenes/TimelineHandler.h"
#include "game/cutscenes/TimelineManager.h"
#include "tests/game/cutscenes/CutsceneTestWorld.h"
#include <glm/gtx/norm.hpp>

using cutscene_test::House;
using cutscene_test::HouseText;
using cutscene_test::kFrame;
using cutscene_test::WriteTimeline;

namespace {

// Both cut-scenes last 12 s; each switches its own events object on for the whole of it.
void WriteCutscenes() {
    // The clip's end at 12 s sets the length that the skip times are measured back from. The tests
    // write these files before making a house, so they are in the folder when a timeline is played
    // by name.
    WriteTimeline("Intro", R"({"tracks": [{"type": "Activation", "target": "Rig/IntroEvents", "clips": [{"start": 0, "end": 12}]}]})");
    WriteTimeline("Outro", R"({"tracks": [{"type": "Activation", "target": "Rig/OutroEvents", "clips": [{"start": 0, "end": 12}]}]})");
}

// Tells which asset the director holds, not whether it is running; tests that care about that
// check State() as well.
std::string Playing(const House& h) {
    const engine::TimelineAsset* asset = h.Director().Asset();
    return asset ? asset->Name() : "(nothing)";
}

// Counts messages equal to the whole line, not ones that merely contain it. Each house clears the
// history, so the count starts at the latest one.
int LogLines(const std::string& line) {
    int n = 0;
    for (const engine::LogEntry& e : engine::Log::History()) n += e.message == line;
    return n;
}

} // namespace

// The list has two entries, so index 5 falls back to entry 1, while -1 is refused and leaves the
// director without an asset. A new house per case keeps an asset from one case out of the next.
TEST(TimelineManager, TheIndexPicksTheListEntryAndPastTheEndTheLast) {
    WriteCutscenes();
    struct Case {
        int index;
        const char* plays;
    };
    for (const Case c : {Case{0, "Intro"}, Case{1, "Outro"}, Case{5, "Outro"}, Case{-1, "(nothing)"}}) {
        House h;
        game::TimelineManager::Instance()->PlayFromTimelines(c.index);
        EXPECT_EQ(Playing(h), c.plays) << "index " << c.index;
    }
    {
        House h;
        auto& c = h.Object("Rig").AddComponent<game::TimelineController>();
        // LEVEL01 and Level1 are different values: LEVEL01 selects entry 1, the Outro, and Level1
        // selects entry 0, the Intro.
        c.Cutscene = game::Cutscene::LEVEL01;
        c.Play();
        EXPECT_EQ(Playing(h), "Outro") << "a controller's LEVEL01 is entry 1";
    }
    {
        House h;
        // With no entries there is no last one to fall back to, so this case needs handling apart
        // from an index that is too large.
        game::TimelineManager::Instance()->Custscens.clear();
        game::TimelineManager::Instance()->PlayFromTimelines(game::Cutscene::Level1);
        EXPECT_EQ(Playing(h), "(nothing)") << "an empty list plays nothing";
    }
}

// Starting a cut-scene binds the shared button anew. The test starts several in a row, then checks
// that one press performs one skip with the margin of whoever started last.
TEST(TimelineManager, TheSkipButtonRunsOneSkipPerPressForTheCutsceneStartedLast) {
    WriteCutscenes();
    House h;
    game::TimelineManager& manager = *game::TimelineManager::Instance();
    engine::Button& skip = h.Get<engine::Button>("Rig/Canvas/Skip");
    int presses = 0;
    h.Get<engine::Button>("Rig/Canvas/Skip").onClick.AddPersistent({}); // a scene entry without a target stays and does nothing
    manager.PlayFromTimelines(game::Cutscene::Level1);
    manager.PlayFromTimelines(game::Cutscene::LEVEL01);
    // The start that follows must drop this listener; `presses` staying at zero after the tap
    // confirms that it did.
    skip.onClick.AddListener([&] { ++presses; }); // someone else's listener, added after the last start
    manager.PlayFromTimelines(game::Cutscene::LEVEL01);
    EXPECT_EQ(skip.onClick.ListenerCount(), 1u) << "each start removes what code attached and attaches one skip";
    EXPECT_EQ(skip.onClick.PersistentCount(), 1u) << "the scene's own entries stay";
    h.Frames(30);
    // OutroEvents has no start list to show the button, so the test shows it by hand before
    // tapping it.
    h.Object("Rig/Canvas/Skip").SetActive(true);
    h.Tap("Rig/Canvas/Skip");
    EXPECT_EQ(presses, 0);
    // The manager skips to a tenth of a second before the end: 12 - 0.1 = 11.9. The time is exact
    // because the click lands in the tap's last frame, with no further step to move it on.
    EXPECT_DOUBLE_EQ(h.Director().Time(), 11.9);
    EXPECT_EQ(Playing(h), "Outro");

    // A controller playing its own timeline takes the button over, with its own margin.
    auto& controller = h.Object("Rig").AddComponent<game::TimelineController>();
    // The timeline is given by name here, so the manager's list and its order play no part.
    controller.OverideThisTimeline = "Intro";
    controller.SkipButton = &skip;
    controller.PlayThisTimeline(&h.Director());
    EXPECT_EQ(Playing(h), "Intro");
    // The director passed to the call is kept in the controller's own field, where its skip can
    // find it later.
    EXPECT_EQ(controller.playableDirector.Get(), &h.Director());
    h.Frames(5);
    h.Tap("Rig/Canvas/Skip");
    // The controller leaves a margin of 0.2 s: 12 - 0.2 = 11.8. Had the manager's skip stayed
    // bound and run last, the time would be 11.9.
    EXPECT_NEAR(h.Director().Time(), 11.8, 1e-9);
    // The controller's skip replaced the manager's instead of joining it, so the count is still
    // one.
    EXPECT_EQ(skip.onClick.ListenerCount(), 1u);

    // Without a skip button it says so and plays all the same.
    controller.SkipButton = nullptr;
    controller.OverideThisTimeline = "Outro";
    controller.PlayThisTimeline(&h.Director());
    EXPECT_EQ(LogLines("NoSkipButtton"), 1);
    EXPECT_EQ(Playing(h), "Outro");
}

TEST(TimelineManager, ASkipAtTwelveSecondsLandsAtElevenPointNineAndTheEndListFiresAtTheEnd) {
    WriteCutscenes();
    House h;
    h.Seconds(1.2);
    game::TimelineManager::Instance()->PlayFromTimelines(game::Cutscene::Level1);
    // Checked without stepping a frame: the timeline's first moment is applied within the call,
    // which switches IntroEvents on and runs its start list.
    EXPECT_TRUE(h.Object("Rig/Canvas/Skip").ActiveSelf()) << "the start list shows the skip button";
    h.Seconds(2.0);
    h.Tap("Rig/Canvas/Skip");
    EXPECT_DOUBLE_EQ(h.Director().Time(), 11.9);
    // The skip moves the time but stays inside the clip, which runs to 12 s, so the events object
    // remains on and its end list is still to come.
    EXPECT_TRUE(h.Object("Rig/IntroEvents").ActiveSelf());
    EXPECT_TRUE(h.Object("Rig/Canvas/Skip").ActiveSelf()) << "the end list has not fired yet";
    // The remaining 0.1 s takes six frames. After five the clip is still running; the sixth
    // reaches the end, switches IntroEvents off and so fires its end list.
    h.Frames(5);
    EXPECT_TRUE(h.Object("Rig/Canvas/Skip").ActiveSelf()) << "the last tenth of a second plays";
    h.Frames(1);
    EXPECT_FALSE(h.Object("Rig/IntroEvents").ActiveSelf());
    EXPECT_FALSE(h.Object("Rig/Canvas/Skip").ActiveSelf()) << "the end list fired with the end";
    EXPECT_EQ(h.Director().State(), engine::DirectorState::Stopped);
    EXPECT_EQ(LogLines("asdasdasd"), 1);
    // A press after the end changes nothing.
    game::TimelineManager::Instance()->SkipCutscene();
    h.Frames(2);
    // The late skip neither starts the director again nor brings back the finished cut-scene.
    EXPECT_EQ(h.Director().State(), engine::DirectorState::Stopped);
}

// Holds the stick for the whole cut-scene and after it, so the same input that must do nothing
// during cut-scene mode is what moves the cat once control returns.
TEST(TimelineManager, CutsceneModeTakesThePlayerAndTheControlsAwayAndGivesThemBack) {
    WriteCutscenes();
    House h;
    // Lets the controls fade in fully first, so that the later values measure a fade down from 1.
    h.Seconds(1.2);
    ASSERT_FLOAT_EQ(h.ControlsAlpha(), 1.0f);
    const glm::vec3 start = h.Object("Cat").GetNode().Position();
    // Fetched while the cat is visible and used again after it is hidden; hiding an object keeps
    // its components, so the reference stays good.
    auto& animator = h.Get<engine::Animator>("Cat");
    ASSERT_EQ(animator.ControllerName(), "Cat");

    game::TimelineManager::Instance()->PlayFromTimelines(game::Cutscene::Level1);
    EXPECT_FALSE(h.Object("Cat").ActiveSelf()) << "the character is hidden";
    EXPECT_FALSE(h.Reader().CanControl);
    EXPECT_TRUE(h.Get<game::UIManager>("HUD").isFocus);
    EXPECT_EQ(animator.ControllerName(), "") << "its state machine is detached";
    const auto stick = [&] { h.HoldStick(1.0f, 1.0f); };
    // Half a second falls in the middle of the fade, so the value has to lie strictly between 0
    // and 1.
    h.Seconds(0.5, stick);
    EXPECT_GT(h.ControlsAlpha(), 0.0f) << "the controls fade, they do not vanish";
    EXPECT_LT(h.ControlsAlpha(), 1.0f);
    // Brings the total to 1.05 s, just past the second the fade is allowed.
    h.Seconds(0.55, stick);
    EXPECT_FLOAT_EQ(h.ControlsAlpha(), 0.0f) << "gone within a second";
    h.Seconds(3.0, stick);
    EXPECT_LT(glm::distance(h.Object("Cat").GetNode().Position(), start), 1e-4f) << "the joystick moves nothing";

    game::TimelineManager::Instance()->SkipCutscene();
    // The skip leaves 0.1 s to play, so 0.2 s is enough to reach the end and let cut-scene mode
    // hand everything back.
    h.Seconds(0.2, stick);
    EXPECT_EQ(h.Director().State(), engine::DirectorState::Stopped);
    EXPECT_TRUE(h.Object("Cat").ActiveSelf());
    EXPECT_TRUE(h.Reader().CanControl);
    EXPECT_FALSE(h.Get<game::UIManager>("HUD").isFocus);
    EXPECT_EQ(animator.ControllerName(), "Cat") << "its own state machine is back";
    // The controls began to return when the timeline ended during the previous step, so a further
    // second completes their fade and gives the cat time to walk.
    h.Seconds(1.0, stick);
    EXPECT_FLOAT_EQ(h.ControlsAlpha(), 1.0f) << "the controls have faded back in";
    EXPECT_GT(glm::distance(h.Object("Cat").GetNode().Position(), start), 0.2f) << "and the cat answers the joystick again";
}

// Drives the handler directly, without a timeline. The follower sits on a child object, so the
// handler has to reach below its own object to switch it.
TEST(TimelineHandler, BipedGroundFollowingIsOffForTheCutsceneAndBackAfterIt) {
    struct Case {
        const char* body;
        bool offDuring;
    };
    for (const Case c : {Case{"Biped", true}, Case{"Quadruped", false}}) {
        House h(HouseText(std::string(R"(, {"name": "Walker", "components": [{"type": "Animator", "fields": {"controller": "Cat"}},
            {"type": "TimelineHandler"}], "children": [{"name": "Feet", "components": [{"type": "GroundFollower", "fields": {"body": ")") +
                          c.body + R"("}}]}]})"));
        auto& handler = h.Get<game::TimelineHandler>("Walker");
        auto& feet = h.Get<engine::GroundFollower>("Walker/Feet");
        // The handler has noted the animator's controller by the end of the house's first frames.
        // It needs that name later, since the animator's own is empty during the cut-scene.
        EXPECT_EQ(handler.OwnStateMachine, "Cat");
        handler.IsTimeLine(true);
        h.Object("Walker").SetActive(false); // as cut-scene mode does, after handing it over
        // The biped's follower is off at this point, while the quadruped's stays on throughout.
        EXPECT_EQ(feet.Enabled(), !c.offDuring) << c.body;
        EXPECT_EQ(h.Get<engine::Animator>("Walker").ControllerName(), "");
        // Restoring has to work on an inactive object, because the hand-back comes before the
        // character is shown again.
        handler.IsTimeLine(false); // still hidden, as at the end of a cut-scene
        h.Object("Walker").SetActive(true);
        EXPECT_TRUE(feet.Enabled()) << c.body << ": back on after the cut-scene";
        EXPECT_EQ(h.Get<engine::Animator>("Walker").ControllerName(), "Cat");
    }
}
