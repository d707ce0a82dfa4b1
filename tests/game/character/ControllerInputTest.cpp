// The input reader on the test floor's cat: stick to camera-relative move, walk/run, jump edges, control switch.
#include "game/camera/CameraManager.h"
#include "game/core/GameManager.h"
#include "tests/game/character/CharacterTestWorld.h"
#include <vector>

using character_test::TestFloor;
using engine::Input;

namespace {

// The real locomotion, noting every request it is handed.
class RecordingGroundMechanics : public game::GroundMechanics {
public:
    // One request as the reader sent it, stamped with the world's frame count so that tests can
    // tell which frame it came from.
    struct Call {
        glm::vec3 move;
        bool jump;
        uint64_t frame;
    };
    std::vector<Call> calls;
    // Notes the request, then passes it on unchanged, so the cat still walks and jumps as usual
    // while being recorded.
    void Move(glm::vec3 move, bool jump) override {
        calls.push_back({move, jump, GetWorld().FrameCount()});
        GroundMechanics::Move(move, jump);
    }
};

// The test floor whose cat has its locomotion swapped for the recording one, tuned the same.
struct RecordedCat : TestFloor {
    RecordingGroundMechanics* locomotion = nullptr;
    // Runs after TestFloor has loaded the scene, so the cat and its locomotion already exist, and
    // before any frame has been stepped.
    RecordedCat() {
        game::GroundMechanics& original = Locomotion();
        auto& recording = Cat().AddComponent<RecordingGroundMechanics>();
        recording.Character = original.Character;
        recording.IsAnimal = original.IsAnimal;
        recording.GroundMask = original.GroundMask;
        recording.ForwardMask = original.ForwardMask;
        recording.ForwarCastHeight = original.ForwarCastHeight;
        recording.ForwarCastDistance = original.ForwarCastDistance;
        // Destroyed only after its settings have been copied across, since they are read through
        // this reference.
        world.Destroy(&original);
        locomotion = &recording;
    }
    // Needs at least one recorded Move: back() on an empty vector is undefined, so step a frame
    // first.
    const RecordingGroundMechanics::Call& Last() const { return locomotion->calls.back(); }
};

// Compares each component on its own, so a failure names the axis that is off along with the case.
void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

} // namespace

TEST(ControllerInput, FindsTheViewThroughTheCameraManagersBrainAndItsOwnLocomotion) {
    RecordedCat t;
    t.Frame();
    // The lookups are checked after one frame. The second shows that the reader drives the
    // recording replacement and not the component it took over from, which the other tests here
    // depend on.
    EXPECT_EQ(t.Reader().m_Cam.Get(), &t.world.Find("Camera")->GetNode());
    EXPECT_EQ(t.Reader().m_Character.Get(), t.locomotion);
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning), 0);
}

TEST(ControllerInput, WalkIsHalfTheStickAndEachRunPressToggles) {
    RecordedCat t;
    t.v = 1.0f;
    struct Step {
        bool pressRun;
        glm::vec3 expected;
    };
    const Step steps[] = {
        {false, {0, 0, 0.5f}},  // walking from the start
        {false, {0, 0, 0.5f}},
        {true, {0, 0, 1.0f}},   // first press: run
        {false, {0, 0, 1.0f}},  // run mode holds without pressing
        {true, {0, 0, 0.5f}},   // second press: walk again
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        // Counting before and after the frame proves that exactly one Move was sent; without it,
        // Last could return an old request from an earlier step.
        const size_t before = t.locomotion->calls.size();
        if (steps[i].pressRun) t.Press(Input::RunButton);
        else t.Frame();
        ASSERT_EQ(t.locomotion->calls.size(), before + 1) << "one Move a frame, step " << i;
        ExpectVec(t.Last().move, steps[i].expected, "step " + std::to_string(i));
        EXPECT_FALSE(t.Last().jump) << "step " << i;
    }
}

