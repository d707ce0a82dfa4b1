// The street's speed zones on the shipped skateboard and the real physics: the fast zone gives the
// board five gears and a push, the slow zone takes it back to one gear, and the top speed follows.
#include "engine/vehicle/VehicleController.h"
#include "game/props/DefaultSpeed.h"
#include "game/props/SpeedTriggers.h"
#include "tests/game/effects/EffectsTestWorld.h"
#include <gtest/gtest.h>

using effects_test::EffectsWorld;

namespace {

/// A straight road along +X with the board at its west end, a fast zone, then a slow zone, and a zone
/// that only a "skate" may use (a ball rolls through it first).
const char* const kStreet = R"({"objects": [
  {"name": "Road", "layer": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [80, 1, 8]}}]},
  {"name": "Skateboard", "prefab": "Skateboard", "position": [-36, 0.07, 0], "rotation": [0, 90, 0],
   "overrides": [{"type": "VehicleController", "fields": {"engineOn": true}}]},
  {"name": "Fast", "layer": "Triggers", "position": [-20, 0.5, 0], "components": [
    {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 1, 2.8]}},
    {"type": "SpeedTriggers", "fields": {"Skate": "@Skateboard"}}]},
  {"name": "Slow", "layer": "Triggers", "position": [10, 0.5, 0], "components": [
    {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 1, 2.8]}},
    {"type": "DefaultSpeed", "fields": {"Skate": "@Skateboard"}}]}
]})";

} // namespace

// Drives the board through both zones and sorts each frame's speed by its x position. The fast
// volume spans x = -22 to -18 and the slow one 8 to 12; samples are taken only from half a metre
// outside those edges, so frames inside a zone do not blur the results.
TEST(SpeedZones, FiveGearsInTheFastZoneAndBackToOneInTheSlowOneWithTheTopSpeedFollowing) {
    EffectsWorld w(kStreet);
    auto& board = w.Get<engine::VehicleController>("Skateboard");
    const auto x = [&] { return w.Find("Skateboard")->GetNode().Position().x; };
    float before = 0, between = 0, after = 0;
    int gearsBetween = 0, topGearBetween = 0;
    bool boostsBetween = false;
    // Stops at the near edge of the slow zone, or after 60 s of game time so that a stuck board
    // cannot hang the test.
    while (x() < 8.0f && w.world.GetClock().Time() < 60) {
        w.Step();
        if (x() < -22.5f) before = std::max(before, board.CurrentSpeed());
        if (x() > -17.5f && x() < 0.0f) {
            between = std::max(between, board.CurrentSpeed());
            // The gear count and boosts keep their last sample, the state the board carries out of
            // the stretch, while speed and current gear keep their highest, since the gearbox
            // climbs on the way.
            gearsBetween = board.gears;
            topGearBetween = std::max(topGearBetween, board.Gear());
            boostsBetween = board.nitrous && board.turbo;
        }
    }
    // Fatal, because the checks below would judge stretches the board may never have reached.
    ASSERT_GT(x(), 8.0f) << "the board never got to the slow zone";
    EXPECT_LE(before, 10.3f) << "the starting profile: at most 10";
    EXPECT_GT(before, 9.0f);
    EXPECT_EQ(gearsBetween, 5);
    EXPECT_GE(topGearBetween, 4) << "the gearbox used the gears it was given";
    EXPECT_GT(between, 60.0f) << "the fast zone's push to 100, and a top far above the slow one";
    EXPECT_TRUE(boostsBetween);

    const double leftSlow = w.world.GetClock().Time();
    // The clock starts as the board reaches the slow zone, and six seconds must take it through
    // and beyond. As `after` begins at 0, the final check for more than 6 also proves that it got
    // past x = 12.5.
    while (w.world.GetClock().Time() < leftSlow + 6) {
        w.Step();
        if (x() > 12.5f) after = std::max(after, board.CurrentSpeed());
    }
    EXPECT_EQ(board.gears, 1) << "back to one gear";
    EXPECT_EQ(board.Gear(), 1);
    EXPECT_FALSE(board.nitrous || board.turbo);
    EXPECT_LE(after, 10.3f) << "the slow zone's limit holds the board again";
    EXPECT_GT(after, 6.0f);
    EXPECT_EQ(w.Find("Skateboard")->GetComponent<engine::VehicleController>()->WheelsOnGround(), 4);
}

// The crate and the ball both start inside the fast volume, which spans 2 m either way from the
// origin in x and z, while the board at x = -8 is 6 m short of it. Whatever happens to the board
// therefore comes from the other two.
TEST(SpeedZones, OnlyAColliderTaggedSkateSetsTheBoardAndTheSettingsGoToTheBoardWhoeverEnters) {
    EffectsWorld w(R"({"objects": [
      {"name": "Road", "layer": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 8]}}]},
      {"name": "Skateboard", "prefab": "Skateboard", "position": [-8, 0.07, 0], "rotation": [0, 90, 0]},
      {"name": "Ball", "position": [0, 0.3, -1.5], "components": [{"type": "SphereCollider", "fields": {"radius": 0.2}}, {"type": "Rigidbody"}]},
      {"name": "Crate", "tag": "skate", "position": [0, 0.3, 1.5], "components": [{"type": "BoxCollider", "fields": {"size": [0.3, 0.3, 0.3]}}, {"type": "Rigidbody"}]},
      {"name": "Fast", "layer": "Triggers", "position": [0, 0.5, 0], "components": [
        {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 1, 4]}},
        {"type": "SpeedTriggers", "fields": {"Skate": "@Skateboard"}}]}
    ]})");
    auto& board = w.Get<engine::VehicleController>("Skateboard");
    w.Step(5);
    EXPECT_EQ(board.gears, 5) << "the crate is tagged skate: the board, far away, got the fast profile";
    EXPECT_GT(board.CurrentSpeed(), 90.0f) << "and its push";
    // Puts the slow profile back by hand while crate and ball are still around the zone. If the
    // ball counted, or if merely staying inside applied the settings again, five more frames would
    // bring the five gears back.
    w.Get<engine::VehicleController>("Skateboard").ApplySettings(game::DefaultSpeed::kSlow);
    w.Step(5);
    EXPECT_EQ(board.gears, 1) << "the ball is not a skate: nothing more happened";
}
