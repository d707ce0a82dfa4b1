// The free-look rig kept out of solid colliders: a wall between the rig's place and its target.
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/vcam/VcamTestWorld.h"
#include <vector>

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A rig on its middle orbit (2.5 up, 3 out) round a target at the origin, kept out of the default layer.
struct WalledRig {
    engine::World world;
    engine::PhysicsWorld physics{world};
    engine::VirtualCameraSystem cameras{world};
    engine::GameObject& brainObject = world.BaseScene().CreateObject("RenderCamera");
    engine::CameraBrain& brain = brainObject.AddComponent<engine::CameraBrain>();
    engine::GameObject& target = world.BaseScene().CreateObject("Target");
    engine::FreeLookCamera& rig = world.BaseScene().CreateObject("Rig").AddComponent<engine::FreeLookCamera>();

    WalledRig() {
        rig.Follow = &target.GetNode();
        rig.LookAt = &target.GetNode();
        rig.PositionDamping = 0.0f;
        rig.m_XAxis.InputAxisName.clear();
        rig.m_YAxis.InputAxisName.clear();
        rig.CollideAgainst = engine::LayerMask{1u};
    }
    /// A slab 0.1 thick across z = `z`, from x0 to x1 and 6 m high.
    engine::GameObject& Wall(float z, float x0, float x1) {
        engine::GameObject& o = world.BaseScene().CreateObject("Wall");
        o.GetNode().SetPosition({(x0 + x1) * 0.5f, 3.0f, z});
        o.AddComponent<engine::BoxCollider>().size = {x1 - x0, 6.0f, 0.1f};
        physics.SyncTransforms();
        return o;
    }
    glm::vec3 Camera() const { return rig.GetNode().Position(); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Frame(kFrame);
    }
};

} // namespace

TEST(VcamFreeLookCollision, AWallInTheWayPullsTheCameraInAtOnceAndItEasesBackOutWhenTheWallGoes) {
    WalledRig w;
    engine::GameObject& wall = w.Wall(-1.5f, -2.0f, 2.0f);
    w.Step();
    const float wanted = w.rig.WantedDistance();
    EXPECT_NEAR(wanted, std::sqrt(2.5f * 2.5f + 3.0f * 3.0f), 1e-3f);
    EXPECT_GT(w.Camera().z, -1.45f) << "the camera stands in front of the wall from the first frame";
    EXPECT_LT(w.rig.CurrentDistance(), wanted * 0.6f);
    // The view keeps the rig's direction while the wall holds the camera in.
    const glm::vec3 forward = w.rig.GetNode().Forward();
    EXPECT_NEAR(forward.z, 3.0f / wanted, 1e-3f);

    wall.SetActive(false);
    const float pulledIn = w.rig.CurrentDistance();
    w.Step();
    EXPECT_GT(w.rig.CurrentDistance(), pulledIn) << "going out once the way is clear";
    EXPECT_LT(w.rig.CurrentDistance(), wanted - 0.5f) << "eased, not at once";
    w.Step(120);
    EXPECT_NEAR(w.rig.CurrentDistance(), wanted, 0.01f);
}

TEST(VcamFreeLookCollision, SwingingPastTheEndOfAWallTheCameraGoesRoundItNeverThroughIt) {
    // The wall covers the rig's path from heading 0 round to -90 (x 0.3 to 3, 1.5 behind the target).
    for (float swing : {60.0f, 240.0f}) { // degrees per second: an easy turn and a fling
        SCOPED_TRACE("swing " + std::to_string(swing));
        WalledRig w;
        w.Wall(-1.5f, 0.3f, 3.5f);
        w.rig.m_XAxis.Value = 90.0f;
        w.Step();
        std::vector<engine::Collider*> inside;
        bool blocked = false;
        int cuts = 0;
        glm::vec3 last = w.Camera();
        while (w.rig.m_XAxis.Value > -90.0f) {
            w.rig.m_XAxis.Value -= swing * static_cast<float>(kFrame);
            w.Step();
            const glm::vec3 at = w.Camera();
            ASSERT_EQ(w.physics.OverlapSphere(at, 0.05f, inside), 0) << "inside the wall at heading " << w.rig.m_XAxis.Value;
            // Carried round the wall's end onto its far side, the camera cuts back into sight (at most
            // once); every other frame it travels.
            if (w.rig.CutBackIntoSight()) {
                ++cuts;
                EXPECT_GT(at.z, -1.45f) << "the cut lands on the target's side";
                last = at;
                continue;
            }
            if ((last.z < -1.5f) != (at.z < -1.5f)) { // crossed the wall's plane: only past its end
                const float crossX = last.x + (at.x - last.x) * (-1.5f - last.z) / (at.z - last.z);
                ASSERT_LT(crossX, 0.3f) << "through the wall from (" << last.x << ", " << last.z << ") to (" << at.x << ", " << at.z << ")";
            }
            // Never more than the rig's own swing (3 m round) plus the correction's limit in a frame.
            EXPECT_LT(glm::length(at - last), glm::radians(swing) * 3.0f * kFrame + w.rig.CorrectionSpeed * kFrame + 1e-3f);
            last = at;
            blocked = blocked || w.rig.CurrentDistance() < w.rig.WantedDistance() - 0.5f;
        }
        EXPECT_TRUE(blocked) << "the wall never held the camera in";
        EXPECT_LE(cuts, 1);
        w.Step(180);
        EXPECT_LT(w.Camera().z, 0.5f);
        EXPECT_GT(w.Camera().x, 0.3f);
    }
}

TEST(VcamFreeLookCollision, ACameraLeftOnTheFarSideOfAWallCutsBackToTheCatsSide) {
    // A door closing between the cat and the camera: travelling round cannot bring the ball back
    // through it, so after a moment the camera cuts to the cat's side. With no cut it stays behind.
    for (const float cut : {0.3f, 1000.0f}) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " s");
        WalledRig w;
        w.rig.LostSightCut = cut;
        w.Step(10);
        ASSERT_LT(w.Camera().z, -2.5f) << "the camera starts 3 m behind the target";
        engine::GameObject& door = w.Wall(-1.5f, -2.0f, 2.0f);
        door.SetActive(false);
        w.Step();
        door.SetActive(true);
        w.physics.SyncTransforms();
        int hiddenFrames = 0;
        for (int i = 0; i < 60; ++i) {
            w.Step();
            if (w.Camera().z < -1.5f) ++hiddenFrames;
        }
        if (cut < 1.0f) {
            EXPECT_GT(w.Camera().z, -1.45f) << "back on the target's side of the door";
            EXPECT_LE(hiddenFrames, static_cast<int>(cut / kFrame) + 2) << "it waits only the cut's time";
        } else {
            EXPECT_LT(w.Camera().z, -1.5f) << "the fault this guards: the ball stays behind the door";
        }
    }
}
