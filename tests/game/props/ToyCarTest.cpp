// The toy car on a real body stepped by the physics: it drives forward with no input, "Horizontal"
// steers it, its body rolls with the steering and its wheels turn with its speed.
#include "game/props/Movement_Controler.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/game/props/PropsTestWorld.h"
#include <gtest/gtest.h>

using props_test::PropsWorld;
namespace Mathf = engine::Mathf;

namespace {

struct ToyCar {
    PropsWorld w;
    engine::GameObject& car = w.Object("ToyCar");
    engine::GameObject& body = w.Object("Body", {}, &car);
    engine::GameObject* wheels[5]{};
    engine::Rigidbody& rigi = car.AddComponent<engine::Rigidbody>();
    game::Movement_Controler* toy = nullptr;

    ToyCar() {
        rigi.mass = 0.4f;
        rigi.useGravity = false; // the floor is not what this is about
        car.AddComponent<engine::BoxCollider>().size = {0.2f, 0.1f, 0.3f};
        auto& c = car.AddComponent<game::Movement_Controler>();
        c.movementForwardSpeed = 2.0f;
        c.Tilt_Multiplier = 600.0f;
        c.Rotation_Multiplier = 10.0f;
        c.mesh.Reset(&body.GetNode());
        for (int i = 0; i < 5; ++i) {
            wheels[i] = &w.Object("Wheel" + std::to_string(i), {}, &car);
            c.Wheels.emplace_back(wheels[i]);
        }
        toy = &c;
        w.frame = 0.02; // one physics step per frame
    }
    void Steer(float h) { w.input.SetAxis(engine::Input::HorizontalAxis, engine::InputSource::Touchscreen, h); }
    float Heading() const { return Mathf::SignedAngle({0, 0, 1}, car.GetNode().Forward(), {0, 1, 0}); }
};

} // namespace

TEST(Movement_Controler, WithoutInputItSpeedsUpStraightAheadAndItsFrontWheelsAndBackWheelsTurn) {
    ToyCar t;
    t.w.Step(51); // start, then 50 steps: one second
    const glm::vec3 v = t.rigi.Velocity();
    EXPECT_NEAR(v.z, 2.0f, 0.1f) << "2 m/s after a second at 2 m/s2, whatever its 0.4 kg";
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
    EXPECT_NEAR(t.Heading(), 0.0f, 0.01f);
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(Mathf::Angle(t.wheels[i]->GetNode().LocalRotation(), glm::quat(1, 0, 0, 0)), 5.0f) << "wheel " << i;
    EXPECT_LT(Mathf::Angle(t.wheels[4]->GetNode().LocalRotation(), glm::quat(1, 0, 0, 0)), 1e-3f)
        << "only the first four wheels turn";
}

TEST(Movement_Controler, HorizontalSteersTheHeadingAndRollsTheBody) {
    ToyCar t;
    t.w.Step();
    t.Steer(1.0f);
    t.w.Step(5);
    EXPECT_GT(t.Heading(), 5.0f) << "steering right turns it right";
    EXPECT_NEAR(t.toy->lookVal, 50.0f, 10.01f) << "10 degrees of heading a step at full steering";
    EXPECT_NEAR(t.body.GetNode().LocalEulerAngles().z, 600.0f * 0.02f, 0.01f) << "the roll follows the steering";
    t.Steer(-1.0f);
    t.w.Step(12); // the heading lags behind lookVal: 20 % of the gap each step
    EXPECT_NEAR(t.toy->lookVal, -70.0f, 10.01f);
    EXPECT_LT(t.Heading(), -20.0f) << "and left turns it left";
    EXPECT_NEAR(t.body.GetNode().LocalEulerAngles().z, 360.0f - 12.0f, 0.01f);
    // Its velocity follows its nose: the push is along its forward each step.
    t.Steer(0.0f);
    t.w.Step(100);
    const glm::vec3 v = t.rigi.Velocity();
    EXPECT_GT(glm::dot(glm::normalize(v), t.car.GetNode().Forward()), 0.9f);
}

TEST(Movement_Controler, ReportsItsVelocityEveryPhysicsStep) {
    ToyCar t;
    t.w.Step();
    engine::Log::ClearHistory();
    t.w.Step(10);
    int lines = 0;
    for (const engine::LogEntry& e : engine::Log::History())
        if (e.level == engine::LogLevel::Info && e.message.rfind("Velocity = (", 0) == 0) ++lines;
    EXPECT_EQ(lines, 10);
}
