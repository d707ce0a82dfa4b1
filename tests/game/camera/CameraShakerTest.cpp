// Camera shakes on the free-look rig and on a single camera: gains, durations in game time, overlapping shakes.
#include "tests/game/camera/CameraTestWorld.h"
#include <array>
#include <nlohmann/json.hpp>

using camera_test::FramesFor;
using camera_test::House;

namespace {

struct Gains {
    float amplitude, frequency;
};

// Copies the gains of the three orbits, numbered 0 to 2, so the result is a snapshot that later
// frames do not change.
std::array<Gains, 3> RigGains(const House& h) {
    std::array<Gains, 3> out{};
    for (int rig = 0; rig < 3; ++rig) {
        const engine::PerlinNoise& n = h.Rig().RigNoise(rig);
        out[static_cast<size_t>(rig)] = {n.AmplitudeGain, n.FrequencyGain};
    }
    return out;
}

// All three orbits must carry the same pair. A shake that reached only some of them fails with the
// number of the orbit left out.
void ExpectRig(const House& h, Gains g, const std::string& when) {
    const auto gains = RigGains(h);
    for (int rig = 0; rig < 3; ++rig) {
        EXPECT_FLOAT_EQ(gains[static_cast<size_t>(rig)].amplitude, g.amplitude) << when << ", orbit " << rig;
        EXPECT_FLOAT_EQ(gains[static_cast<size_t>(rig)].frequency, g.frequency) << when << ", orbit " << rig;
    }
}

void ExpectSingle(const House& h, Gains g, const std::string& when) {
    const engine::PerlinNoise& n = h.Get<engine::VirtualCamera>("Closeup").Noise;
    EXPECT_FLOAT_EQ(n.AmplitudeGain, g.amplitude) << when;
    EXPECT_FLOAT_EQ(n.FrequencyGain, g.frequency) << when;
}

// Gains expected after the start step and again once a shake has ended.
constexpr Gains kIdle{0.1f, 1.0f};
// Gains expected from the shakes that are given only a duration.
constexpr Gains kDefaultShake{0.5f, 10.0f};

} // namespace

TEST(CameraShaker, StartsIdleAndFindsTheNoiseOfItsOwnCameraKind) {
    House h;
    // The noise starts at 1.0 and 1.0. Idle has the same frequency, so it is the amplitude
    // dropping to 0.1 that shows the start step has run.
    ExpectRig(h, {1.0f, 1.0f}, "before the start step");
    h.Begin();
    ExpectRig(h, kIdle, "after the start step");
    ExpectSingle(h, kIdle, "after the start step");
    const game::CameraShaker& rigShaker = h.Get<game::CameraShaker>("MainCamera");
    EXPECT_EQ(rigShaker._virtualCamera.Get(), &h.Rig());
    // Compares addresses, not values: the shaker must point at the rig's own noise, so that what
    // it writes reaches the camera.
    EXPECT_EQ(rigShaker._perlinTop, &h.Rig().RigNoise(engine::FreeLookCamera::TopRig));
    EXPECT_EQ(rigShaker._perlinMid, &h.Rig().RigNoise(engine::FreeLookCamera::MiddleRig));
    EXPECT_EQ(rigShaker._perlinBottom, &h.Rig().RigNoise(engine::FreeLookCamera::BottomRig));
    const game::CameraShaker& single = h.Get<game::CameraShaker>("Closeup");
    EXPECT_EQ(single._perlin, &h.Get<engine::VirtualCamera>("Closeup").Noise);
    // A shaker on a single camera fills only _perlin and leaves the orbit pointers null.
    EXPECT_EQ(single._perlinTop, nullptr);
}

TEST(CameraShaker, AShakeHoldsItsGainsForItsDurationInGameTime) {
    struct Case {
        const char* name;
        float timeScale;
        bool single;  // the single camera's shake instead of the rig's
        std::function<void(game::CameraShaker&)> shake;
        Gains gains;
    };
    const Case cases[] = {
        {"ShakeCamera", 1.0f, false, [](game::CameraShaker& s) { s.ShakeCamera(0.5f); }, kDefaultShake},
        {"Noise_Shake", 1.0f, false, [](game::CameraShaker& s) { s.Noise_Shake(0.5f); }, kDefaultShake},
        {"ShakeCamera_Custom", 1.0f, false, [](game::CameraShaker& s) { s.ShakeCamera_Custom(0.5f, 2.0f, 25.0f); }, {2.0f, 25.0f}},
        {"ShakeCamera at half speed", 0.5f, false, [](game::CameraShaker& s) { s.ShakeCamera(0.5f); }, kDefaultShake},
        {"Noise_Shake_virtual_Cam", 1.0f, true, [](game::CameraShaker& s) { s.Noise_Shake_virtual_Cam(0.5f); }, kDefaultShake},
        {"Noise_Shake_virtual_Cam at quarter speed", 0.25f, true,
         [](game::CameraShaker& s) { s.Noise_Shake_virtual_Cam(0.5f); }, kDefaultShake},
    };
    for (const Case& c : cases) {
        House h;
        h.Begin();
        // Set before the shake begins, so the whole duration runs at this speed.
        h.Manager().TimeScale(c.timeScale);
        c.shake(h.Get<game::CameraShaker>(c.single ? "Closeup" : "MainCamera"));
        const auto expect = [&](Gains g, const std::string& when) {
            if (c.single) ExpectSingle(h, g, std::string(c.name) + ", " + when);
            else ExpectRig(h, g, std::string(c.name) + ", " + when);
        };
        // Checked before any frame has passed: the gains are set by the call itself.
        expect(c.gains, "at once");
        // The duration counts game time, so 0.5 s at half speed takes as many frames as 1 s at
        // full speed, and at quarter speed as many as 2 s.
        const int frames = FramesFor(0.5, c.timeScale);
        // Stopping one frame short and then stepping once more pins the end to a single frame; a
        // shake that ends early or late fails one of the two checks.
        h.Frames(frames - 1);
        expect(c.gains, "a frame before the end");
        h.Frame();
        expect(kIdle, "at the end");
        // The other kind of camera was left alone throughout.
        if (c.single) ExpectRig(h, kIdle, c.name);
        else ExpectSingle(h, kIdle, c.name);
    }
}

