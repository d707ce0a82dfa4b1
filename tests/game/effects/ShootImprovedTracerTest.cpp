// The skateboard's homing missiles on the real physics with the shipped missile, marker and explosion:
// shots take the targets of the shared list in order, hits switch them off, obstructions and expiry
// leave them on, the limit refuses a launch but not the effect and the shake, and every end of a
// missile is one explosion followed by the missile going away.
#include "engine/audio/AudioSource.h"
#include "engine/render/ParticleSystem.h"
#include "engine/vcam/VirtualCamera.h"
#include "game/camera/CameraShaker.h"
#include "game/effects/Improved_Tracer.h"
#include "game/effects/ShootImprovedTracer.h"
#include "game/effects/TracerFlight.h"
#include "game/progression/TargetChanger.h"
#include "tests/game/effects/EffectsTestWorld.h"
#include <gtest/gtest.h>

using effects_test::EffectsWorld;

namespace {

const char* const kHitLine = "The Tracer Has Been Termniated Successfully Hitting the Specified Target: <";
const char* const kExpiredLine = "The Tracer Has Been Termniated due to a Failure to Hit it's Target on Time";

/// A launcher 1 m up looking along +Z, three targets ahead of it (list order T0, T1, T2), a camera
/// with a shaker and the effect object. `extra` adds objects (walls).
std::string Range(const std::string& extra = "", const std::string& targets = R"(
      {"name": "T0", "position": [-3, 1, 12], "components": [{"type": "BoxCollider", "fields": {"size": [0.6, 0.6, 0.6]}}]},
      {"name": "T1", "position": [0, 1.5, 16], "components": [{"type": "BoxCollider", "fields": {"size": [0.6, 0.6, 0.6]}}]},
      {"name": "T2", "position": [4, 1, 14], "components": [{"type": "BoxCollider", "fields": {"size": [0.6, 0.6, 0.6]}}]})") {
    return R"({"objects": [
    {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 10], "components": [{"type": "BoxCollider", "fields": {"size": [30, 1, 60]}}]},
    {"name": "Targets", "components": [{"type": "TargetChanger", "fields": {"Targets": ["@Targets/T0", "@Targets/T1", "@Targets/T2"]}}],
     "children": [)" + targets + R"(]},
    {"name": "Cam", "position": [0, 2, -3], "components": [{"type": "VirtualCamera"}, {"type": "CameraShaker"}]},
    {"name": "MeWow", "components": [
      {"type": "ParticleSystem", "fields": {"playOnAwake": false, "looping": false, "duration": 0.5, "emissionRate": 0, "bursts": [[0, 10]]}},
      {"type": "AudioSource", "fields": {"clip": "meow", "playOnAwake": false}}]},
    {"name": "Launcher", "tag": "Shooter", "position": [0, 1, 0], "components": [{"type": "ShootImprovedTracer", "fields": {
      "Miss": "Missile", "Target_": "TargetMarker", "MissileLimit": 1, "ShakeOye": "@Cam:CameraShaker", "MeWowPartical": "@MeWow"}}]})" +
           extra + R"(
  ]})";
}

struct Range3 : EffectsWorld {
    explicit Range3(const std::string& extra = "") : EffectsWorld(Range(extra)) { Step(); }
    game::ShootImprovedTracer& Shooter() { return Get<game::ShootImprovedTracer>("Launcher"); }
    game::TargetChanger& List() { return Get<game::TargetChanger>("Targets"); }
    bool On(int i) { return Find("Targets/T" + std::to_string(i))->ActiveSelf(); }
    float ShakeGain() { return Get<engine::VirtualCamera>("Cam").Noise.AmplitudeGain; }
    int Flying() { return static_cast<int>(game::TracerFlight::InFlight().size()); }
};

} // namespace

TEST(ShootImprovedTracer, ThreeShotsSwitchOffTheThreeTargetsInListOrder) {
    Range3 r;
    for (int shot = 0; shot < 3; ++shot) {
        SCOPED_TRACE("shot " + std::to_string(shot));
        r.Shooter().Shoot();
        EXPECT_EQ(r.List().ShootCount, shot + 1);
        EXPECT_EQ(r.Shooter().SelectedObject.Get(), r.Find("Targets/T" + std::to_string(shot)));
        ASSERT_NE(r.Shooter().TargetObject.Get(), nullptr);
        EXPECT_EQ(r.Shooter().TargetObject->Parent(), r.Find("Targets/T" + std::to_string(shot))) << "the marker rides on its target";
        EXPECT_TRUE(EffectsWorld::LogCount("You Selected T" + std::to_string(shot) + ", A Tracking Missile Has Been Deployed."));
        r.Step();
        EXPECT_EQ(r.Shooter().MissileCount, 1);
        // Until the hit, the earlier targets are off and the later ones on.
        double t = 0;
        while (r.On(shot) && t < 4) {
            r.Step();
            t += r.frame;
        }
        EXPECT_FALSE(r.On(shot)) << "its missile never got there";
        for (int other = shot + 1; other < 3; ++other) EXPECT_TRUE(r.On(other));
        EXPECT_EQ(EffectsWorld::LogCount(kHitLine + std::string("T") + std::to_string(shot) + ">"), 1);
        r.Seconds(1.1); // the missile goes a second after its end
        EXPECT_EQ(r.Flying(), 0);
        EXPECT_EQ(r.CountNamed("TargetMarker"), 0) << "the marker goes with its missile";
    }
    EXPECT_EQ(EffectsWorld::LogCount("Obstructed"), 0);
}

