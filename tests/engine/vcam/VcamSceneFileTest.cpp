/*
 * Builds scenes from JSON text and checks that camera components take their values from it, or
 * that a load fails with a helpful error. Load parses the text, has SceneLoader build the objects
 * into a new scene, and activates that scene only if the build worked. The first test then runs
 * frames to see the loaded cameras take part in the priority queue and in blending. The second
 * feeds in bad fields one at a time and looks for the field and the object in the first error.
 */
#include "engine/data/SceneLoader.h"
#include "tests/engine/vcam/VcamTestWorld.h"
#include <nlohmann/json.hpp>

using engine::BlendStyle;
using engine::CameraBrain;
using engine::FreeLookCamera;
using engine::VirtualCamera;

namespace {

// Holds all that a loaded scene needs to stay alive. The system is declared after the world it
// refers to, so it is destroyed first. scene points at a scene the world created and must not
// outlive it.
struct Loaded {
    engine::World world;
    engine::VirtualCameraSystem system{world};
    engine::Scene* scene = nullptr;
    std::vector<std::string> errors;
    bool ok = false;
};

// Returns the result on the heap because the system keeps hold of the world next to it, so the
// pair must not move. On failure ok stays false and errors says why, and a parse error leaves
// scene null as well.
std::unique_ptr<Loaded> Load(const std::string& text) {
    auto l = std::make_unique<Loaded>();
    nlohmann::json doc;
    std::string error;
    if (!engine::ParseJsonText(text, "scenes/Cameras.json", doc, error)) {
        l->errors.push_back(error);
        return l;
    }
    engine::SceneLoader loader{engine::ContentPaths(PURRVALE_TEST_DATA "/content")};
    l->scene = &l->world.CreateScene("Cameras");
    l->ok = loader.Build(doc, "scenes/Cameras.json", *l->scene, nullptr, l->errors);
    // A scene that failed to build is left inactive, so its half-read cameras never run.
    if (l->ok) l->world.Activate(*l->scene);
    return l;
}

} // namespace

