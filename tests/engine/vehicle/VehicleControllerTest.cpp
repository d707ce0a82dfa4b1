// The vehicle on the real physics: standing on its springs, the engine through its gears, steering,
// brakes, and what each of the seven settings does to the ride.
#include "engine/input/Input.h"
#include "engine/vehicle/VehicleController.h"
#include "tests/engine/physics/PhysicsTestScene.h"
#include <gtest/gtest.h>

using namespace engine;

namespace {

/// A long flat road and a small four-wheeled board facing +Z, as a skateboard is built.
struct Road {
    physics_test::PhysicsScene s;
    Input input;
    VehicleController* vehicle = nullptr;
    GameObject* board = nullptr;

    // Builds the road from three boxes laid end to end, 70 long and centred at z = 20, 90 and 160,
    // with their tops at y = 0. `tune` runs before the controller is attached, so a test's
    // settings are in place when the component joins the board.
    explicit Road(const std::function<void(VehicleController&)>& tune = {}) {
        // The world is given the address of the member, so what Hold sets later is seen by the
        // vehicle without registering the input again.
        s.world.SetService<Input>(&input);
        // Boxes about as long as the street's road: the simulation's ray test loses precision on much longer ones.
        for (int i = 0; i < 3; ++i) s.Box("Road" + std::to_string(i), {0, -0.5f, 70.0f * float(i) + 20.0f}, {10, 1, 70});
        board = &s.Object("Board", {0, 0.11f, 0});
        auto deck = std::make_unique<BoxCollider>();
        deck->size = {0.22f, 0.04f, 0.7f};
        board->Attach(std::move(deck));
        physics_test::PhysicsScene::Body(*board, 4.0f);
        board->GetComponent<Rigidbody>()->angularDrag = 0.5f;
        auto v = std::make_unique<VehicleController>();
        // The wheels go in side by side of the board: for each x first the rear one (z = -0.25),
        // then the front one.
        for (float x : {-0.08f, 0.08f})
            for (float z : {-0.25f, 0.25f}) {
                GameObject& wheel = s.Object("Wheel", {x, 0.11f - 0.07f, z}, 0, board);
                v->wheels.emplace_back(&wheel.GetNode());
            }
        v->wheelRadius = 0.035f;
        if (tune) tune(*v);
        vehicle = &static_cast<VehicleController&>(board->Attach(std::move(v)));
    }
    // Rounds to the nearest whole step. Plain truncation would lose a step whenever the division
    // lands just under a whole number.
    void Seconds(float t) { s.Steps(static_cast<int>(t / physics_test::kStep + 0.5f)); }
    glm::vec3 Position() const { return board->GetNode().Position(); }
    // The value stays on the axis until a later call changes it, so releasing a control means
    // holding it at 0.
    void Hold(AxisId axis, float value) { input.SetAxis(axis, InputSource::Script, value); }
};

} // namespace

TEST(VehicleController, StandsOnItsSpringsAndRollsNowhereWithoutThrottle) {
    Road road;
    road.Seconds(2.0f);
    EXPECT_EQ(road.vehicle->WheelsOnGround(), 4);
    // At rest the deck hangs on the springs: sag g / (4 x stiffness) below full length.
    const float restY = 0.035f + 0.07f - 9.81f / (4 * road.vehicle->suspensionStiffness);
    // The expected sag has no mass in it, so the stiffness counts per unit of the board's mass.
    EXPECT_NEAR(road.Position().y, restY, 0.01f);
    EXPECT_NEAR(road.Position().z, 0.0f, 0.01f);
    EXPECT_NEAR(road.board->GetNode().Up().y, 1.0f, 1e-3f);
    EXPECT_LT(std::abs(road.vehicle->CurrentSpeed()), 0.05f);
}