TEST(CameraShaker, TheFirstShakeToFinishCalmsTheCamera) {
    House h;
    h.Begin();
    game::CameraShaker& shaker = h.Get<game::CameraShaker>("MainCamera");
    shaker.ShakeCamera(2.0f);
    h.Frames(FramesFor(1.0));
    ExpectRig(h, kDefaultShake, "1 s into the long shake");
    // Starts 1 s into the 2 s shake and lasts 0.5 s, so it ends at 1.5 s. The camera goes idle
    // then, although the first shake has 0.5 s left.
    shaker.ShakeCamera_Custom(0.5f, 1.5f, 30.0f);
    ExpectRig(h, {1.5f, 30.0f}, "the second shake's gains replace the first's");
    h.Frames(FramesFor(0.5) - 1);
    ExpectRig(h, {1.5f, 30.0f}, "just before 1.5 s");
    h.Frame();
    ExpectRig(h, kIdle, "at 1.5 s");
    // Runs on to 2.5 s, past the 2 s at which the first shake would have ended, to show that
    // neither its remainder nor its end changes the gains again.
    for (int i = 0; i < FramesFor(1.0); ++i) {
        h.Frame();
        ExpectRig(h, kIdle, "after 1.5 s, frame " + std::to_string(i));
    }
}

TEST(CameraShaker, AShakeOfTheOtherCameraKindDoesNothing) {
    House h;
    h.Begin();
    // Each call is made on a shaker of the wrong kind. The gains are checked at once and again
    // after 1 s, twice the duration asked for, so neither a start nor an end may touch them, and
    // no error may be logged.
    h.Get<game::CameraShaker>("MainCamera").Noise_Shake_virtual_Cam(0.5f);
    h.Get<game::CameraShaker>("Closeup").ShakeCamera(0.5f);
    h.Get<game::CameraShaker>("Closeup").ShakeCamera_Custom(0.5f, 3.0f, 3.0f);
    ExpectRig(h, kIdle, "rig");
    ExpectSingle(h, kIdle, "single camera");
    h.Frames(FramesFor(1.0));
    ExpectRig(h, kIdle, "rig, later");
    ExpectSingle(h, kIdle, "single camera, later");
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 0);
}

TEST(CameraShaker, TheShakerThatStartedLastIsTheInstance) {
    // Switching the close-up off in the world description holds back its start step, which leaves
    // the rig's shaker as the instance at first.
    House h([](nlohmann::json& doc) {
        for (auto& o : doc["objects"])
            if (o["name"] == "Closeup") o["active"] = false;
    });
    h.Begin();
    EXPECT_EQ(game::CameraShaker::instance.Get(), &h.Get<game::CameraShaker>("MainCamera"));
    h.Object("Closeup").SetActive(true);
    // The activated shaker takes over as the instance in its start step, so a frame has to run
    // before the check.
    h.Frame();
    EXPECT_EQ(game::CameraShaker::instance.Get(), &h.Get<game::CameraShaker>("Closeup"));
    ExpectSingle(h, kIdle, "a shaker made active later starts idle too");
}

TEST(CameraShaker, DesignerFieldsLoadByName) {
    // Replaces all fields of component 1, so the shaker must stay the second component of
    // "Closeup". The keys must match the field names letter for letter, "dureaction" included.
    House h([](nlohmann::json& doc) {
        for (auto& o : doc["objects"])
            if (o["name"] == "Closeup")
                o["components"][1]["fields"] = nlohmann::json::parse(R"({"IdleAmplitude": 0.3, "IdleFrequency": 2,
                    "dureaction": 4, "DefaultShakeAmplitude": 1.25, "DefaultShakeFrequency": 7, "Is_Freelook": false})");
    });
    h.Begin();
    const game::CameraShaker& s = h.Get<game::CameraShaker>("Closeup");
    EXPECT_FLOAT_EQ(s.dureaction, 4.0f);
    ExpectSingle(h, {0.3f, 2.0f}, "its own idle gains");
    // The gains are read straight after the call, so the short 0.1 s duration does not matter.
    // They must come from the loaded fields, which differ from the usual 0.5 and 10.
    h.Get<game::CameraShaker>("Closeup").Noise_Shake_virtual_Cam(0.1f);
    ExpectSingle(h, {1.25f, 7.0f}, "its own default shake");
}