TEST(VcamSceneFile, CamerasAndTheBrainReadTheirDesignerFields) {
    // The text mixes the accepted forms on purpose: orbits as pairs and as objects, references to
    // an object and to its child, axes with only some of their keys, and one Noise entry for the
    // whole rig.
    auto l = Load(R"({"objects": [
      {"name": "Player", "children": [{"name": "Aim", "position": [0, 1.5, 0]}]},
      {"name": "RenderCamera", "components": [{"type": "CameraBrain", "fields": {
         "DefaultBlend": {"style": "EaseIn", "time": 1.5},
         "CustomBlends": [{"From": "**ANY CAMERA**", "To": "Focus", "Blend": {"style": "Cut"}}],
         "IgnoreTimeScale": true}}]},
      {"name": "MainCamera", "components": [{"type": "FreeLookCamera", "fields": {
         "Priority": 10, "Follow": "@Player", "LookAt": "@Player/Aim", "FieldOfView": 50,
         "m_XAxis": {"InputAxisName": "", "MaxSpeed": 200},
         "m_YAxis": {"Value": 0.3},
         "m_Orbits": [[5, 2], {"Height": 3, "Radius": 4}, [0.5, 1.5]],
         "Noise": {"Profile": "Handheld", "AmplitudeGain": 0.1}}}]},
      {"name": "Focus", "active": false, "components": [{"type": "VirtualCamera", "fields": {
         "Priority": 11, "LookAt": "@Player", "FollowOffset": [1, 2, 3], "Binding": "WorldSpace",
         "Noise": {"Profile": "Shake", "FrequencyGain": 10}}}]}
    ]})");
    // The message looks at errors[0] only if there is one, so a failure without a report still
    // prints instead of reading past the end.
    ASSERT_TRUE(l->ok) << (l->errors.empty() ? "" : l->errors[0]);

    auto* brain = l->world.Find("RenderCamera")->GetComponent<CameraBrain>();
    ASSERT_NE(brain, nullptr);
    EXPECT_EQ(brain->DefaultBlend.Style, BlendStyle::EaseIn);
    EXPECT_FLOAT_EQ(brain->DefaultBlend.Time, 1.5f);
    ASSERT_EQ(brain->CustomBlends.size(), 1u);
    // The wildcard text in the file has to match the brain's own constant, or the blend would
    // apply only to a camera of that name.
    EXPECT_EQ(brain->CustomBlends[0].From, CameraBrain::kAnyCamera);
    EXPECT_EQ(brain->CustomBlends[0].Blend.Style, BlendStyle::Cut);
    EXPECT_TRUE(brain->IgnoreTimeScale);

    auto* rig = l->world.Find("MainCamera")->GetComponent<FreeLookCamera>();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->Follow.Get(), &l->world.Find("Player")->GetNode());
    EXPECT_EQ(rig->LookAt.Get(), &l->world.Find("Player/Aim")->GetNode());
    EXPECT_FLOAT_EQ(rig->FieldOfView, 50.0f);
    EXPECT_TRUE(rig->m_XAxis.InputAxisName.empty());
    EXPECT_FLOAT_EQ(rig->m_XAxis.MaxSpeed, 200.0f);
    EXPECT_TRUE(rig->m_XAxis.InvertInput) << "keys not given keep their defaults";
    EXPECT_FLOAT_EQ(rig->m_YAxis.Value, 0.3f);
    EXPECT_EQ(rig->m_YAxis.InputAxisName, "Mouse Y");
    EXPECT_FLOAT_EQ(rig->m_Orbits[1].Height, 3.0f);
    EXPECT_FLOAT_EQ(rig->m_Orbits[2].Radius, 1.5f);
    // The single Noise object has to reach all three rigs. Otherwise the shake would come and go
    // as the vertical axis moves between orbits.
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(rig->RigNoise(r).Profile(), &engine::NoiseProfile::Handheld());
        EXPECT_FLOAT_EQ(rig->RigNoise(r).AmplitudeGain, 0.1f);
    }

    // The object is inactive in the file, yet it is found and its fields are already read.
    auto* focus = l->world.Find("Focus")->GetComponent<VirtualCamera>();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->Priority, 11);
    EXPECT_EQ(focus->Binding, engine::CameraBinding::WorldSpace);
    EXPECT_FLOAT_EQ(focus->FollowOffset.z, 3.0f);
    EXPECT_FLOAT_EQ(focus->Noise.FrequencyGain, 10.0f);

    // Live: the rig shows; the focus shot cuts in when its object is switched on.
    EXPECT_EQ(l->system.Head(), rig);
    l->world.Frame(vcam_test::kStep);
    EXPECT_EQ(brain->ActiveVirtualCamera(), rig);
    // Focus has priority 11 against the rig's 10, so it leads as soon as it is active. The custom
    // blend from any camera to Focus is a cut, so one frame is enough and no blend runs, although
    // the default blend takes 1.5 s.
    focus->GetGameObject().SetActive(true);
    l->world.Frame(vcam_test::kStep);
    EXPECT_EQ(brain->ActiveVirtualCamera(), focus);
    EXPECT_FALSE(brain->IsBlending());
}

TEST(VcamSceneFile, BadCameraDataIsReportedWithTheField) {
    struct Case { const char* components; const char* mentions; };
    // Each entry pairs one bad component with the field name its error must mention. They cover
    // unknown style, profile and binding names, a custom blend without a To, an axis key that does
    // not exist, and lists of one orbit and two noises for three rigs.
    const Case cases[] = {
        {R"([{"type": "CameraBrain", "fields": {"DefaultBlend": {"style": "Slow"}}}])", "DefaultBlend"},
        {R"([{"type": "CameraBrain", "fields": {"CustomBlends": [{"From": "A", "Blend": {}}]}}])", "CustomBlends"},
        {R"([{"type": "FreeLookCamera", "fields": {"m_XAxis": {"Speed": 3}}}])", "m_XAxis"},
        {R"([{"type": "FreeLookCamera", "fields": {"m_Orbits": [[1, 2]]}}])", "m_Orbits"},
        {R"([{"type": "FreeLookCamera", "fields": {"Noise": [{}, {}]}}])", "Noise"},
        {R"([{"type": "VirtualCamera", "fields": {"Noise": {"Profile": "Wobbly"}}}])", "Noise"},
        {R"([{"type": "VirtualCamera", "fields": {"Binding": "Orbit"}}])", "Binding"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components);
        // Wraps the components in an object named Cam, so the checks below can tell whether the
        // error also says which object is at fault.
        auto l = Load(std::string(R"({"objects": [{"name": "Cam", "components": )") + c.components + "}]}");
        EXPECT_FALSE(l->ok);
        // Has to stop the test here, as the next lines read errors[0].
        ASSERT_FALSE(l->errors.empty());
        EXPECT_NE(l->errors[0].find(c.mentions), std::string::npos) << l->errors[0];
        EXPECT_NE(l->errors[0].find("Cam"), std::string::npos) << l->errors[0];
    }
}