TEST(VehicleController, GearsCarryItToTheTopSpeedOfTheLastOne) {
    Road road([](VehicleController& v) {
        // Far above what five gears can reach here, so the gearing and not this cap sets the final
        // speed.
        v.maxSpeed = 200;
        v.gears = 5;
        v.maxEngineRPM = 300;
        v.engineTorque = 300;
    });
    road.Hold(Input::VerticalAxis, 1.0f);
    std::vector<int> gears;
    for (int i = 0; i < 40; ++i) {
        road.Seconds(0.5f);
        // Records a gear only when it differs from the last one seen. A shift down would add an
        // extra entry, and a gear held for less than the half second between samples could be
        // missed; both would fail the comparison below.
        if (gears.empty() || gears.back() != road.vehicle->Gear()) gears.push_back(road.vehicle->Gear());
    }
    EXPECT_EQ(gears, (std::vector<int>{1, 2, 3, 4, 5})) << "up through the gears one by one, never down";
    // Revs times 0.05 give first gear's top, and each further gear multiplies it by 1.4: 15 x
    // 1.4^4 is about 57.6.
    const float top = 300 * 0.05f * std::pow(1.4f, 4.0f);
    EXPECT_NEAR(road.vehicle->TopSpeed(), top, 1e-3f);
    EXPECT_NEAR(road.vehicle->CurrentSpeed(), top, 0.04f * top) << "the limiter in top gear holds it there";
    EXPECT_NEAR(road.Position().x, 0.0f, 0.05f) << "it drove straight";
    EXPECT_GT(road.vehicle->EngineRPM(), 0.9f * 300);
    // The limiter may overshoot a little: up to 309 revs pass for a limit of 300.
    EXPECT_LE(road.vehicle->EngineRPM(), 300 * 1.03f);
}

TEST(VehicleController, EachSettingChangesTheRide) {
    // Speeds in speed units after `seconds` of full throttle from rest, against the same board with the
    // starting profile (10 max, 1 gear, 250 rpm, 200 torque).
    struct Case {
        const char* what;
        std::function<void(VehicleController&)> tune;
        float seconds;
        bool boost; // hold the nitrous button
        float low, high; // the speed reached
    };
    const float firstGearTop = 250 * 0.05f; // 12.5: the cap of 10 binds first
    // The expected speeds follow from the gearing. Three gears give 12.5 x 1.4^2 = 12.5 x 1.96 =
    // 24.5, so 23.3 to 25.0 passes; 300 revs in one gear give 300 x 0.05 = 15. These rows raise
    // the maximum speed to 200 so that it does not bind first.
    const Case cases[] = {
        {"the starting profile tops out at its maximum speed", {}, 8, false, 9.6f, 10.2f},
        {"a lower maximum speed", [](VehicleController& v) { v.maxSpeed = 6; }, 8, false, 5.6f, 6.2f},
        {"a high maximum speed leaves the limiter of first gear", [](VehicleController& v) { v.maxSpeed = 200; }, 8, false,
         0.95f * firstGearTop, 1.02f * firstGearTop},
        {"more gears go faster",
         [](VehicleController& v) { v.maxSpeed = 200; v.gears = 3; }, 12, false, 0.95f * firstGearTop * 1.96f, 1.02f * firstGearTop * 1.96f},
        {"more revs go faster", [](VehicleController& v) { v.maxSpeed = 200; v.maxEngineRPM = 300; }, 8, false,
         0.95f * 15.0f, 1.02f * 15.0f},
        // Acceleration: speeds after one second, well below any limit.
        {"the starting torque", [](VehicleController& v) { v.maxSpeed = 200; v.gears = 5; v.maxEngineRPM = 300; }, 1, false, 0, 100},
    };
    for (const Case& c : cases) {
        // A new road for each case, so no speed or gear carries over from the one before.
        Road road(c.tune);
        road.Hold(Input::VerticalAxis, 1.0f);
        road.Seconds(c.seconds);
        const float speed = road.vehicle->CurrentSpeed();
        EXPECT_GE(speed, c.low) << c.what;
        EXPECT_LE(speed, c.high) << c.what;
    }
    // Pull: the distance covered in the first three seconds from rest, against the fast profile's gears.
    struct Pull {
        const char* what;
        std::function<void(VehicleController&)> tune;
        bool boost;      // hold the nitrous button
        float atLeast;   // times the baseline's distance
        float atMost;
    };
    const auto fast = [](VehicleController& v) { v.maxSpeed = 200; v.gears = 5; v.maxEngineRPM = 300; };
    // The baseline has to stay the first row, because the loop takes its distance as the measure
    // for the others. Several rows call `fast` through a reference, so it must outlive this table.
    const Pull pulls[] = {
        {"the baseline", fast, false, 1.0f, 1.0f},
        {"more torque pulls harder", [&](VehicleController& v) { fast(v); v.engineTorque = 300; }, false, 1.15f, 2.0f},
        {"turbo pulls harder", [&](VehicleController& v) { fast(v); v.turbo = true; }, false, 1.05f, 2.0f},
        {"nitrous pulls harder while its button is held", [&](VehicleController& v) { fast(v); v.nitrous = true; }, true, 1.15f, 2.0f},
        {"nitrous does nothing while the button is up", [&](VehicleController& v) { fast(v); v.nitrous = true; }, false, 0.99f, 1.01f},
        {"the button does nothing without nitrous", fast, true, 0.99f, 1.01f},
    };
    float baseline = 0;
    for (const Pull& p : pulls) {
        Road road(p.tune);
        road.Hold(Input::VerticalAxis, 1.0f);
        if (p.boost) road.input.SetButton(road.input.Button("Boost"), InputSource::Script, true);
        road.Seconds(3);
        const float distance = road.Position().z;
        // Zero means not measured yet. The first row therefore becomes its own baseline and meets
        // its bounds of exactly 1.0.
        if (baseline == 0) baseline = distance;
        EXPECT_GE(distance, p.atLeast * baseline) << p.what;
        EXPECT_LE(distance, p.atMost * baseline) << p.what;
    }
    // If the board never moved, all distances would be 0 and the ratios above would hold
    // trivially; this catches that case.
    EXPECT_GT(baseline, 5.0f);
}

