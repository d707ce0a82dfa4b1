// The launchers aimed by a touch: the touch's hit point or the object under it becomes the aim, a
// missile flies there and is gone at once when it arrives or touches anything; the explosion goes
// after one play of its particles.
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "game/effects/Missile.h"
#include "game/effects/ShootObject.h"
#include "game/effects/ShootTracer.h"
#include "game/effects/Tracer.h"
#include "game/effects/TracerFlight.h"
#include "tests/game/effects/EffectsTestWorld.h"
#include <gtest/gtest.h>

using effects_test::EffectsWorld;

namespace {

/// A camera looking down +Z at a wall 10 m ahead, a launcher beside the camera and a marker tagged
/// "Target"; `launcher` is the launcher's component and missile prefab.
std::string Range(const std::string& launcher) {
    return R"({"objects": [
      {"name": "Camera", "tag": "MainCamera", "position": [0, 1, 0], "components": [{"type": "Camera"}]},
      {"name": "Wall", "position": [0, 1, 10], "components": [{"type": "BoxCollider", "fields": {"size": [20, 10, 0.2]}}]},
      {"name": "Crate", "position": [2, 1, 6], "components": [{"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}]},
      {"name": "Marker", "tag": "Target", "position": [0, 0, -5]},
      {"name": "Launcher", "tag": "Shooter", "position": [0, 0.5, 0], "components": [)" +
           launcher + R"(]}
    ]})";
}

struct Clicks : EffectsWorld {
    explicit Clicks(const std::string& launcher) : EffectsWorld(Range(launcher), PURRVALE_TEST_DATA "/content") {
        Step();
    }
    /// A finger down and up at a screen pixel.
    void Tap(glm::vec2 pixel) {
        input.BeginFrame();
        input.TouchDown(5, pixel);
        world.Frame(frame);
        input.BeginFrame();
        input.TouchUp(5);
        world.Frame(frame);
    }
    glm::vec2 PixelOf(const glm::vec3& point) {
        return glm::vec2(engine::Camera::Main(world)->WorldToScreenPoint(point));
    }
    int Flying() const { return static_cast<int>(game::TracerFlight::InFlight().size()); }
};

} // namespace

TEST(ShootObject, ATapPutsTheMarkerWhereItHitsAndTheMissileExplodesThereAndIsGoneAtOnce) {
    Clicks c(R"({"type": "ShootObject", "fields": {"Miss": "Dart", "MissileLimit": 1}})");
    c.Tap(c.PixelOf({-3, 1, 9.9}));
    const glm::vec3 marker = c.Find("Marker")->GetNode().Position();
    EXPECT_NEAR(marker.x, -3.0f, 0.05f);
    EXPECT_NEAR(marker.z, 9.9f, 0.05f) << "the marker moved to the wall where the tap hit it";
    EXPECT_EQ(c.Flying(), 1);
    c.Tap(c.PixelOf({3, 1, 9.9}));
    EXPECT_EQ(c.Flying(), 1) << "the limit of one refuses a second missile";
    EXPECT_NEAR(c.Find("Marker")->GetNode().Position().x, -3.0f, 0.05f) << "and leaves the marker";
    int puffs = 0;
    for (int i = 0; i < 240 && c.Flying() > 0; ++i) {
        c.Step();
        puffs = std::max(puffs, c.CountNamed("Puff"));
    }
    EXPECT_EQ(c.Flying(), 0);
    EXPECT_EQ(puffs, 1) << "one explosion";
    c.Seconds(0.6);
    EXPECT_EQ(c.CountNamed("Puff"), 0) << "gone after one play of its particles";
}

TEST(ShootTracer, TheMissileChasesTheObjectTappedAndKeepsItsLastAimWhenTheObjectGoes) {
    Clicks c(R"({"type": "ShootTracer", "fields": {"Miss": "Seeker", "MissileLimit": 1}})");
    c.Tap(c.PixelOf({2, 1, 5.5}));
    EXPECT_EQ(c.Get<game::ShootTracer>("Launcher").TargetObject.Get(), c.Find("Crate"));
    ASSERT_EQ(c.Flying(), 1);
    // The crate moves off to the side; the tracer follows it.
    c.Find("Crate")->GetNode().SetPosition({6, 1, 6});
    c.Step(10);
    game::Tracer* tracer = c.Find("Seeker")->GetComponent<game::Tracer>();
    ASSERT_NE(tracer, nullptr);
    EXPECT_NEAR(tracer->Target.x, 6.0f, 1e-4f);
    // The crate goes away: the tracer flies on at where it last was, and ends on arrival.
    c.world.Destroy(c.Find("Crate"));
    c.Step(2);
    EXPECT_NEAR(tracer->Target.x, 6.0f, 1e-4f);
    for (int i = 0; i < 240 && c.Flying() > 0; ++i) c.Step();
    EXPECT_EQ(c.Flying(), 0) << "it reached the crate's last place and exploded";
}

TEST(Missile, AnyContactOnTheWayEndsItButTriggersDoNot) {
    Clicks c(R"({"type": "ShootObject", "fields": {"Miss": "Dart", "MissileLimit": 1}})");
    // A trigger volume and then the crate stand between the launcher and the tapped spot behind them.
    c.Find("Crate")->GetNode().SetPosition({0, 0.5, 6});
    engine::GameObject& zone = c.scene->CreateObject("Zone");
    zone.GetNode().SetPosition({0, 0.5, 3});
    auto box = std::make_unique<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = {3, 3, 0.5f};
    zone.Attach(std::move(box));
    c.Step();
    c.Tap(c.PixelOf({0.05f, 1.2f, 9.9f}));
    ASSERT_EQ(c.Flying(), 1);
    glm::vec3 last{0.0f};
    for (int i = 0; i < 240 && c.Flying() > 0; ++i) {
        if (engine::GameObject* dart = c.Find("Dart")) last = dart->GetNode().Position();
        c.Step();
    }
    EXPECT_EQ(c.Flying(), 0);
    EXPECT_GT(last.z, 3.5f) << "the trigger stopped it";
    EXPECT_LT(last.z, 6.0f) << "it went through the crate";
}