TEST(ShootImprovedTracer, WithALimitOfOneASecondPressLaunchesNothingButTheShakeAndTheEffectStillFollow) {
    Range3 r;
    const double t0 = r.world.GetClock().Time();
    const auto until = [&](double t) {
        while (r.world.GetClock().Time() < t0 + t - 1e-9) r.Step();
    };
    const float shaking = r.Get<game::CameraShaker>("Cam").DefaultShakeAmplitude;
    r.Shooter().Shoot();
    until(0.95);
    ASSERT_EQ(r.Flying(), 1);
    r.Shooter().Shoot(); // while the first still flies
    EXPECT_EQ(r.List().ShootCount, 1) << "the refused press uses no target up";
    r.Step();
    EXPECT_EQ(r.Flying(), 1);
    EXPECT_EQ(EffectsWorld::LogCount("A Tracking Missile Has Been Deployed."), 1);

    // Each press brings a shake of 0.8 s one second later (game time), and the effect.
    EXPECT_LT(r.ShakeGain(), shaking) << "not before the second";
    EXPECT_FALSE(r.Get<engine::ParticleSystem>("MeWow").IsPlaying());
    until(1.05);
    EXPECT_FLOAT_EQ(r.ShakeGain(), shaking) << "the first press's shake";
    EXPECT_TRUE(r.Get<engine::ParticleSystem>("MeWow").IsPlaying());
    until(1.88);
    EXPECT_LT(r.ShakeGain(), shaking) << "the first shake is over";
    until(2.0);
    EXPECT_FLOAT_EQ(r.ShakeGain(), shaking) << "the refused press shakes the camera too";
}

TEST(ShootImprovedTracer, AnObstructedMissileSwitchesOffNothingAndExplodesOnce) {
    // A wall across the line to the first target.
    Range3 r(R"(,
    {"name": "Fence", "position": [0, 1, 6], "components": [{"type": "BoxCollider", "fields": {"size": [12, 4, 0.3]}}]})");
    r.Shooter().Shoot();
    r.Seconds(2.5);
    EXPECT_TRUE(r.On(0)) << "the fence took the missile";
    EXPECT_EQ(EffectsWorld::LogCount("The Tracer Has Been Termniated Failing to Hit the Specified Target <T0> Because Fence "
                                     "Obstructed it's Path."),
              1);
    EXPECT_EQ(EffectsWorld::LogCount(kHitLine), 0);
    EXPECT_EQ(r.Flying(), 0);
    EXPECT_EQ(r.CountNamed("Explosion"), 0) << "the explosion has played and gone";
}

TEST(ShootImprovedTracer, AnExpiredMissileExplodesWhereItIsAndLeavesItsTargetOn) {
    // Only the first target, far out of reach within the missile's life.
    EffectsWorld w(Range("", R"(
      {"name": "T0", "position": [0, 1, 900], "components": [{"type": "BoxCollider"}]},
      {"name": "T1", "position": [2, 1, 900]}, {"name": "T2", "position": [4, 1, 900]})"));
    w.Step();
    w.Get<game::ShootImprovedTracer>("Launcher").Shoot();
    w.Step();
    ASSERT_NE(game::Improved_Tracer::instance.Get(), nullptr);
    const int life = game::Improved_Tracer::instance->TimeTillExpire;
    w.Seconds(life - 0.1);
    EXPECT_EQ(EffectsWorld::LogCount(kExpiredLine), 0);
    w.Seconds(0.2);
    EXPECT_EQ(EffectsWorld::LogCount(kExpiredLine), 1);
    EXPECT_EQ(w.CountNamed("Explosion"), 1) << "one explosion, where it gave up";
    const glm::vec3 boom = w.Find("Explosion")->GetNode().Position();
    EXPECT_GT(boom.z, 20.0f);
    EXPECT_LT(boom.z, 900.0f - 50.0f);
    w.Seconds(0.9);
    EXPECT_EQ(w.CountNamed("Explosion"), 1) << "a dying missile does not explode again every frame";
    EXPECT_EQ(EffectsWorld::LogCount(kExpiredLine), 1);
    EXPECT_TRUE(w.Find("Targets/T0")->ActiveSelf());
    EXPECT_TRUE(game::TracerFlight::InFlight().empty());
}

TEST(ShootImprovedTracer, AMissileWhoseMarkerIsGoneExplodesAndGoesInsteadOfFlyingOn) {
    Range3 r;
    r.Shooter().Shoot();
    r.Step(10);
    r.world.Destroy(r.Find("Targets/T0")); // the target and its marker go while the missile flies
    r.Step(2);
    EXPECT_EQ(r.CountNamed("Explosion"), 1);
    r.Seconds(1.1);
    EXPECT_EQ(r.Flying(), 0);
    EXPECT_EQ(r.CountNamed("Missile"), 0);
    EXPECT_EQ(EffectsWorld::LogCount(kHitLine), 0);
}

TEST(ShootImprovedTracer, AShotPastTheLastTargetLaunchesNothing) {
    Range3 r;
    for (int shot = 0; shot < 3; ++shot) {
        r.Shooter().Shoot();
        r.Seconds(3.5);
    }
    ASSERT_FALSE(r.On(0) || r.On(1) || r.On(2));
    r.Shooter().Shoot();
    r.Step();
    EXPECT_EQ(r.List().ShootCount, 3);
    EXPECT_EQ(r.Flying(), 0);
    EXPECT_EQ(EffectsWorld::LogCount("A Tracking Missile Has Been Deployed."), 3);
    EXPECT_EQ(EffectsWorld::LogCount("no target left for shot 4"), 1);
    r.Seconds(1.1);
    EXPECT_FLOAT_EQ(r.ShakeGain(), r.Get<game::CameraShaker>("Cam").DefaultShakeAmplitude) << "the press still shakes";
}