TEST(VehicleController, SettingsSetTheSpeedAtOnceAndTheEngineHoldsItBackToItsTop) {
    Road road;
    road.Seconds(0.5f);
    road.Hold(Input::VerticalAxis, 1.0f);
    // The values are maximum speed, current speed, gears, maximum revs and torque, then the two
    // boost switches. By the gear formula the engine tops out near 57.6 without boosts, so a
    // current speed of 100 starts well above it and has to come down.
    road.vehicle->ApplySettings({200, 100, 5, 300, 300, true, true});
    road.Seconds(0.02f);
    EXPECT_NEAR(road.vehicle->CurrentSpeed(), 100, 3) << "the current speed is set on applying";
    road.Seconds(6);
    const float top = road.vehicle->TopSpeed();
    EXPECT_NEAR(road.vehicle->CurrentSpeed(), top, 0.05f * top) << "full throttle cannot hold more than the engine's top";
    road.vehicle->ApplySettings({10, 7, 1, 250, 200, false, false});
    // Read before any further step, so ApplySettings itself has to drop the gear; waiting for the
    // next update would be too late.
    EXPECT_EQ(road.vehicle->Gear(), 1) << "back to one gear";
    road.Seconds(0.02f);
    // The board was still running near its former top, so 7 shows that the new speed replaces the
    // old one instead of being approached slowly.
    EXPECT_NEAR(road.vehicle->CurrentSpeed(), 7, 0.5f);
}

TEST(VehicleController, SteersRightWithHorizontalAndBrakesWithVerticalBelowZero) {
    // The automatic throttle drives the board with the vertical axis untouched, which leaves that
    // axis free to act as the brake later on.
    Road road([](VehicleController& v) { v.autoThrottle = 1; });
    road.Seconds(3);
    road.Hold(Input::HorizontalAxis, 1.0f);
    road.Seconds(1.5f);
    EXPECT_GT(road.Position().x, 0.3f) << "it turned right";
    EXPECT_GT(road.board->GetNode().Forward().x, 0.3f);
    EXPECT_EQ(road.vehicle->WheelsOnGround(), 4) << "and stayed on its wheels";
    road.Hold(Input::HorizontalAxis, 0.0f);
    // A second of straight running after the turn, so the speed taken next is not measured in the
    // middle of steering.
    road.Seconds(1);
    const float before = road.vehicle->CurrentSpeed();
    road.Hold(Input::VerticalAxis, -1.0f);
    road.Seconds(1);
    EXPECT_LT(road.vehicle->CurrentSpeed(), 0.2f * before) << "full brake against the automatic throttle";

    road.Hold(Input::VerticalAxis, 0.0f);
    // Letting go of the brake alone would let the automatic throttle pull away again, so the
    // engine is switched off for the coasting check.
    road.vehicle->SetEngineOn(false);
    road.Seconds(3);
    // Coasting must end at rest; the drag that slows the board may not push it into rolling
    // backwards.
    EXPECT_GE(road.vehicle->CurrentSpeed(), -0.01f);
    EXPECT_LT(road.vehicle->CurrentSpeed(), 0.3f) << "with the engine off it rolls to a stop";
}