// The expected values pin down how the view is flattened. Pitched down 45, the forward axis is (0,
// -0.71, 0.71); dropping y leaves a length of 0.71, yet the expected heading is a full (0, 0, 1),
// so it must be normalised again. Straight down nothing is left to normalise and forward becomes
// zero, while right still works. The diagonal keeps 0.5 on both axes, so its length is 0.71 and
// not cut to 0.5.
TEST(ControllerInput, MovesFollowTheCameraHeadingAndIgnoreItsPitch) {
    struct Case {
        const char* name;
        glm::vec3 cameraEuler;
        float h, v;
        glm::vec3 expectedMove;     // walk mode: half the stick
        glm::vec3 expectedForward;  // m_CamForward
    };
    const Case cases[] = {
        {"level along +z", {0, 0, 0}, 0, 1, {0, 0, 0.5f}, {0, 0, 1}},
        {"pitched down 45 along +z", {45, 0, 0}, 0, 1, {0, 0, 0.5f}, {0, 0, 1}},
        {"pitched down 45, stick right", {45, 0, 0}, 1, 0, {0.5f, 0, 0}, {0, 0, 1}},
        {"straight down, stick forward", {90, 0, 0}, 0, 1, {0, 0, 0}, {0, 0, 0}},
        {"straight down, stick right", {90, 0, 0}, 1, 0, {0.5f, 0, 0}, {0, 0, 0}},
        {"turned right 90", {0, 90, 0}, 0, 1, {0.5f, 0, 0}, {1, 0, 0}},
        {"full diagonal, behind the cat", {30, 0, 0}, 1, 1, {0.5f, 0, 0.5f}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        RecordedCat t;
        engine::GameObject& view = t.scene->CreateObject("View");
        view.GetNode().SetEulerAngles(c.cameraEuler);
        // Set before the first frame; the turned case only passes if the reader keeps this view
        // and does not replace it with the scene's camera.
        t.Reader().m_Cam = &view.GetNode();
        t.h = c.h;
        t.v = c.v;
        t.Frame();
        ExpectVec(t.Last().move, c.expectedMove, c.name);
        ExpectVec(t.Reader().m_CamForward, c.expectedForward, c.name);
    }
}

TEST(ControllerInput, WithoutACameraItWarnsOnceAndUsesTheWorldAxes) {
    // Built by hand rather than from TestFloor, so that no scene brings a camera along.
    engine::World world;
    engine::PhysicsWorld physics(world);
    engine::AnimationSystem animation(world);
    engine::Input input;
    world.SetService<engine::Input>(&input);
    engine::SceneManager scenes(world, engine::ContentPaths(PURRVALE_SOURCE_CONTENT));
    engine::Log::ClearHistory();
    world.BaseScene().CreateObject("GameManager").AddComponent<game::GameManager>();
    // Turned 30 degrees so that the two possible frames differ: half a stick to the cat's own
    // right would be about (0.43, 0, -0.25), while world right is (0.5, 0, 0).
    engine::GameObject* cat = scenes.Instantiate("Cat", glm::vec3(0.0f), engine::Mathf::Euler(0, 30, 0));
    ASSERT_TRUE(cat);
    auto& reader = *cat->GetComponent<game::ControllerInputManager>();
    // Several frames, because a warning repeated on each tick would be counted three times below.
    for (int i = 0; i < 3; ++i) {
        input.BeginFrame();
        input.SetAxis(Input::HorizontalAxis, engine::InputSource::Script, 1.0f);
        world.Frame(character_test::kFrame);
    }
    const std::string warning =
        "Warning: no main camera found. Third person character needs a Camera tagged \"MainCamera\", for camera-relative controls.";
    int seen = 0;
    for (const engine::LogEntry& e : engine::Log::History())
        if (e.level == engine::LogLevel::Warning && e.message == warning) {
            ++seen;
            EXPECT_EQ(e.context, "Cat");
        }
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(reader.m_Cam);
    ExpectVec(reader.m_Move, {0.5f, 0, 0}, "world right, whatever way the cat faces");
}

TEST(ControllerInput, JumpPressedWhileControlIsOffIsNeverRequested) {
    RecordedCat t;
    t.Frames(5);
    t.Reader().CanControl = false;
    t.v = 1.0f;
    // The stick is held forward as well, so the zero move that follows comes from the control
    // switch and not from an idle stick.
    t.Press(Input::JumpButton);
    ExpectVec(t.Last().move, {0, 0, 0}, "control off sends a zero move");
    EXPECT_FALSE(t.Last().jump);
    // Time passes with control off and again after it returns, so a press that had been stored for
    // later would show up as a jump in one of these calls.
    t.Frames(2);
    t.Reader().CanControl = true;
    t.Frames(3);
    // Covers every request since the start, not just the last.
    for (const auto& call : t.locomotion->calls) EXPECT_FALSE(call.jump) << "frame " << call.frame;
    EXPECT_TRUE(t.locomotion->m_IsGrounded);
    ExpectVec(t.Last().move, {0, 0, 0.5f}, "control back: the stick counts again");
}

TEST(ControllerInput, PressAndReleaseInOneFrameRequestsOneJump) {
    RecordedCat t;
    t.Frames(5);
    // The button is down and up again before the world steps, so a reader that only looked at
    // whether it is held could miss the press.
    t.Frame(Input::JumpButton, /*releaseInSameFrame=*/true);
    ASSERT_TRUE(t.Last().jump);
    const uint64_t jumpFrame = t.Last().frame;
    EXPECT_FLOAT_EQ(t.Body(t.Cat()).Velocity().y, t.locomotion->m_JumpPower) << "the request took the cat off at once";
    // A second frame is needed because the input holds the release back until now; neither that
    // nor a leftover m_Jump may ask for another jump.
    t.Frame();
    EXPECT_EQ(t.Last().frame, jumpFrame + 1);
    EXPECT_FALSE(t.Last().jump) << "the release held back to this frame is no new press";
    EXPECT_FALSE(t.Reader().m_Jump);
}

TEST(ControllerInput, HeldJumpIsRequestedOnlyInTheFrameItWentDown) {
    RecordedCat t;
    t.Frames(5);
    t.Frame(Input::JumpButton, /*releaseInSameFrame=*/false);
    EXPECT_TRUE(t.Last().jump);
    t.Frames(3);  // still held
    // The last three calls are the three held frames, as the reader sends one Move a frame.
    for (size_t i = t.locomotion->calls.size() - 3; i < t.locomotion->calls.size(); ++i)
        EXPECT_FALSE(t.locomotion->calls[i].jump) << "call " << i;
}

TEST(ControllerInput, ControlOffBringsTheCatToRestAndGivesItBack) {
    TestFloor t;
    t.v = 1.0f;
    t.Frames(60);
    game::GameManager* manager = game::GameManager::Instance();
    ASSERT_TRUE(manager);
    // Makes sure the manager holds this very reader, so the stop below is tested on the character
    // being measured.
    EXPECT_EQ(manager->Controller.Get(), &t.Reader());
    manager->SetControlls(false);
    // Gives the cat a moment to stop before its place is noted; the half second after that must
    // then add no movement.
    t.Frames(2);
    const float z = t.Cat().GetNode().Position().z;
    t.Frames(30);
    EXPECT_NEAR(t.Cat().GetNode().Position().z, z, 1e-4f) << "a zero move every frame stops the cat";
    EXPECT_TRUE(t.Locomotion().m_IsGrounded);
    manager->SetControlls(true);
    t.Frames(60);
    // A second at walking pace covers about half a metre, so 0.4 leaves room for getting up to
    // speed.
    EXPECT_GT(t.Cat().GetNode().Position().z, z + 0.4f);
}

TEST(ControllerInput, DisabledReaderLeavesTheBroadcastAndKeepsItsRunMode) {
    TestFloor t;
    t.Frame();
    game::GameManager* manager = game::GameManager::Instance();
    ASSERT_TRUE(manager);
    // Binds the same method and object as the reader's own registration, so Contains can look for
    // that one entry among the others.
    const auto entry = game::HandlerList::Bind<&game::ControllerInputManager::TickUpdate>(&t.Reader());
    EXPECT_TRUE(manager->m_TickUpdate.Contains(entry));
    // Kept as a baseline because the scene registers other tickers; the checks below look at the
    // change from it, not at a fixed number.
    const size_t registered = manager->m_TickUpdate.Count();  // the reader and the scene's other tickers
    // Run mode is switched on before disabling, so that its survival can be checked at the end.
    t.Press(Input::RunButton);
    ASSERT_TRUE(t.Reader().m_Run);
    t.Reader().SetEnabled(false);
    EXPECT_FALSE(manager->m_TickUpdate.Contains(entry));
    EXPECT_EQ(manager->m_TickUpdate.Count(), registered - 1);
    // The stick is pushed while the reader is off: a tick that still got through would move the
    // cat away from z 0.
    t.v = 1.0f;
    t.Frames(10);
    EXPECT_NEAR(t.Cat().GetNode().Position().z, 0.0f, 1e-4f) << "no ticks while disabled";
    t.Reader().SetEnabled(true);
    t.Frame();
    // Enabling must add exactly one entry back; a double registration would give one more than the
    // baseline and tick the reader twice a frame.
    EXPECT_EQ(manager->m_TickUpdate.Count(), registered) << "registered once again";
    EXPECT_TRUE(t.Reader().m_Run);
    // Full stick means run mode is really in use again; walking would give 0.5.
    EXPECT_NEAR(t.Reader().m_Move.z, 1.0f, 1e-5f);
}
