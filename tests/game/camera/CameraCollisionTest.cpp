// The playing camera in the real house with its real physics: the cat walks from the kitchen through
// the door into the hall and along the hall's wall with the camera turned toward the wall, and every
// frame the camera must stand clear of every solid collider and move only a little.
#include "engine/core/LayerMask.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/vcam/FreeLookCamera.h"
#include "tests/game/progression/ProgressionSession.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

using progression_test::ProgressionSession;

struct Leg {
    const char* what;
    double seconds;
    float horizontal, vertical;
    float headingTo; // the rig's heading at the end of the leg, turned evenly over it
};

TEST(CameraCollision, WalkingThroughTheKitchenDoorAndAlongTheHallWallKeepsTheCameraOutOfEverySolid) {
    ProgressionSession s;
    // Level 1 (the cat in the kitchen at (3, 0, 5.3)), its guide already seen.
    s.Open("BabyHouseScene", {{"Activity", 1}, {"Unlock_level", 1}, {"G", 1}, {"C", 1}, {"cat0", 1}});
    s.StepSeconds(0.5);
    s.Tap("HUD/InfoPanel/Box/Buttons/GoBtn");
    s.StepSeconds(0.2);
    if (s.Shown("StoryUI/SkipBtn")) s.Tap("StoryUI/SkipBtn");
    s.StepSeconds(0.5);

    engine::World& world = s.Session().World();
    engine::Input& input = s.Session().Input();
    engine::PhysicsWorld& physics = *world.Service<engine::PhysicsWorld>();
    auto& rig = s.Get<engine::FreeLookCamera>("Cameras/PlayerFreeLook");
    engine::Node& camera = s.Find("Camera").GetNode();
    engine::Node& cat = s.Find("Characters/Cat").GetNode();
    ASSERT_NE(rig.CollideAgainst.value, 0u) << "the shipped rig keeps out of walls";

    // Walls, floors and furniture: what a camera inside would show from within.
    engine::LayerMask solids{0u};
    for (const char* layer : {"Default", "Ground", "Props"}) solids.value |= 1u << engine::Layers::NameToLayer(layer);
    constexpr float kNearPlane = 0.05f;
    constexpr float kMaxStep = 0.2f; // metres per frame at 60 frames a second

    // With heading 0 the stick is in world axes: Vertical -1 walks south (-Z), Horizontal -1 west.
    // At heading -90 the camera stands east of the cat looking west: Vertical -1 walks east, Horizontal -1 south.
    const std::vector<Leg> legs = {
        {"south, in line with the kitchen door", 1.6, 0.0f, -1.0f, 0.0f},
        {"west through the kitchen door into the hall", 5.5, -1.0f, 0.0f, 0.0f},
        {"south down the hall, past the door frame", 2.0, 0.0f, -1.0f, 0.0f},
        {"turning the camera toward the hall's east wall", 1.0, 0.0f, 0.0f, -90.0f},
        {"east, up against the wall the camera is behind", 1.5, 0.0f, -1.0f, -90.0f},
        {"south along the wall, pressed into it", 2.0, -1.0f, -0.3f, -90.0f},
    };

    input.SetButton(engine::Input::RunButton, engine::InputSource::Script, true);
    glm::vec3 last = camera.Position();
    float mostPulledIn = 0.0f;
    std::vector<engine::Collider*> inside;
    for (const Leg& leg : legs) {
        SCOPED_TRACE(leg.what);
        const int frames = static_cast<int>(leg.seconds / progression_test::kFrame + 0.5);
        const float headingFrom = rig.m_XAxis.Value;
        for (int f = 1; f <= frames; ++f) {
            input.BeginFrame();
            input.SetAxis(engine::Input::HorizontalAxis, engine::InputSource::Script, leg.horizontal);
            input.SetAxis(engine::Input::VerticalAxis, engine::InputSource::Script, leg.vertical);
            rig.m_XAxis.Value = headingFrom + (leg.headingTo - headingFrom) * static_cast<float>(f) / static_cast<float>(frames);
            s.Session().Frame(progression_test::kFrame);

            const glm::vec3 at = camera.Position();
            ASSERT_EQ(physics.OverlapSphere(at, kNearPlane, inside, solids, engine::QueryTriggers::Ignore), 0)
                << "the camera is inside " << inside.front()->GetGameObject().Name() << " at (" << at.x << ", " << at.y
                << ", " << at.z << "), the cat at (" << cat.Position().x << ", " << cat.Position().z << ")";
            const float step = glm::length(at - last);
            EXPECT_LT(step, kMaxStep) << "the camera jumped at (" << at.x << ", " << at.y << ", " << at.z << ")";
            last = at;
            mostPulledIn = std::max(mostPulledIn, rig.WantedDistance() - rig.CurrentDistance());
        }
    }
    input.SetButton(engine::Input::RunButton, engine::InputSource::Script, false);

    // The walk went where it was meant to: through the door, then south along the hall's east wall.
    EXPECT_LT(cat.Position().x, 0.95f) << "the cat never got into the hall";
    EXPECT_GT(cat.Position().x, 0.4f) << "the cat is not by the hall's east wall";
    EXPECT_LT(cat.Position().z, 3.5f) << "the cat did not walk along the wall";
    EXPECT_GT(mostPulledIn, 0.5f) << "the walls never made the camera come in: the walk tested nothing";
}

} // namespace
